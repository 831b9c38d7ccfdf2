/*
 * Drives the static helpers that turn a choice of songs into queue changes, engine calls and
 * notices. Each queue test prepares the shared queue, calls a helper, then reads the result back
 * from the queue manager, the notices in posted and the calls the fake engine recorded. A list
 * play reaches the engine from another thread, so those tests process events until the play is
 * recorded, while other plays are checked directly. The queue, the engine and several managers are
 * shared state, so tests that install their own reachability or page put the defaults back at the
 * end. The last two tests cover recognising the playing song and deleting song files.
 */
#include "QueueFixture.h"

#include "foundation/fileengine.h"
#include "library/LibraryDb.h"
#include "platform/ManualReachability.h"
#include "playback/NormalPlayQueue.h"
#include "settings/OfflineMgr.h"
#include "statistic/StatisticMgr.h"
#include "support/ProcessEvents.h"

#include <QDir>
#include <QFile>

#include <functional>

using PlayHelpers = QueueFixture;

TEST_F(PlayHelpers, ListPlayMakesTheListTheQueueAndRenewsTheRandomOrderFromTheSecondPlay)
{
    const auto order = RandomPlayQueue::randomPlayQueue();
    const auto earlier = songs(2, "old");
    // Two songs are put in the random order first, so its count tells later whether it was
    // rebuilt: 2 means untouched, 10 or 4 would be the size of the list just played.
    order->initRandomPlayQueue(earlier);

    const auto list = songs(10);
    MXCommonTools::playNetListSong(3, list[3], list);
    const auto q = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    EXPECT_EQ(q->songs(), list);
    EXPECT_EQ(q->curPlayIndex(), 3);
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->editMode(), 0);
    EXPECT_TRUE(posted.contains("play_mode_enable"));
    EXPECT_TRUE(posted.contains("play_queue_content_changed"));
    EXPECT_TRUE(g_isFirstClickPlaylMusic);
    EXPECT_EQ(RemmenbPlayListTool::getRemmenbPlayListToolStance()->playListArray()->index, 3);
    EXPECT_EQ(order->songCount(), 2); // the first list play of a run leaves the order alone
    // The wait has to succeed before plays()[0] is read, as the record may still be empty when the
    // helper returns.
    ASSERT_TRUE(processEventsUntil([&] { return engine.plays().size() == 1; }));
    EXPECT_EQ(engine.plays()[0].song, list[3]);
    EXPECT_EQ(engine.songNameToPlay, "s3");

    const auto second = songs(4, "b");
    MXCommonTools::playLocalSong(1, second[1], second);
    EXPECT_EQ(order->songCount(), 4);
    // Waiting here too keeps the second hand-over from still being under way when the test ends.
    ASSERT_TRUE(processEventsUntil([&] { return engine.plays().size() == 2; }));
}

TEST_F(PlayHelpers, OfflineOnlineSongWithoutACopyPlaysNothing)
{
    LibraryDb db;
    auto reach = std::make_shared<platform::ManualReachability>();
    reach->setMobile();
    platform::Reachability::setInstance(reach);
    OfflineMgr::shareOfflineMgr()->setOffline(false);

    const auto list = songs(3);
    // Store type 1 makes this an online song. On the mobile connection set above, choosing it
    // posts a notice and leaves the engine uncalled, yet the list still becomes the queue.
    list[1]->setStoreType(1);
    MXCommonTools::playNetListSong(1, list[1], list);
    EXPECT_TRUE(posted.contains("is_connect_net"));
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->curPlayQueue()->songs(), list);
    EXPECT_TRUE(engine.calls().isEmpty());

    // Both are shared, so the mobile connection would otherwise carry over into later tests.
    OfflineMgr::resetInstance();
    platform::Reachability::setInstance(nullptr);
}

