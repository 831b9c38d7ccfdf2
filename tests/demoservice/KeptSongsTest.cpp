#include "DemoCatalogue.h"
#include "KeptSongs.h"

#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

DemoSong song(const std::string& title, const std::string& mp3, double seconds)
{
    DemoSong s;
    s.title = title;
    s.singer = "Demo Band";
    s.notes = {60, 62};
    s.mp3 = mp3;
    s.timeLength = seconds;
    s.bitRate = 128000;
    return s;
}

// The songs as a catalogue has them before they are made: no file.
std::vector<DemoSong> unmade(std::vector<DemoSong> songs)
{
    for (DemoSong& s : songs) {
        s.mp3.clear();
        s.timeLength = 0;
        s.bitRate = 0;
    }
    return songs;
}

// A second start of the service reads the songs the first one made, but only songs of the same
// maker, for the same songs, kept whole.
TEST(KeptSongs, ASecondStartTakesOnlyWhatTheSameMakerKeptWhole)
{
    TempHome home;
    const std::string folder = home.file("songs").toStdString();
    const std::vector<DemoSong> made = {song("One\ttab", "ID3 first", 33.6), song("Two", "ID3 second", 24.0)};
    ASSERT_TRUE(KeptSongs(folder, "build 1").write(made));

    std::vector<DemoSong> songs = unmade(made);
    ASSERT_TRUE(KeptSongs(folder, "build 1").read(songs));
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(songs[i].mp3, made[i].mp3);
        EXPECT_EQ(songs[i].timeLength, made[i].timeLength);
        EXPECT_EQ(songs[i].bitRate, made[i].bitRate);
    }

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
        EXPECT_FALSE(KeptSongs(folder, c.maker).read(asked)) << c.why;
        EXPECT_EQ(asked.front().mp3, "") << c.why;
    }

    ASSERT_TRUE(QFile::remove(home.file("songs/song1.mp3")));
    songs = unmade(made);
    EXPECT_FALSE(KeptSongs(folder, "build 1").read(songs)) << "a file missing";
}

} // namespace
