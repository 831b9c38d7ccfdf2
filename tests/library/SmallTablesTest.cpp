/*
 * Checks the pinyin conversion and the small tables behind the library: search history, listen
 * cache, finished downloads, pictures, videos, splash images, offline states and play counts. Each
 * table test opens a LibraryDb of its own, stores rows through a manager's calls or by direct SQL,
 * and reads them back through the manager or by counting rows. Shared themes are names matched
 * without regard to case, texts with an apostrophe, and a repeated store that replaces a row
 * instead of adding one.
 */
#include "LibraryDb.h"

#include "library/BookMarkManager.h"
#include "library/CacheDBManager.h"
#include "library/DownTaskCopyManager.h"
#include "library/MVManager.h"
#include "library/MVPersistence.h"
#include "library/NetListOffLineManager.h"
#include "library/POAPinyin.h"
#include "library/PlayStatisticManager.h"
#include "library/SingerHeadPicManager.h"
#include "library/SingerPicManager.h"
#include "library/SplashManager.h"
#include "library/VlrManager.h"

// ASCII letters are raised to capitals and other ASCII is kept, while a Chinese character without
// a reading adds nothing: the wide comma drops out between the two syllables.
TEST(Pinyin, Conversion)
{
    struct Case {
        QString text;
        QString pinyin;
    } cases[] = {
        {QString(), QStringLiteral("")},
        {QStringLiteral("abc 12-Z!"), QStringLiteral("ABC 12-Z!")},
        {QStringLiteral("刘德"), QStringLiteral("LIUDE")},
        {QStringLiteral("刘，德"), QStringLiteral("LIUDE")},
        {QStringLiteral("长"), QStringLiteral("CHANG")},   // also read Zhang: the first row wins
        {QStringLiteral("鰼癅"), QStringLiteral("XILIU")}, // GBK beyond GB 2312, leads 0xF7 and 0xB0
        {QStringLiteral("丂"), QStringLiteral("")},        // GBK lead 0x81: never looked up
    };
    for (const Case& c : cases)
        EXPECT_EQ(POAPinyin::Convert(c.text), c.pinyin) << c.text.toStdString();
    // QString's == treats a null and an empty string as equal, so the table above cannot tell them
    // apart. Ordinary text must give a non-null result; a lone surrogate, which no encoding can
    // express, gives null.
    EXPECT_FALSE(POAPinyin::Convert(QStringLiteral("a")).isNull());
    EXPECT_TRUE(POAPinyin::Convert(QString(QChar(0xD800))).isNull());
}

TEST(SearchHistory, KeepsSevenNewestEachOnce)
{
    LibraryDb lib;
    // Eight entries go in and seven are kept, so "a", the oldest, falls out and the list reads h
    // down to b.
    for (char c = 'a'; c <= 'h'; ++c)
        ASSERT_TRUE(BookMarkManager::AddBookMark(QString(QLatin1Char(c))));
    EXPECT_EQ(BookMarkManager::SelectAllBookMarkORDERBYID().join(QString()), QStringLiteral("hgfedcb"));
    // A repeated entry moves to the front without pushing another one out: "c" leaves its old
    // place and the count stays at seven.
    ASSERT_TRUE(BookMarkManager::AddBookMark(QStringLiteral("c")));
    EXPECT_EQ(BookMarkManager::SelectAllBookMarkORDERBYID().join(QString()), QStringLiteral("chgfedb"));
    // Half a surrogate pair is not valid text. It is refused, and no older entry is lost for it.
    EXPECT_FALSE(BookMarkManager::AddBookMark(QString(QChar(0xDC00))));
    EXPECT_EQ(BookMarkManager::SelectAllBookMarkORDERBYID().size(), 7);
}

// Under SQL's LIKE an underscore stands for any one character, which is why "abcXHQ.mp3" is found
// as well as "abc_HQ.m4a". "abcd.mp3" is not: the bare name must be followed by the dot, or by one
// character and HQ.
TEST(ListenCache, LikeNameAndOrder)
{
    LibraryDb lib;
    struct Case {
        const char* stored;
        bool found;
    } cases[] = {{"abc.mp3", true}, {"ABC.mp3", true}, {"abc_HQ.m4a", true}, {"abcXHQ.mp3", true}, {"abcd.mp3", false}};
    for (const Case& c : cases) {
        // Emptied for each case, so that a hit cannot come from the row of an earlier one.
        ASSERT_TRUE(CacheDBManager::deleteAllCacheMusicRecord());
        ASSERT_TRUE(CacheDBManager::addCacheMusicPath(QStringLiteral("/c/x"), QLatin1String(c.stored), 1));
        EXPECT_EQ(!CacheDBManager::cacheMusicPathLikeName(QStringLiteral("abc")).isNull(), c.found) << c.stored;
    }
    EXPECT_TRUE(CacheDBManager::deleteAllCacheMusicRecord());
    EXPECT_TRUE(CacheDBManager::allCacheMusicSortByTime().isEmpty());
    ASSERT_TRUE(CacheDBManager::addCacheMusicPath(QStringLiteral("/c/old"), QStringLiteral("old"), 1));
    ASSERT_TRUE(CacheDBManager::addCacheMusicPath(QStringLiteral("/c/new"), QStringLiteral("new"), 2));
    EXPECT_EQ(CacheDBManager::allCacheMusicSortByTime().last().value(QStringLiteral("musicname")),
              QStringLiteral("old"));
    // The list runs from the newest time down. With times 1 and 2 "old" is last; raising it from 1
    // to 9 puts it ahead of "new".
    ASSERT_TRUE(CacheDBManager::updateCacheMusic(QStringLiteral("old"), 9));
    EXPECT_EQ(CacheDBManager::allCacheMusicSortByTime().first().value(QStringLiteral("musicname")),
              QStringLiteral("old"));
}