// Online songs put in the queue carry the id of the page shown as they were put; local songs carry
// none. Several songs put next on an empty queue play at once without it.
TEST_F(PlayHelpers, OnlineSongsCarryThePageTheyWerePutInTheQueueFrom)
{
    StatisticMgr::resetInstance();
    StatisticMgr::statisticMgr()->setCurPageClass(9);
    struct Case {
        const char* name;
        bool queueHasSongs;
        std::function<void(const QList<SongInfoPtr>&)> put;
        int onlinePage;
    };
    // The expected page is 9 where the online song takes the current page and 0 where it stays
    // unset. "one next on an empty queue" puts in new0 alone, so new1 is then absent from the
    // queue.
    const Case cases[] = {
        {"list play", false, [](const auto& l) { MXCommonTools::playNetListSong(0, l[0], l); }, 9},
        {"one next", true, [](const auto& l) { MXCommonTools::playLater(l[0]), MXCommonTools::playLater(l[1]); }, 9},
        {"one next on an empty queue", false, [](const auto& l) { MXCommonTools::playLater(l[0]); }, 9},
        {"several next", true, [](const auto& l) { MXCommonTools::playQueueLater(l); }, 9},
        {"several next on an empty queue", false, [](const auto& l) { MXCommonTools::playQueueLater(l); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh start, the songs of the case before would make an "empty queue" case run
        // on a filled one.
        resetPlayQueues();
        if (c.queueHasSongs)
            normalQueue(songs(2, "old"), 0);
        const auto list = songs(2, "new");
        list[0]->setStoreType(1); // online; new1 stays a local song
        // The engine's record grows over all the cases, so a new play shows as growth past this
        // count, not as a fixed number.
        const auto played = engine.plays().size();
        c.put(list);
        const auto q = PlayQueueMgr::playQueueMgr()->curPlayQueue();
        ASSERT_TRUE(q);
        // Looked up by name because the position differs by case: 0 after a list play, further
        // back when the queue already held songs.
        const SongInfoPtr online = q->songInfoForIndex(q->songInfoIndexForSongName("new0"));
        ASSERT_TRUE(online);
        EXPECT_EQ(online->fromPageID(), c.onlinePage);
        if (const SongInfoPtr local = q->songInfoForIndex(q->songInfoIndexForSongName("new1")))
            EXPECT_EQ(local->fromPageID(), 0);
        // A list play hands its song to the engine on a thread of its own.
        if (!c.queueHasSongs)
            ASSERT_TRUE(processEventsUntil([&] { return engine.plays().size() > played; }));
    }
    StatisticMgr::resetInstance();
}

TEST_F(PlayHelpers, PlayLaterPutsCopiesAfterThePlayingSongInTheOrderGiven)
{
    const auto list = songs(8);
    normalQueue(list, 0);
    // The queue index is still 0 while the engine plays s4. The insertion follows the engine's
    // song, and the index is moved to 4 with it.
    engine.setCurPlaySongInfo(list[4]);
    for (const auto& s : songs(3, "later"))
        MXCommonTools::playLater(s);
    const auto q = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    // Each new song goes behind those already marked, not straight behind s4, which would reverse
    // them. They take positions 5, 6 and 7 and push s5 to 8.
    EXPECT_EQ(names(q->songs().mid(4, 5)), QStringList({"s4", "later0", "later1", "later2", "s5"}));
    EXPECT_EQ(q->curPlayIndex(), 4);
    EXPECT_TRUE(q->songInfoForIndex(5)->isPrioritySong());
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->editMode(), 1);

    // Several at once go after the last marked song.
    MXCommonTools::playQueueLater(songs(2, "more"));
    EXPECT_EQ(names(q->songs().mid(7, 3)), QStringList({"later2", "more0", "more1"}));

    // Nothing playing: in front.
    engine.setCurPlaySongInfo(nullptr);
    // The marks are cleared so that earlier marked songs can't decide the place of the next one.
    std::static_pointer_cast<NormalPlayQueue>(q)->clearAllPriorityFlag();
    MXCommonTools::playLater(song("first"));
    EXPECT_EQ(nameOf(q->songInfoForIndex(0)), "first");
}

TEST_F(PlayHelpers, PlayLaterOnAnEmptyQueuePlaysAtOnceAndRadioRefuses)
{
    MXCommonTools::playLater(song("only"));
    ASSERT_EQ(engine.plays().size(), 1);
    EXPECT_EQ(nameOf(engine.plays()[0].song), "only");
    EXPECT_TRUE(engine.plays()[0].song->isPrioritySong());

    // Building a queue of type 1 also makes it the current one, so the two calls below meet a
    // radio queue.
    auto radio = PlayQueueMgr::playQueueMgr()->buildPlayQueue(1);
    radio->addSongs(songs(2, "r"));
    MXCommonTools::playLater(song("x"));
    MXCommonTools::playQueueLater(songs(2, "y"));
    EXPECT_EQ(radio->songCount(), 2);
    // One notice comes per refused call, not per song: three songs in two calls give 2.
    EXPECT_EQ(posted.count("cannot_play_later_for_radio_playing"), 2);
}

TEST_F(PlayHelpers, PlayAtOnceGoesToTheHeadOrReplacesARadioQueue)
{
    const auto list = songs(3);
    const auto q = normalQueue(list, 2);
    const auto rows = songs(2, "R");
    MXCommonTools::playQueueAtOnce(rows);
    // The rows go into the same queue object ahead of its songs, and the index drops from 2 to 0
    // so that it points at R0. The random order is rebuilt over the whole queue, 2 + 3 = 5 songs.
    EXPECT_EQ(names(q->songs()), QStringList({"R0", "R1", "s0", "s1", "s2"}));
    EXPECT_EQ(q->curPlayIndex(), 0);
    EXPECT_EQ(engine.plays().last().song, rows[0]);
    EXPECT_EQ(RandomPlayQueue::randomPlayQueue()->songCount(), 5);

    PlayQueueMgr::playQueueMgr()->buildPlayQueue(1)->addSongs(songs(4, "r"));
    MXCommonTools::playQueueAtOnce(rows);
    // The radio queue's four songs are dropped with it, and a queue of type 0 holds just the two
    // rows.
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->queueType(), 0);
    EXPECT_EQ(names(PlayQueueMgr::playQueueMgr()->curPlayQueue()->songs()), QStringList({"R0", "R1"}));
}

