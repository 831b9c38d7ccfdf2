/*
 * Drives the recently played list and the favourites list through adds, lookups, deletions,
 * reloads and failing writes, and compares what each holds in memory with the rows in its table.
 * Both lists are reached through a shared accessor, so the fixture resets them around a test to
 * keep songs from leaking into the next one. Calling reset() in the middle of a test stands for a
 * restart: the next accessor call has to build the list from the table again. Change notices are
 * collected by name, which lets tests count them or show that a failed change sent none.
 */
#include "library/LibraryDb.h"
#include "platform/NotificationCenter.h"
#include "playback/MyFavorPlayList.h"
#include "playback/RecentPlayList.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <functional>

// Being a member, the database is constructed before SetUp runs and destroyed after TearDown, so
// it is there for the whole life of the lists a test makes.
class StoredLists : public ::testing::Test {
protected:
    LibraryDb db;
    // Names of the notices received, in order of arrival; the payload is dropped.
    QStringList posted;

    void SetUp() override
    {
        RecentPlayList::reset();
        MyFavorPlayList::reset();
        for (const char* name : {"recent_play_list_change", "my_favor_list_change"}) {
            platform::NotificationCenter::defaultCenter()->addObserver(
                QString::fromLatin1(name), this, [this](const QString& n, const QVariantMap&) { posted << n; });
        }
    }
    void TearDown() override
    {
        // The observer's lambda captures this fixture, so it has to be removed before the fixture
        // is destroyed, or a later notice would write into a dead object.
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        RecentPlayList::reset();
        MyFavorPlayList::reset();
    }

    // The name serves as both file name and title. The store type follows from the song type: type
    // 2 gives store type 1, any other type gives 2.
    static SongInfoPtr song(const QString& name, const QString& url, const QString& hash, int type = 2)
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(name);
        s->setMusictitle(name);
        s->setSongURL(url);
        s->setStrFileHash(hash);
        s->setSongType(type);
        s->setStoreType(type == 2 ? 1 : 2);
        return s;
    }
    // Name, URL and hash all carry i, so songs made from different numbers share nothing that a
    // list could match them by.
    static SongInfoPtr online(int i)
    {
        return song(QStringLiteral("song %1").arg(i), QStringLiteral("http://host/%1.mp3").arg(i),
                    QStringLiteral("hash%1").arg(i));
    }
    static QStringList titles(const AppSongList& list)
    {
        QStringList out;
        for (const auto& s : list.songs())
            out << s->fileName();
        return out;
    }
    // SQLite cannot bind a table name as a parameter, so it is put into the text; pass only fixed
    // table names.
    int rows(const QString& table) { return db.count(QStringLiteral("SELECT count(*) FROM %1").arg(table)); }
};

TEST_F(StoredLists, RecentKeepsFiftyNewestFirstAndSurvivesAReload)
{
    const auto recent = RecentPlayList::recentPlayList();
    EXPECT_EQ(recent->songCount(), 0);
    EXPECT_EQ(rows("RecentPlayListTableV3"), 0);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(recent->addRecentPlayItem(online(i), 2));
    // One notice for each successful add.
    EXPECT_EQ(posted.count(), 50);

    // A known song moves to the front without pushing anything out.
    ASSERT_TRUE(recent->addRecentPlayItem(online(10), 2));
    EXPECT_EQ(recent->songCount(), 50);
    EXPECT_EQ(recent->songInfoForIndex(0)->fileName(), "song 10");
    EXPECT_EQ(rows("RecentPlayListTableV3"), 50);

    // A new one pushes the oldest out of the list and the table.
    ASSERT_TRUE(recent->addRecentPlayItem(online(99), 2));
    EXPECT_EQ(recent->songCount(), 50);
    EXPECT_EQ(rows("RecentPlayListTableV3"), 50);
    EXPECT_EQ(recent->songInfoIndexForURL("http://host/0.mp3"), -1);
    EXPECT_EQ(db.count("SELECT count(*) FROM RecentPlayListTableV3 WHERE FileName = 'song 0'"), 0);

    const QStringList before = titles(*recent);
    // The order is noted before the reset, since the fresh list has only the table to restore it
    // from.
    RecentPlayList::reset();
    EXPECT_EQ(titles(*RecentPlayList::recentPlayList()), before);
    EXPECT_EQ(RecentPlayList::recentPlayList()->songInfoForIndex(0)->storeType(), 1);
}