TEST(DownTaskCopy, FinishedDownloads)
{
    LibraryDb lib;
    // The three progress values separate two rules. The list takes only the row at exactly 1.0,
    // while the count of 2 fits a progress of 1 or more and so includes the row at 1.5.
    LibraryDb::db()->executeUpdate(QStringLiteral(
        "INSERT INTO DownTaskCopy (FileName, SavePath, DownProgress, FileDuration, AddedTime, QualityType) VALUES "
        "('a', '/a', 1.0, 215.9, 10, 3), ('b', '/b', 1.5, 100, 20, 2), ('c', '/c', 0.5, 100, 30, 2)"));
    const QList<SongInfoPtr> done = DownTaskCopyManager::allDownLoadedSongsDes();
    ASSERT_EQ(done.size(), 1);
    // The duration is cut to whole seconds, not rounded: 215.9 becomes 215.
    EXPECT_EQ(done[0]->duration(), 215.0);
    EXPECT_EQ(done[0]->downloadFileType(), 3);
    EXPECT_EQ(DownTaskCopyManager::findAllDownLoadMusicCountFromCopy(), 2);
}

TEST(SmallTables, LyricPictureVideoAndSplash)
{
    LibraryDb lib;
    ASSERT_TRUE(VlrManager::createList(QStringLiteral("song.krc"), 1));
    // Storing the same path again replaces the row, so one row with the later id 2 remains; the
    // lookup finds it in another case.
    ASSERT_TRUE(VlrManager::createList(QStringLiteral("song.krc"), 2));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM VlrManager")), 1);
    EXPECT_EQ(VlrManager::vlrIdByVlrpath(QStringLiteral("SONG.krc")), 2);

    ASSERT_TRUE(SingerPicManager::createList(QStringLiteral("Jay'S"), QStringLiteral("http://h/pic/a.jpg")));
    // The local name joins the last two parts of the address without the slash: pic and a.jpg give
    // "pica.jpg". The apostrophe in the singer's name must survive both the insert and the lookup.
    EXPECT_TRUE(SingerPicManager::LocalVerSion(QStringLiteral("JAY'S")).endsWith(QLatin1String("pica.jpg")));

    ASSERT_TRUE(MVManager::createList(QStringLiteral("Video"), QStringLiteral("ABC")));
    // The hash comes back in small letters, yet deleting by "ABC" still finds the row.
    EXPECT_EQ(MVManager::MVHash(QStringLiteral("video")), QStringLiteral("abc"));
    ASSERT_TRUE(MVManager::deleteListByHash(QStringLiteral("ABC")));
    EXPECT_TRUE(MVManager::MVHash(QStringLiteral("video")).isNull());

    // An empty table gives a record with id 0 instead of an error. After that a new splash takes
    // the place of the earlier one, whether its id is new (1, then 2) or the same (2 again), so
    // one row is left.
    EXPECT_EQ(SplashManager::splashInfo().splashid, 0);
    ASSERT_TRUE(SplashManager::createList({1, QStringLiteral("a"), 20240101, 20240102}));
    ASSERT_TRUE(SplashManager::createList({2, QStringLiteral("b"), 20240101, 20240102}));
    EXPECT_EQ(SplashManager::splashInfo().imagepath, QStringLiteral("b"));
    ASSERT_TRUE(SplashManager::createList({2, QStringLiteral("c"), 20240101, 20240102}));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM SplashManager")), 1);
}