TEST_F(PlayHelpers, PlayingSongIsRecognisedByTitleHashOrAddress)
{
    const auto cur = song("Song", "ABCDEF", "/music/Song.mp3");
    engine.setCurPlaySongInfo(cur);
    struct Case {
        QString title;
        QString hash;
        QString url;
        int store;
        int kind;
        bool expected;
    };
    // The title must match in every row; after that the hash, the address, or an online song while
    // an online list plays is enough. The last row matches by hash and address and still fails on
    // its title.
    const Case cases[] = {
        {"Song", "abcdef", "/other.mp3", 2, 0, true},   // hash, case ignored
        {"Song", "zzz", "/music/Song.mp3", 2, 0, true}, // same address
        {"Song", "zzz", "/other.mp3", 2, 0, false},
        {"Song", "zzz", "http://x", 1, PlayListOnline, true}, // online, an online list plays
        {"Other", "abcdef", "/music/Song.mp3", 2, 0, false},
    };
    for (const auto& c : cases) {
        auto s = song("Song", c.hash, c.url);
        s->setMusictitle(c.title);
        s->setStoreType(c.store);
        // A global that outlasts the test; the last row leaves it at 0.
        g_playListType = c.kind;
        EXPECT_EQ(MXCommonTools::isPlayingSong(s), c.expected) << c.title.toStdString() << c.hash.toStdString();
    }
    EXPECT_FALSE(MXCommonTools::isPlayingSong(nullptr));
}

TEST_F(PlayHelpers, FileDeletionStaysInsideTheSongFolders)
{
    // The document path is read after this set-up, and the folders are made before the files
    // because opening a file for writing doesn't create its folder.
    fileengine::InitPath();
    const QString docs = fileengine::GetDocumentPath();
    QDir(docs).mkpath("mxmusic");
    QDir(docs).mkpath("ShareSongs");
    auto touch = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    };
    touch(docs + "/mxmusic/a.mp3");
    touch(docs + "/ShareSongs/b.mp3");
    touch(docs + "/keep.mp3");
    touch(docs + "/mxmusic/c.mp3");

    // The stored path has a different root, yet the file under the current document folder goes:
    // the part from mxmusic on is what counts.
    EXPECT_TRUE(MXCommonTools::deleteLocalSongInfoByPath("/old/root/Documents/mxmusic/a.mp3"));
    EXPECT_FALSE(QFile::exists(docs + "/mxmusic/a.mp3"));
    // The second song's address names a library item, not a file in either folder, and it doesn't
    // disturb the deletion of the first.
    MXCommonTools::deleteLocalSongInfoArray(
        {song("b", "h", "/x/Documents/ShareSongs/b.mp3"), song("lib", "h", "ipod-library://item/1")});
    EXPECT_FALSE(QFile::exists(docs + "/ShareSongs/b.mp3"));

    // The first path would lead to keep.mp3, which exists, so its refusal comes from the step
    // upwards and not from a missing file. The next two name the folder itself, and c.mp3 shows
    // afterwards that its contents were left alone.
    for (const char* outside : {"/x/mxmusic/../keep.mp3", "/x/mxmusic/", "/x/mxmusic", "/x/ShareSongs/../../etc"})
        EXPECT_FALSE(MXCommonTools::deleteLocalSongInfoByPath(outside)) << outside;
    EXPECT_TRUE(QFile::exists(docs + "/keep.mp3"));
    EXPECT_TRUE(QFile::exists(docs + "/mxmusic/c.mp3"));
    // A path inside the folder still returns false when there is no file to delete.
    EXPECT_FALSE(MXCommonTools::deleteLocalSongInfoByPath("/x/mxmusic/missing.mp3"));
}
