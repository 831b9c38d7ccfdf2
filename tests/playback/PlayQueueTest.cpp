/*
 * Checks which song each kind of queue names next or previous, and how list edits and lookups
 * treat odd input. The normal queue decides from mode, play index and whether the step was made by
 * hand, and in random mode hands the choice to the shared random order unless the following song
 * is marked. The radio queue reads a station's list from the registry instead of its own songs.
 * Queue manager, random order and registry are reached through static accessors, and several tests
 * count on finding them empty at their start.
 */
#include "QueueFixture.h"

#include "playback/NormalPlayQueue.h"
#include "playback/RadioSongPlayQueue.h"

#include <QSet>

using Queues = QueueFixture;

TEST_F(Queues, NormalQueueNextAndPreviousByModeIndexAndHand)
{
    struct Case {
        int mode;
        int index;
        bool manual;
        QString next;
        QString previous;
    };
    // Mode 0 wraps at both ends, so index 2 of three songs gives s0 next. Mode 2 repeats s1 when
    // the song ends by itself, but steps on to s2 by hand; going back steps in either case. Index
    // -1 stands before the list: next is s0, previous wraps to s2. Mode 3 yields no song either
    // way.
    const Case cases[] = {
        {0, 2, false, "s0", "s1"}, {0, 0, true, "s1", "s2"},         {0, -1, false, "s0", "s2"},
        {2, 1, false, "s1", "s0"}, {2, 1, true, "s2", "s0"},         {2, 2, true, "s0", "s1"},
        {2, -1, true, "s0", "s2"}, {3, 1, true, "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        auto q = normalQueue(songs(3), c.index);
        EXPECT_EQ(nameOf(q->nextSong(c.mode, nullptr, c.manual)), c.next) << c.mode << " " << c.index;
        EXPECT_EQ(nameOf(q->previousSong(c.mode, nullptr)), c.previous) << c.mode << " " << c.index;
    }
    EXPECT_EQ(normalQueue({}, 0)->nextSong(0, nullptr, true), nullptr);
}

TEST_F(Queues, RandomModePlaysTheMarkedNextSongFirstAndGoingBackClearsMarks)
{
    // The play index is 1, so only a mark on song 2 can overrule the random order here.
    const auto list = songs(5);
    auto q = std::static_pointer_cast<NormalPlayQueue>(normalQueue(list, 1));
    RandomPlayQueue::randomPlayQueue()->initRandomPlayQueue(list);
    list[2]->setIsPrioritySong(true);
    EXPECT_EQ(q->nextSong(1, list[1], false), list[2]);

    // A mark that is not right after the playing song leaves the choice to the random order.
    list[2]->setIsPrioritySong(false);
    list[4]->setIsPrioritySong(true);
    EXPECT_EQ(q->nextSong(1, list[1], false), RandomPlayQueue::randomPlayQueue()->nextSong(list[1]));

    // At the last song the candidate is the first one.
    q->setCurPlayIndex(4);
    // Song 4 still carries its mark from the step above, yet it is the playing song; the candidate
    // is looked for at index 5, which wraps to 0.
    list[0]->setIsPrioritySong(true);
    EXPECT_EQ(q->nextSong(1, list[4], false), list[0]);

    EXPECT_EQ(q->previousSong(1, list[4]), RandomPlayQueue::randomPlayQueue()->previousSong(list[4]));
    // Songs 4 and 0 were both marked during this test, so a mark that outlived the step back would
    // show here.
    EXPECT_FALSE(q->hasingPrioritySong());
}

TEST_F(Queues, RandomOrderIsOneCycleOverEverySong)
{
    const auto list = songs(7);
    const auto order = RandomPlayQueue::randomPlayQueue();
    // The order is random, so one lucky round proves little; the rounds repeat the check on fresh
    // shuffles.
    for (int round = 0; round < 50; ++round) {
        // Without a current queue nothing is moved to the front: every song left its place.
        order->initRandomPlayQueue(list);
        const auto shuffled = order->songs();
        ASSERT_EQ(shuffled.size(), list.size());
        for (int i = 0; i < list.size(); ++i)
            EXPECT_NE(shuffled[i], list[i]) << "round " << round << " index " << i;
        // Walking the order from any song visits every song once before coming back.
        QSet<SongInfo*> seen;
        SongInfoPtr s = list[3];
        // Seven steps from song 3 must collect seven different songs and land on song 3 again; an
        // early repeat would leave the set smaller than the list.
        for (int i = 0; i < list.size(); ++i) {
            seen.insert(s.get());
            s = order->nextSong(s);
        }
        EXPECT_EQ(seen.size(), list.size());
        EXPECT_EQ(s, list[3]);
    }
    // The exchange at the play index keeps every song, once.
    for (int index : {-1, 0, 4, 6, 7}) {
        // Valid indexes are 0 to 6, so -1 and 7 name no song and the exchange has to cope with
        // them. A song lost or doubled would leave fewer than 7 distinct entries.
        normalQueue(list, index);
        order->initRandomPlayQueue(list);
        const auto shuffled = order->songs();
        EXPECT_EQ(QSet<SongInfoPtr>(shuffled.begin(), shuffled.end()).size(), 7) << index;
    }
}

TEST_F(Queues, RandomOrderFindsSongsByIdentityHashOrNameAndWraps)
{
    const auto order = RandomPlayQueue::randomPlayQueue();
    // Nothing has filled the order yet, so there is no first or last song to fall back on and both
    // directions give null.
    EXPECT_EQ(order->nextSong(song("x")), nullptr);
    EXPECT_EQ(order->previousSong(song("x")), nullptr);

    const auto one = songs(1);
    order->initRandomPlayQueue(one);
    // With a single song, wrapping leads back to the same song in both directions.
    EXPECT_EQ(order->nextSong(one[0]), one[0]);
    EXPECT_EQ(order->previousSong(one[0]), one[0]);

    const auto list = songs(4);
    order->initRandomPlayQueue(list);
    const auto o = order->songs();
    EXPECT_EQ(order->nextSong(o[3]), o[0]);
    EXPECT_EQ(order->previousSong(o[0]), o[3]);
    // Another record of the same song: by hash (case ignored), then by file name.
    EXPECT_EQ(order->nextSong(song(o[1]->fileName() + "-copy", o[1]->strFileHash().toUpper())), o[2]);
    EXPECT_EQ(order->previousSong(song(o[2]->fileName(), "other-hash")), o[1]);
    // Neither record, hash nor name: the first and the last.
    EXPECT_EQ(order->nextSong(song("stranger")), o[0]);
    EXPECT_EQ(order->previousSong(song("stranger")), o[3]);
}

TEST_F(Queues, RadioQueueReadsTheStationListAndHasNoWrap)
{
    auto station = std::make_shared<CasualSongList>();
    station->setSongListName("42");
    station->addSongs(songs(10));
    CasualSongListArray::casualSongListArray()->addCasualSongList(station);

    auto q = std::static_pointer_cast<RadioSongPlayQueue>(PlayQueueMgr::playQueueMgr()->buildPlayQueue(1));
    // The queue gets only the first nine of the station's ten songs, so an answer of the tenth can
    // come only from the station's list.
    q->addSongs(station->songs().mid(0, 9));
    q->setCurSongList("42");
    ASSERT_EQ(q->curRadioSongList(), station);

    q->setCurPlayIndex(8);
    // Mode 2 without the hand would repeat the song in a normal queue; here the station simply
    // moves on.
    EXPECT_EQ(q->nextSong(2, nullptr, false), station->songInfoForIndex(9)); // beyond its own songs
    q->setCurPlayIndex(9);
    EXPECT_EQ(q->nextSong(0, nullptr, true), nullptr);
    q->setCurPlayIndex(0);
    EXPECT_EQ(q->previousSong(0, nullptr), nullptr);
    q->setCurPlayIndex(3);
    EXPECT_EQ(q->previousSong(0, nullptr), station->songInfoForIndex(2));

    const auto all = q->songs();
    // The history runs backwards from the song before the given one and stops after five, so s0 is
    // left out for s6. The station's first song has an empty history, while a song not in the
    // queue has no history at all.
    EXPECT_EQ(names(*q->historySongs(all[6])), QStringList({"s5", "s4", "s3", "s2", "s1"}));
    EXPECT_EQ(names(*q->historySongs(all[2])), QStringList({"s1", "s0"}));
    EXPECT_TRUE(q->historySongs(all[0])->isEmpty());
    EXPECT_FALSE(q->historySongs(song("elsewhere")).has_value());

    // No station is registered as 7, so the queue loses its list and has no next song, although
    // its own songs are still there.
    q->setCurSongList("7");
    EXPECT_EQ(q->curRadioSongList(), nullptr);
    EXPECT_EQ(q->nextSong(0, nullptr, true), nullptr);
}

TEST_F(Queues, RebuildingRecordsTypesAndClearsTheOutgoingMarks)
{
    const auto mgr = PlayQueueMgr::playQueueMgr();
    // Type -1 means that no queue has been built yet.
    EXPECT_EQ(mgr->queueType(), -1);
    EXPECT_EQ(mgr->curPlayQueue(), nullptr);

    const auto list = songs(3);
    list[1]->setIsPrioritySong(true);
    auto normal = normalQueue(list, 0);
    EXPECT_EQ(normal->queueType(), 0);
    // Building the radio queue replaces the normal one. The mark sits on the song object itself,
    // which other lists may share, so it has to be cleared as its queue goes.
    auto radio = mgr->buildPlayQueue(1);
    EXPECT_EQ(radio->queueType(), 1);
    EXPECT_EQ(mgr->queueType(), 1);
    EXPECT_EQ(mgr->previousQueueType(), 0);
    EXPECT_FALSE(list[1]->isPrioritySong());
    EXPECT_EQ(mgr->curPlayQueue(), radio);
}

TEST_F(Queues, ListEditsAndLookupsStayInBounds)
{
    const auto list = songs(3);
    auto q = normalQueue(list, 0);
    // Valid indexes are 0 to 2; one below and one above must change nothing.
    q->deleteSongAtIndex(-1);
    q->deleteSongAtIndex(3);
    EXPECT_EQ(q->songCount(), 3);
    // Inserting at 3, the song count, appends. The count is then 5, so position 6 lies past the
    // end and that insert is dropped.
    q->insertSongs({song("a"), song("b")}, 3);
    q->insertSongs({song("never")}, 6);
    q->insertSongs({song("front")}, 0);
    EXPECT_EQ(names(q->songs()), QStringList({"front", "s0", "s1", "s2", "a", "b"}));

    // An empty hash never matches, not even an entry whose hash is empty too.
    q->addSong(song("nohash", ""));
    EXPECT_EQ(q->songInfoIndexForHash(""), -1);
    // Hashes compare without regard to case, and the inserted front song has moved s1 from index 1
    // to 2.
    EXPECT_EQ(q->songInfoIndexForHash("HASH-S1"), 2);
    EXPECT_EQ(q->songInfoForIndex(7), nullptr);
    EXPECT_EQ(q->songInfoIndexForURL(QString()), -1);

    // Two entries now share the URL of s0, and one deletion takes both.
    q->addSong(song("dup", "h", list[0]->songURL()));
    q->deleteSongsBySongURL(list[0]->songURL());
    EXPECT_EQ(names(q->songs()), QStringList({"front", "s1", "s2", "a", "b", "nohash"}));
    // Several at once, as each alone: an entry of each URL goes, a null URL matches nothing.
    q->addSong(song("twice", "h2", list[2]->songURL()));
    q->deleteSongsBySongURLs({list[2]->songURL(), QString(), QStringLiteral("/no/such.mp3")});
    EXPECT_EQ(names(q->songs()), QStringList({"front", "s1", "a", "b", "nohash"}));
    // The songs passed here are new objects, so a is found by its name; a name that is not in the
    // list is passed over.
    q->deleteSongArrayBySongName({song("a"), song("missing")});
    q->deleteSongArray({list[1]});
    EXPECT_EQ(names(q->songs()), QStringList({"front", "b", "nohash"}));
}

// The favourites and the recent list take many songs out at once: each song takes the entry its
// own lookups would find, in turn, as one deletion after another.
TEST_F(Queues, DeletingTheFirstFoundForManySongsIsAsEachInTurn)
{
    const QList<SongInfoPtr> entries = {
        song("a"),
        song("b", "ABCDEF", ""),
        song("a2", "hash-a", "/music/a.mp3"),
        song("c", ""),
        song("", "h4"),
        song("d"),
        song("a"),
    };
    // Several of these compete for the same entries, such as x and x2 with one URL: once an entry
    // is taken, the next song must find a later match or fall back to its next key. The null must
    // be skipped.
    const QList<SongInfoPtr> doomed = {
        song("x", "nope", "/music/a.mp3"), song("y", "abcdef", "/other"), song("x2", "zzz", "/music/a.mp3"),
        song("", "qq", "/none"),           song("d", "none2", "/none2"),  song("a3", "HASH-A", "/zz"),
        song("c"),                         nullptr,                       song("a", "", ""),
    };
    using Key = AppSongList::Key;
    // The second key list leaves out the name. The doomed d matches by name alone, so it removes
    // an entry with the first list and none with the second.
    const QList<QList<Key>> keyLists = {{Key::URL, Key::Hash, Key::FileName}, {Key::URL, Key::Hash}};
    for (const auto& keys : keyLists) {
        SCOPED_TRACE(keys.size());
        auto each = normalQueue(entries, 0);
        for (const auto& s : doomed) {
            if (!s)
                continue;
            // The reference result: URL first, then hash, then name if asked for. An empty URL is
            // not looked up, so it cannot take b, whose URL is empty too. When nothing matches, k
            // stays -1 and the deletion does nothing.
            qint32 k = s->songURL().isEmpty() ? -1 : each->songInfoIndexForURL(s->songURL());
            if (k < 0)
                k = each->songInfoIndexForHash(s->strFileHash());
            if (k < 0 && keys.contains(Key::FileName))
                k = each->songInfoIndexForSongName(s->fileName());
            each->deleteSongAtIndex(k);
        }
        auto together = normalQueue(entries, 0);
        together->deleteFirstFound(doomed, keys);
        EXPECT_EQ(names(together->songs()), names(each->songs()));
        // Two entries are named a, so equal names could hide that the wrong one went; comparing
        // the song pointers tells them apart.
        EXPECT_EQ(together->songs(), each->songs());
    }
}

TEST_F(Queues, StationRegistryFindsTheFirstListOfAName)
{
    const auto reg = CasualSongListArray::casualSongListArray();
    auto first = std::make_shared<CasualSongList>();
    auto second = std::make_shared<CasualSongList>();
    first->setSongListName("5");
    second->setSongListName("5");
    reg->addCasualSongList(first);
    reg->addCasualSongList(second);
    // Adding a second list of the same name neither replaces nor refuses; both are kept, and
    // lookup gives the earlier one.
    EXPECT_EQ(reg->casualSongListCount(), 2);
    EXPECT_EQ(reg->songListForName("5"), first);
    EXPECT_EQ(reg->songListForName(QString()), nullptr);
}
