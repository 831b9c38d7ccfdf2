/*
 * Exercises playlist storage through the static calls of ManageMusicPlayList, and the list names
 * that MyMusicData caches from it. Each test first opens a library object, seeds rows, runs one
 * operation and reads the list back two ways: as a listing of songs and as a count of rows. The
 * two can differ, since the listing shows a path once and omits paths that have no song row. The
 * global g_isFinishedWriteBase outlives a test, so tests whose result hangs on it set it
 * themselves.
 */
#include "LibraryDb.h"

#include "library/LibraryFlags.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "platform/ManualClock.h"

namespace {

// The name is the last path section, so "/songs/a.mp3" is stored as "a.mp3". ASSERT_TRUE needs a
// void function and returns only from this helper: the calling test runs on after a failure.
void addSong(const QString& path)
{
    ManageAllMusic::NewRow r;
    r.musicName = path.section(QLatin1Char('/'), -1);
    r.musicPath = path;
    r.musicAttribution = 1;
    ASSERT_TRUE(ManageAllMusic::createWithMusicName(r));
}

QStringList pathsOf(const QList<ManageAllMusicPtr>& rows)
{
    QStringList paths;
    for (const auto& r : rows)
        paths << r->MusicPath();
    return paths;
}

// The base opens first, then the clock member is built, and only then does the constructor body
// install it. On the way out the body runs first, so the clock is uninstalled before the member
// and the library are destroyed.
struct ClockedDb : LibraryDb {
    ClockedDb() { platform::Clock::setInstance(clock); }
    ~ClockedDb() { platform::Clock::setInstance(nullptr); }
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

} // namespace

TEST(PlayList, NewListRenameAndMerge)
{
    LibraryDb lib;
    // The apostrophe would end an SQL string literal early if the name were pasted in unescaped.
    const QString name = QStringLiteral("Rock 'n' roll");
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(name));
    EXPECT_TRUE(ManageMusicPlayList::IsCreated(name));
    // A created list exists while holding no songs, so its count is 0.
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(name), 0);
    EXPECT_TRUE(ManageMusicPlayList::findMusicListInfoByListName(name).isEmpty());

    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("Other")));
    ASSERT_TRUE(ManageMusicPlayList::AddMusic(QStringLiteral("/songs/a.mp3"), QStringLiteral("Other"), 1));
    // The new name comes first, the old one second. The new name is already taken, so the song of
    // "Other" joins that list and the owner's names show it once.
    ASSERT_TRUE(ManageMusicPlayList::ReListName(name, QStringLiteral("Other")));
    EXPECT_FALSE(ManageMusicPlayList::IsCreated(QStringLiteral("Other")));
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(name), 1);
    EXPECT_EQ(ManageMusicPlayList::findAllMusicListByOwer(1), QStringList{name});
    EXPECT_EQ(ManageMusicPlayList::findMusicListOfflineSateByName(QStringLiteral("nobody")), 0);
}

