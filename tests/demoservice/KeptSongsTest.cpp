#include "DemoCatalogue.h"
#include "DemoFile.h"
#include "KeptSongs.h"

#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

DemoSong song(const std::string& title, const std::string& mp3, double seconds)
{
    DemoSong s;
    s.title = title;
    s.singer = "Demo Band";
    s.notes = {60, 62};
    s.setFile(mp3);
    s.timeLength = seconds;
    s.bitRate = 128000;
    return s;
}

// The songs as a catalogue has them before they are made: no file.
std::vector<DemoSong> unmade(std::vector<DemoSong> songs)
{
    for (DemoSong& s : songs) {
        s.file.reset();
        s.hash.clear();
        s.fileSize = 0;
        s.timeLength = 0;
        s.bitRate = 0;
    }
    return songs;
}

// Makes the songs again from the bytes given by title, counting what it makes.
struct Maker {
    std::map<std::string, std::string> bytes;
    std::map<std::string, int> made;

    KeptSongs::Remake remake()
    {
        return [this](const DemoSong& s) {
            ++made[s.title];
            return bytes[s.title];
        };
    }
};

std::string bytesOf(const DemoSong& s)
{
    const auto bytes = s.file ? s.file->bytes() : nullptr;
    return bytes ? *bytes : "(none)";
}

// A later start of the service takes the songs an earlier one made, but only songs of the same
// maker, for the same songs, kept whole.
TEST(KeptSongs, ALaterStartTakesOnlyWhatTheSameMakerKeptWhole)
{
    TempHome home;
    const std::string folder = home.file("songs").toStdString();
    const std::vector<DemoSong> made = {song("One\ttab", "ID3 first", 33.6), song("Two", "ID3 second", 24.0)};
    ASSERT_TRUE(KeptSongs(folder, "build 1").write(made));

    Maker maker;
    std::vector<DemoSong> songs = unmade(made);
    ASSERT_TRUE(KeptSongs(folder, "build 1").read(songs, maker.remake()));
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(bytesOf(songs[i]), bytesOf(made[i]));
        EXPECT_EQ(songs[i].hash, made[i].hash);
        EXPECT_EQ(songs[i].fileSize, made[i].fileSize);
        EXPECT_EQ(songs[i].timeLength, made[i].timeLength);
        EXPECT_EQ(songs[i].bitRate, made[i].bitRate);
    }
    EXPECT_TRUE(maker.made.empty());

    const struct {
        const char* why;
        std::string maker;
        std::vector<DemoSong> songs;
    } refused[] = {
        {"another maker", "build 2", unmade(made)},
        {"another song", "build 1", unmade({made[0], song("Three", "", 0)})},
        {"fewer songs", "build 1", unmade({made[0]})},
        {"more songs", "build 1", unmade({made[0], made[1], song("Three", "", 0)})},
    };
    for (const auto& c : refused) {
        std::vector<DemoSong> asked = c.songs;
        EXPECT_FALSE(KeptSongs(folder, c.maker).read(asked, maker.remake())) << c.why;
        EXPECT_FALSE(asked.front().file) << c.why;
    }

    for (const char* cut : {"ID3 secon", "ID3 second and more"}) {
        ASSERT_TRUE(DemoFile::writeWhole(home.file("songs/song1.mp3").toStdString(), cut));
        songs = unmade(made);
        EXPECT_FALSE(KeptSongs(folder, "build 1").read(songs, maker.remake())) << "a file of another size: " << cut;
    }
    ASSERT_TRUE(QFile::remove(home.file("songs/song1.mp3")));
    songs = unmade(made);
    EXPECT_FALSE(KeptSongs(folder, "build 1").read(songs, maker.remake())) << "a file missing";
}

// A kept file of the right size whose bytes are not the song's, damaged before the start or
// after it, is never served: the first ask makes the song again and keeps it anew; a song that
// cannot be made as it was kept is served by no one, and the next start makes every song.
TEST(KeptSongs, ADamagedFileIsMadeAgainWhenFirstAskedFor)
{
    const struct {
        const char* why;
        bool damagedBeforeTheStart;
        bool makesTheSameBytes;
    } cases[] = {
        {"damaged before the start", true, true},
        {"damaged after the start", false, true},
        {"made again otherwise", true, false},
    };
    for (const auto& c : cases) {
        TempHome home;
        const std::string folder = home.file("songs").toStdString();
        const std::vector<DemoSong> made = {song("One", "ID3 first", 33.6), song("Two", "ID3 second", 24.0)};
        ASSERT_TRUE(KeptSongs(folder, "build 1").write(made));
        const std::string file = home.file("songs/song1.mp3").toStdString();
        const auto damage = [&] { ASSERT_TRUE(DemoFile::writeWhole(file, "ID3 sec0nd")); };

        Maker maker;
        maker.bytes = {{"One", "ID3 first"}, {"Two", c.makesTheSameBytes ? "ID3 second" : "ID3 other"}};
        if (c.damagedBeforeTheStart)
            damage();
        std::vector<DemoSong> songs = unmade(made);
        ASSERT_TRUE(KeptSongs(folder, "build 1").read(songs, maker.remake())) << c.why;
        if (!c.damagedBeforeTheStart)
            damage();

        EXPECT_EQ(bytesOf(songs[0]), "ID3 first") << c.why;
        EXPECT_EQ(bytesOf(songs[1]), c.makesTheSameBytes ? "ID3 second" : "(none)") << c.why;
        EXPECT_EQ(maker.made, (std::map<std::string, int>{{"Two", 1}})) << c.why;
        if (c.makesTheSameBytes) {
            EXPECT_EQ(DemoFile::read(file), "ID3 second") << c.why;
            EXPECT_EQ(bytesOf(songs[1]), "ID3 second") << c.why;
            EXPECT_EQ(maker.made["Two"], 1) << c.why << ": made once";
        }
        std::vector<DemoSong> later = unmade(made);
        EXPECT_EQ(KeptSongs(folder, "build 1").read(later, maker.remake()), c.makesTheSameBytes)
            << c.why << ": the next start";
    }
}

} // namespace
