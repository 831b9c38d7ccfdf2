/*
 * Checks the in-memory holders that sit between the song table and the rest of the program, and
 * the starting values of two list summaries. For the fetched lists, rows go into a fresh database,
 * a holder fetches them, a row is deleted, and the kept copy is compared before and after the next
 * fetch. The two process-wide holders need no database: another thread sets them and the test's
 * own thread reads them back. Their state outlives a test, so that test ends by resetting them.
 */
#include "LibraryDb.h"

#include "library/ListInfo.h"
#include "library/LocationSongInfo.h"
#include "library/MXListInfo.h"
#include "library/ManageAllMusic.h"
#include "library/MubixMusicData.h"
#include "library/SingerSongData.h"
#include "library/iPodMusicData.h"

#include <functional>
#include <thread>

// Each holder fetches the song files of its origin anew on every call and keeps what it fetched:
// the program's own files (origin 1) and the device songs (origin 0).
TEST(LocalListHolders, SongFilesAreFetchedAnewAndKept)
{
    LibraryDb lib;
    struct Row {
        const char* name;
        // The offline row, with origin 3, belongs to neither holder, so a fetch that did not
        // filter by origin would show it.
        int origin;
    } rows[] = {{"dl", 1}, {"shared", 1}, {"device", 0}, {"phone", 0}, {"offline", 3}};
    for (const Row& r : rows) {
        ManageAllMusic::NewRow row;
        row.musicName = QLatin1String(r.name);
        row.musicPath = QStringLiteral("/p/") + QLatin1String(r.name);
        row.musicAttribution = r.origin;
        ASSERT_TRUE(ManageAllMusic::createWithMusicName(row));
    }
    // Sorted names make the comparisons independent of the order in which the rows come back.
    const auto names = [](const QList<ManageAllMusicPtr>& found) {
        QStringList out;
        for (const ManageAllMusicPtr& m : found)
            out << m->MusicName();
        out.sort();
        return out;
    };
    MubixMusicData program;
    iPodMusicData device;
    struct Case {
        const char* holder;
        std::function<QList<ManageAllMusicPtr>()> fetch;
        std::function<QList<ManageAllMusicPtr>()> kept;
        const char* deleted; // between the two fetches
        QStringList first;
        QStringList second;
    } cases[] = {
        {"program files",
         [&] { return program.GetMusicListDict(); },
         [&] { return program.musiclistdict(); },
         "dl",
         {"dl", "shared"},
         {"shared"}},
        {"device songs",
         [&] { return device.GetMusicListDictAndKeep(); },
         [&] { return device.musiclistdict(); },
         "device",
         {"device", "phone"},
         {"phone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        EXPECT_TRUE(c.kept().isEmpty());
        EXPECT_EQ(names(c.fetch()), c.first);
        EXPECT_EQ(names(c.kept()), c.first);
        // The row leaves the table while the holder still has it. For the program files, the kept
        // list stays dl and shared until the second fetch cuts it to shared.
        ASSERT_TRUE(ManageAllMusic::deleteMusicByName(QLatin1String(c.deleted)));
        EXPECT_EQ(names(c.kept()), c.first) << "kept until the next fetch";
        EXPECT_EQ(names(c.fetch()), c.second);
        EXPECT_EQ(names(c.kept()), c.second);
    }
    EXPECT_EQ(names(iPodMusicData::GetMusicListDict()), QStringList{"phone"});
}

// One list of songs without a known singer and one located song for the whole process: every
// thread sees what another set, and a new list replaces the old one whole.
TEST(LocalListHolders, ProcessWideSongHolders)
{
    auto song = [](const char* name) {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(QLatin1String(name));
        return s;
    };
    const SongInfoPtr a = song("a"), b = song("b"), c = song("c");
    struct Case {
        // The sets shrink from two songs to one to none, so a holder that appended or ignored an
        // empty list would fail.
        QList<SongInfoPtr> set;
    } cases[] = {{{a, b}}, {{c}}, {{}}};
    for (const Case& k : cases) {
        // The join makes the write finish before the read below, and a value kept per thread would
        // not be seen there.
        std::thread([&k] { SingerSongData::singerSongData()->setSongs(k.set); }).join();
        EXPECT_EQ(SingerSongData::singerSongData()->getSongs(), k.set);
    }
    // The last case left the list empty, so a song has to go in for the reset to have something to
    // clear.
    SingerSongData::singerSongData()->setSongs({a});
    SingerSongData::reset();
    EXPECT_TRUE(SingerSongData::singerSongData()->getSongs().isEmpty());

    EXPECT_FALSE(LocationSongInfo::locationSongInfo()->curSongInfo());
    std::thread([&b] { LocationSongInfo::locationSongInfo()->setCurSongInfo(b); }).join();
    EXPECT_EQ(LocationSongInfo::locationSongInfo()->curSongInfo(), b);
    LocationSongInfo::reset();
    EXPECT_FALSE(LocationSongInfo::locationSongInfo()->curSongInfo());
}

// The list summaries start empty.
TEST(LocalListHolders, ListSummariesStartEmpty)
{
    const ListInfo list;
    EXPECT_TRUE(list.ListName().isNull());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.ower(), 0);
    const MXListInfo local;
    EXPECT_TRUE(local.name().isNull());
    EXPECT_FALSE(local.isIpodList());
    EXPECT_EQ(local.offlineState(), 0);
}