TEST_F(StoredLists, RecentMatchesAnOnlineTwinButNotTwoLocalCopies)
{
    const auto recent = RecentPlayList::recentPlayList();
    recent->addRecentPlayItem(song("tune", "http://host/tune.mp3", "H1"), 2);
    // The hashes differ only in case and one URL is online, the other a local path: this counts as
    // the same song, and the newer entry replaces the older.
    recent->addRecentPlayItem(song("tune", "/docs/mxmusic/tune.mp3", "h1", 1), 1);
    EXPECT_EQ(recent->songCount(), 1);
    EXPECT_EQ(recent->songInfoForIndex(0)->songURL(), "/docs/mxmusic/tune.mp3");

    // Same name and hash again, but now both URLs are local paths and differ, so both entries
    // stay.
    recent->addRecentPlayItem(song("tune", "/docs/ShareSongs/tune.mp3", "h1", 1), 1);
    EXPECT_EQ(recent->songCount(), 2);
}

TEST_F(StoredLists, RecentEntryTakesTheLocalTypeAndDurationBeforeItIsReplaced)
{
    const auto recent = RecentPlayList::recentPlayList();
    recent->addRecentPlayItem(song("lib", "ipod-library://item/7", "h7", 2), 2);
    const SongInfoPtr held = recent->songInfoForIndex(0); // as a queue or screen would hold it
    auto again = song("lib", "ipod-library://item/7", "h7", 0);
    again->setDuration(187);
    ASSERT_TRUE(recent->addRecentPlayItem(again, 0));
    // The object handed out earlier is updated in place, from type 2 to 0 and to a duration of
    // 187, so its holders see the new values although the list now holds another object.
    EXPECT_EQ(held->songType(), 0);
    EXPECT_EQ(held->duration(), 187);
    EXPECT_EQ(recent->songCount(), 1);
    EXPECT_NE(recent->songInfoForIndex(0), held);
}

TEST_F(StoredLists, QuotesInTitlesUrlsAndHashesAreStoredAndDeletedAsText)
{
    const auto recent = RecentPlayList::recentPlayList();
    // Spliced into a statement unescaped, this hash would close its literal and make the condition
    // true for all rows; a delete would then take song 1 as well, which the row count of 1 below
    // rules out.
    auto tricky = song("Rock'n'Roll", "/docs/mxmusic/it's.mp3", "x' OR '1'='1");
    ASSERT_TRUE(recent->addRecentPlayItem(tricky, 1));
    ASSERT_TRUE(recent->addRecentPlayItem(online(1), 2));
    RecentPlayList::reset();
    const auto reloaded = RecentPlayList::recentPlayList();
    // Newest first, so the song added before song 1 is at index 1.
    EXPECT_EQ(reloaded->songInfoForIndex(1)->fileName(), "Rock'n'Roll");
    EXPECT_EQ(reloaded->songInfoForIndex(1)->strFileHash(), "x' OR '1'='1");
    // This object was made before the reload, so the entry has to be found by its values, not by
    // its pointer.
    ASSERT_TRUE(reloaded->delItem(tricky));
    EXPECT_EQ(titles(*reloaded), QStringList{"song 1"});
    EXPECT_EQ(rows("RecentPlayListTableV3"), 1);

    const auto favor = MyFavorPlayList::myFavorPlayList();
    ASSERT_TRUE(favor->addFavorItem(tricky));
    ASSERT_TRUE(favor->addFavorItem(online(2)));
    ASSERT_TRUE(favor->delFavorItem(tricky));
    EXPECT_EQ(titles(*favor), QStringList{"song 2"});
    EXPECT_EQ(rows("MyFavor"), 1);
}