TEST(PlayList, SongListingNewestFirstEachPathOnce)
{
    ClockedDb lib;
    g_isFinishedWriteBase = true;
    addSong(QStringLiteral("/songs/a.mp3"));
    addSong(QStringLiteral("/songs/b.mp3"));
    ManageMusicPlayList::AddMusic(QStringLiteral("/songs/a.mp3"), QStringLiteral("L"), 1);
    // Moving the clock gives each add its own time: a at t, b at t+1000, a again at t+2000. Newest
    // first, that lists a, b; the older a is dropped as a repeat.
    lib.clock->advance(1000);
    ManageMusicPlayList::AddMusic(QStringLiteral("/songs/b.mp3"), QStringLiteral("L"), 1);
    lib.clock->advance(1000);
    ManageMusicPlayList::AddMusic(QStringLiteral("/songs/a.mp3"), QStringLiteral("L"), 1);

    EXPECT_EQ(pathsOf(ManageMusicPlayList::findMusicListInfoByListName(QStringLiteral("L"))),
              (QStringList{QStringLiteral("/songs/a.mp3"), QStringLiteral("/songs/b.mp3")}));
    // The count takes rows, not distinct paths, so both adds of a are in the 3.
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("L")), 3);
    EXPECT_TRUE(ManageMusicPlayList::MusicIdIsInPlaylist(QStringLiteral("/songs/b.mp3"), QStringLiteral("L")));

    // An instance holds the listing it was given while the table changes under it.
    ManageMusicPlayList holder;
    EXPECT_TRUE(holder.MusicList().isEmpty());
    holder.setMusicList(ManageMusicPlayList::findMusicListInfoByListName(QStringLiteral("L")));
    ASSERT_TRUE(ManageMusicPlayList::DeleteMusicListByName(QStringLiteral("L")));
    EXPECT_TRUE(ManageMusicPlayList::findMusicListInfoByListName(QStringLiteral("L")).isEmpty());
    EXPECT_EQ(pathsOf(holder.MusicList()),
              (QStringList{QStringLiteral("/songs/a.mp3"), QStringLiteral("/songs/b.mp3")}));
    holder.setMusicList({});
    EXPECT_TRUE(holder.MusicList().isEmpty());
}

TEST(PlayList, MissingSongLeavesListsOnlyWhenTheImportHasWritten)
{
    LibraryDb lib;
    ManageMusicPlayList::AddMusic(QStringLiteral("/songs/gone.mp3"), QStringLiteral("L"), 1);
    ManageMusicPlayList::AddMusic(QStringLiteral("/songs/gone.mp3"), QStringLiteral("M"), 1);

    // This case must come first: while the flag is false the listing hides the missing song but
    // keeps its row, so the count stays 1.
    g_isFinishedWriteBase = false;
    EXPECT_TRUE(ManageMusicPlayList::findMusicListInfoByListName(QStringLiteral("L")).isEmpty());
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("L")), 1);

    // With the flag true, reading a listing also writes: listing L removes the missing path from M
    // too, though M itself is never listed.
    g_isFinishedWriteBase = true;
    EXPECT_TRUE(ManageMusicPlayList::findMusicListInfoByListName(QStringLiteral("L")).isEmpty());
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("M")), 0);
}

TEST(PlayList, DeleteByPathOrHash)
{
    LibraryDb lib;
    const QString hash = QStringLiteral("AB'CD");
    // The hash is stored where a path normally goes, giving three rows in L.
    for (const QString& p : {QStringLiteral("/p/one.mp3"), hash, QStringLiteral("/p/two.mp3")})
        ManageMusicPlayList::AddMusic(p, QStringLiteral("L"), 1);
    ASSERT_TRUE(ManageMusicPlayList::DeleteMusic(QStringLiteral("/p/one.mp3"), QString(), QStringLiteral("L")));
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("L")), 2);
    // Path and hash each match a row here, so one call takes the count from 2 to 0; the call
    // before it, without a hash, removed just one.
    ASSERT_TRUE(ManageMusicPlayList::DeleteMusic(QStringLiteral("/p/two.mp3"), hash, QStringLiteral("L")));
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("L")), 0);
}

TEST(PlayList, CachedListNames)
{
    LibraryDb lib;
    // The cached names are static and could remain from an earlier test; after a reset the getter
    // yields null until the names are set.
    MyMusicData::reset();
    EXPECT_FALSE(MyMusicData::GetMubixMusicList());
    ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("B"));
    ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("A"));
    ManageMusicPlayList::AddMusic(QStringLiteral("/d/1"), QStringLiteral("Device"), 0);
    MyMusicData::setmubixmusicList();
    MyMusicData::setipodmusicList();
    // Names keep creation order, B before A, rather than being sorted. "Device", added with owner
    // 0, shows up in the other cache alone.
    EXPECT_EQ(*MyMusicData::GetMubixMusicList(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(*MyMusicData::GetIpodMusicList(), QStringList{QStringLiteral("Device")});
}