TEST(SmallTables, SingerHeadPictureKeepsOneRowPerSinger)
{
    LibraryDb lib;
    // The flag is static and outlives the database of an earlier test, so it is reset for this
    // fresh one.
    SingerHeadPicManager::resetTableFlag();
    // The same address twice and then a new one must leave a single row for Jay, holding the last
    // address. With the row for "Other", which the replacement must not touch, the count is 2.
    for (const char* url : {"http://h/1.jpg", "http://h/1.jpg", "http://h/2.jpg"})
        ASSERT_TRUE(SingerHeadPicManager::SaveSingerName(QStringLiteral("Jay"), QLatin1String(url)));
    ASSERT_TRUE(SingerHeadPicManager::SaveSingerName(QStringLiteral("Other"), QStringLiteral("http://h/o.jpg")));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM SingerHeadPicManager")), 2);
    EXPECT_EQ(SingerHeadPicManager::UrlWithSingerName(QStringLiteral("JAY")), QStringLiteral("http://h/2.jpg"));
    ASSERT_TRUE(SingerHeadPicManager::DeleteSingerName(QStringLiteral("jay")));
    EXPECT_TRUE(SingerHeadPicManager::UrlWithSingerName(QStringLiteral("Jay")).isEmpty());
}

TEST(KeptVideos, AddListCountDelete)
{
    LibraryDb lib;
    const auto store = MVPersistence::shareInstance();
    // The middle singer and the title carry an apostrophe, which would break a statement that
    // pasted them in unescaped.
    for (const char* singer : {"one", "it's two", "three"})
        ASSERT_TRUE(
            store->addMVItem({QLatin1String(singer), QStringLiteral("t'itle"), QLatin1String(singer), {}, {}, {}, 3.5},
                             QStringLiteral("MV")));
    EXPECT_FALSE(store->addMVItem({}, QString()));
    const QList<MVList> items = store->allMVItems();
    ASSERT_EQ(items.size(), 3);
    // The newest item comes first. Only this line fixes the order, since the middle item has the
    // same place from either end.
    EXPECT_EQ(items[0].singer, QStringLiteral("three"));
    EXPECT_EQ(items[1].singer, QStringLiteral("it's two"));
    EXPECT_EQ(items[1].filename, QStringLiteral("t'itle"));
    // A null key is refused and must not be taken as "delete all": the three items are still there
    // afterwards.
    EXPECT_FALSE(store->deleteMV(QString()));
    EXPECT_EQ(store->mvItemCount(), 3);
    EXPECT_TRUE(store->deleteAllMV());
    EXPECT_EQ(store->mvItemCount(), 0);
}

TEST(OfflineAndCounts, StatesAndPlaySummary)
{
    LibraryDb lib;
    // With the table gone, reading a state must give 0 and not fail, and createListByUserId() must
    // bring the table back before the update can find its row.
    LibraryDb::db()->executeUpdate(QStringLiteral("DROP TABLE netOfflineList"));
    EXPECT_EQ(NetListOffLineManager::getOfflineStateByUserId(QStringLiteral("u'1"), QStringLiteral("l")), 0);
    ASSERT_TRUE(NetListOffLineManager::createListByUserId(QStringLiteral("u'1"), QStringLiteral("l")));
    ASSERT_TRUE(NetListOffLineManager::updateOfflineStateByUserId(QStringLiteral("u'1"), QStringLiteral("l"), 1));
    EXPECT_EQ(NetListOffLineManager::getOfflineStateByUserId(QStringLiteral("u'1"), QStringLiteral("l")), 1);

    // Without records the earliest time is 0, not some large starting value left from a search for
    // the smallest.
    const PlayStasticInfo none = PlayStatisticManager::getPalyInfoByType(0);
    EXPECT_EQ(none.localCount(), 0);
    EXPECT_EQ(none.minTime(), 0.0);
    // The later time is stored first, so the smallest time is not simply the first row's. The
    // lengths add up to 30 + 20 = 50.
    ASSERT_TRUE(PlayStatisticManager::addPlayRecord(1700000100, QStringLiteral("2000-01-01"), 1, 0, 30));
    ASSERT_TRUE(PlayStatisticManager::addPlayRecord(1700000050, QStringLiteral("1999-12-31"), 0, 1, 20));
    // Raises the complete mark of the first record from 0 to 1. The second was stored with 1, so
    // the complete count becomes 2.
    ASSERT_TRUE(PlayStatisticManager::updateRecord(1, 1700000100));
    const PlayStasticInfo earlier = PlayStatisticManager::getPalyInfoByType(1);
    EXPECT_EQ(earlier.localCount(), 1);
    EXPECT_EQ(earlier.completeCount(), 2);
    EXPECT_EQ(earlier.timelen(), 50.0);
    EXPECT_EQ(earlier.minTime(), 1700000050.0);
    EXPECT_EQ(earlier.maxTime(), 1700000100.0);
    EXPECT_EQ(PlayStatisticManager::findRecordCountBeforeToday(), 2);
    EXPECT_EQ(PlayStatisticManager::findRecordCountToday(), 0);
}