TEST_F(StoredLists, FavouriteMatchRules)
{
    // One online and one local favourite are enough for the table below: the outcome depends on
    // the URL, on the name, and on whether probe and entry are both online. Unlike in the recently
    // played list, two local copies do match here.
    const auto favor = MyFavorPlayList::myFavorPlayList();
    favor->addFavorItem(song("a", "http://host/a.mp3", "HA"));
    favor->addFavorItem(song("b", "/docs/mxmusic/b.mp3", "HB", 1));
    struct Case {
        SongInfoPtr probe;
        bool expected;
    };
    const Case cases[] = {
        {song("a", "http://host/a.mp3", "zz"), true},         // same URL
        {song("a", "/docs/mxmusic/a.mp3", "ha", 1), true},    // a local copy of the online song
        {song("a", "http://mirror/a.mp3", "HA"), false},      // two online songs
        {song("b", "/docs/ShareSongs/b.mp3", "hb", 1), true}, // two local copies
        {song("b", "", "other"), true},                       // no URL, known name
        {song("c", "http://host/c.mp3", "HA"), false},        // unknown name
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(favor->isFavorItemExist(c.probe), c.expected) << (c.probe ? c.probe->songURL().toStdString() : "");
}

TEST_F(StoredLists, DeletingAFavouriteWithoutAHashTakesOnlyThatSong)
{
    const auto favor = MyFavorPlayList::myFavorPlayList();
    favor->addFavorItem(song("one", "/docs/mxmusic/one.mp3", ""));
    favor->addFavorItem(song("two", "/docs/mxmusic/two.mp3", ""));
    // With neither URL nor hash, only the name tells this song from the next. All four share the
    // empty hash, so a delete by hash alone would empty the list.
    favor->addFavorItem(song("three", "", ""));
    favor->addFavorItem(song("four", "", ""));
    ASSERT_TRUE(favor->delFavorItem(song("one", "/docs/mxmusic/one.mp3", "")));
    ASSERT_TRUE(favor->delFavorItem(song("three", "", "")));
    EXPECT_EQ(titles(*favor), QStringList({"four", "two"}));
    EXPECT_EQ(rows("MyFavor"), 2);

    // Reloading shows that the rows left are the right two, which the count alone could not.
    MyFavorPlayList::reset();
    EXPECT_EQ(titles(*MyFavorPlayList::myFavorPlayList()), QStringList({"four", "two"}));
}

// Songs deleted together leave each list and its table as the same songs deleted one by one:
// each takes the first entry left with its URL, else its hash (in either case), else (the
// favourites) its file name.
TEST_F(StoredLists, SongsDeletedTogetherLeaveWhatOneByOneLeaves)
{
    // Builds new objects at each call, because adding a song can change an entry already held, and
    // one run must not alter the input of the next.
    const auto entries = [] {
        return QList<SongInfoPtr>{song("a", "/docs/mxmusic/a.mp3", "HA", 1), song("a", "/docs/mxmusic/a.mp3", "HA", 1),
                                  song("b", "http://host/b.mp3", "hb"),       song("b2", "", "HB"),
                                  song("c", "", ""),                          song("", "", ""),
                                  song("d", "/docs/mxmusic/d.mp3", "HD", 1),  song("e", "http://host/e.mp3", "")};
    };
    // Covers repeats and misses: the URL of a is given twice for its two entries, hB and Hb ask
    // twice for a hash stored as hb and HB, zz is in no list, and a null sits in the middle. The
    // last song has a URL that no entry has and no hash, so only the favourites can find it, by
    // name.
    const QList<SongInfoPtr> deleted = {
        song("a", "/docs/mxmusic/a.mp3", "", 1), song("x", "", "hB"),   song("c", "", ""), song("", "", ""),
        song("a", "/docs/mxmusic/a.mp3", "", 1), song("x", "", "Hb"),   song("zz", "http://host/zz.mp3", "HZ"),
        nullptr,                                 song("e", "/docs/mxmusic/e.mp3", "", 1)};
    struct Left {
        QStringList titles;
        int rows;
    };
    // Runs one full round on an empty list and returns what is left. The result is taken before
    // the table is cleared; the list in memory is stale after that, until the reset that opens the
    // next round.
    const auto favourites = [&](bool together) {
        MyFavorPlayList::reset();
        const auto favor = MyFavorPlayList::myFavorPlayList();
        for (const auto& s : entries())
            favor->addFavorItem(s);
        if (together)
            favor->delFavorItems(deleted);
        for (const auto& s : deleted)
            if (!together)
                favor->delFavorItem(s);
        const Left left{titles(*favor), rows("MyFavor")};
        EXPECT_TRUE(LibraryDb::db()->executeUpdate(QStringLiteral("DELETE FROM MyFavor")));
        return left;
    };
    // The same round for the recently played list, with each song added under its own type.
    const auto recent = [&](bool together) {
        RecentPlayList::reset();
        const auto list = RecentPlayList::recentPlayList();
        for (const auto& s : entries())
            list->addRecentPlayItem(s, s->songType());
        if (together)
            list->delItems(deleted);
        for (const auto& s : deleted)
            if (!together)
                list->delItem(s);
        const Left left{titles(*list), rows("RecentPlayListTableV3")};
        EXPECT_TRUE(LibraryDb::db()->executeUpdate(QStringLiteral("DELETE FROM RecentPlayListTableV3")));
        return left;
    };
    // The two lambdas have different types; wrapping them in std::function lets one array hold
    // both.
    for (const auto& [name, run] : {std::pair{"favourites", std::function<Left(bool)>(favourites)},
                                    std::pair{"recently played", std::function<Left(bool)>(recent)}}) {
        SCOPED_TRACE(name);
        const Left oneByOne = run(false);
        const Left together = run(true);
        EXPECT_EQ(together.titles, oneByOne.titles);
        EXPECT_EQ(together.rows, oneByOne.rows);
        // Two rounds that removed nothing would also agree, so fewer than 6 of the 8 entries may
        // be left.
        EXPECT_LT(oneByOne.titles.size(), 6) << "the case takes too little to tell";
    }
}

TEST_F(StoredLists, OneFavouriteNoticePerBatch)
{
    const auto favor = MyFavorPlayList::myFavorPlayList();
    // An end without a begin has no change to report and must stay silent.
    favor->endChangeFavorItem();
    EXPECT_TRUE(posted.isEmpty());
    favor->beginChangeFavorItem();
    favor->addFavorItem(online(1));
    favor->addFavorItem(online(2));
    favor->endChangeFavorItem();
    EXPECT_EQ(posted, QStringList{"my_favor_list_change"});
}

TEST_F(StoredLists, FailingStatementsAnswerNoAndLeaveTheListsAlone)
{
    const auto recent = RecentPlayList::recentPlayList();
    const auto favor = MyFavorPlayList::myFavorPlayList();
    recent->addRecentPlayItem(online(1), 2);
    favor->addFavorItem(online(1));
    posted.clear();
    // Closed only after both lists hold a song, so the statements that follow fail while there is
    // still something in memory to lose. The notices of the two adds were cleared just before.
    LibraryDb::db()->close();

    EXPECT_FALSE(recent->addRecentPlayItem(online(2), 2));
    EXPECT_FALSE(recent->addRecentPlayItem(online(1), 2)); // a known song, too
    EXPECT_FALSE(recent->delItem(online(1)));
    EXPECT_FALSE(favor->addFavorItem(online(3)));
    EXPECT_FALSE(favor->delFavorItem(online(1)));
    EXPECT_EQ(titles(*recent), QStringList{"song 1"});
    EXPECT_EQ(titles(*favor), QStringList{"song 1"});
    EXPECT_TRUE(posted.isEmpty());
}

// A list whose table the disk could not take when the list was made (full then) makes it at its
// first add once the disk takes writes again: the songs of the rest of the run are kept.
TEST_F(StoredLists, ATableAFullDiskRefusedIsMadeAtTheNextAdd)
{
    // Declared outside the block so that the very list made under the limit is the one used after
    // it.
    std::shared_ptr<MyFavorPlayList> favor;
    {
        FileSizeLimit full(0);
        favor = MyFavorPlayList::myFavorPlayList();
    }
    // Makes sure the table really is absent; otherwise the add below would prove nothing.
    ASSERT_EQ(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'MyFavor'")), 0);
    EXPECT_TRUE(favor->addFavorItem(online(1)));
    EXPECT_EQ(titles(*favor), QStringList{"song 1"});
    EXPECT_EQ(rows(QStringLiteral("MyFavor")), 1);
}
