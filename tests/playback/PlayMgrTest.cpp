#include "QueueFixture.h"

#include "playback/RadioQueuePlayer.h"
#include "playback/RadioSongPlayQueue.h"
#include "support/ProcessEvents.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <thread>

using PlayControls = QueueFixture;

TEST_F(PlayControls, NextAndPreviousByModeAndHand)
{
    struct Case {
        int mode;
        int index;
        bool manual;
        bool next;
        QString expected;
    };
    const Case cases[] = {
        {0, 4, false, true, "s0"}, {2, 2, false, true, "s2"}, {2, 2, true, true, "s3"},
        {0, 0, true, false, "s4"}, {2, 3, true, false, "s2"},
    };
    for (const auto& c : cases) {
        resetAll();
        const auto list = songs(5);
        auto q = normalQueue(list, c.index);
        engine.mode = c.mode;
        engine.setCurPlaySongInfo(list[c.index]);
        const int before = engine.plays().size();
        c.next ? PlayMgr::shareInstance()->playNextMusic(c.manual) : PlayMgr::shareInstance()->playPreMusic(c.manual);
        ASSERT_EQ(engine.plays().size(), before + 1);
        EXPECT_EQ(nameOf(engine.plays().last().song), c.expected) << c.mode << " " << c.index;
        EXPECT_EQ(nameOf(q->songInfoForIndex(q->curPlayIndex())), c.expected);
        EXPECT_EQ(engine.title(), c.expected);
        const auto remembered = RemmenbPlayListTool::getRemmenbPlayListToolStance()->playListArray();
        ASSERT_TRUE(remembered.has_value());
        EXPECT_EQ(remembered->index, q->curPlayIndex());
        EXPECT_EQ(nameOf(remembered->song), c.expected);
    }
}

TEST_F(PlayControls, RandomModeWalksTheOrderRebuiltWhenItIsShort)
{
    const auto list = songs(5);
    normalQueue(list, 0);
    RandomPlayQueue::randomPlayQueue()->initRandomPlayQueue(list.mid(0, 3));
    engine.mode = 1;
    engine.setCurPlaySongInfo(list[0]);
    // Every song once before one repeats.
    QSet<QString> played{"s0"};
    for (int i = 0; i < 4; ++i) {
        PlayMgr::shareInstance()->playNextMusic(true);
        played.insert(nameOf(engine.curPlaySongInfo()));
    }
    EXPECT_EQ(RandomPlayQueue::randomPlayQueue()->songCount(), 5);
    EXPECT_EQ(played.size(), 5);
}

TEST_F(PlayControls, EmptyQueueStopsOnNextAndOnlyRefreshesTheTitleOnPrevious)
{
    normalQueue({}, 0);
    PlayMgr::shareInstance()->playPreMusic(true);
    EXPECT_TRUE(engine.calls().isEmpty());
    EXPECT_EQ(posted, QStringList{"show_music_title"});
    PlayMgr::shareInstance()->playNextMusic(false);
    EXPECT_EQ(engine.calls(), QStringList{"stop"});
    EXPECT_EQ(posted, QStringList({"show_music_title", "show_music_title"}));
    EXPECT_TRUE(engine.plays().isEmpty());
}

TEST_F(PlayControls, RadioStationAsksForMoreSongsOncePerQueueLength)
{
    auto station = std::make_shared<CasualSongList>();
    station->setSongListName("42");
    station->addSongs(songs(10));
    CasualSongListArray::casualSongListArray()->addCasualSongList(station);
    PlayMgr::setCurrentRadioIdSource([] { return 42; });
    auto q = std::static_pointer_cast<RadioSongPlayQueue>(PlayQueueMgr::playQueueMgr()->buildPlayQueue(1));
    q->addSongs(station->songs());
    q->setCurSongList("42");

    // The 8th plays: more songs are asked for, then the 9th follows.
    q->setCurPlayIndex(7);
    engine.setCurPlaySongInfo(song("s7-again", station->songInfoForIndex(7)->strFileHash()));
    qsizetype playsAsked = -1;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "CASUAL_SONG_REQUEST", &playsAsked, [&](const QString&, const QVariantMap&) {
            if (playsAsked < 0)
                playsAsked = engine.plays().size();
        });
    PlayMgr::shareInstance()->playNextMusic(false);
    platform::NotificationCenter::defaultCenter()->removeObserver(&playsAsked);
    EXPECT_EQ(nameOf(engine.plays().last().song), "s8");
    EXPECT_EQ(playsAsked, 0) << "asked for before the next song";
    EXPECT_EQ(posted, QStringList{"CASUAL_SONG_REQUEST"});
    EXPECT_EQ(station->curPlayIndex(), 8);
    EXPECT_EQ(PlayMgr::shareInstance()->casualListenLastRequestCount(), 0);

    // The 10th ends: one request, then nothing until the queue grows or the counter is reset.
    posted.clear();
    q->setCurPlayIndex(9);
    PlayMgr::shareInstance()->playNextMusic(false);
    PlayMgr::shareInstance()->playNextMusic(true);
    EXPECT_EQ(posted, QStringList{"CASUAL_SONG_REQUEST"});
    EXPECT_EQ(PlayMgr::shareInstance()->casualListenLastRequestCount(), 10);
    EXPECT_EQ(engine.plays().size(), 1);
    EXPECT_TRUE(engine.calls().isEmpty()); // the engine is not stopped
    PlayMgr::shareInstance()->setCasualListenLastRequestCount(0);
    PlayMgr::shareInstance()->playNextMusic(true);
    EXPECT_EQ(posted.size(), 2);

    // No previous song on a station.
    PlayMgr::shareInstance()->playPreMusic(true);
    EXPECT_EQ(engine.plays().size(), 1);
    PlayMgr::setCurrentRadioIdSource(nullptr);
}

// The station's next songs arrive on the reply's thread and the first of them starts; the user
// asks for the next one as it starts. The station's place moves to the new song once it was asked
// for, and a next asked meanwhile comes after both: the station stands where the user went.
TEST_F(PlayControls, ANextAskedAsTheStationsNewSongsStartIsWhereTheStationStands)
{
    RadioQueuePlayer::install();
    PlayMgr::setCurrentRadioIdSource([] { return 12; });
    const std::shared_ptr<void> uninstall(nullptr, [](void*) { RadioQueuePlayer::uninstall(); });
    RadioQueuePlayer player;
    const auto list = songs(4);
    player.buildRadioQueue("12", list.mid(0, 2), QImage(), "Jazz");
    player.playFirstNewSong("12", list[0]);
    const CasualSongListPtr station = CasualSongListArray::casualSongListArray()->songListForName("12");
    ASSERT_TRUE(station);
    player.buildRadioQueue("12", list.mid(2, 2), QImage(), "Jazz");
    qint32 placeWhenAsked = -1;
    engine.onPlay = [&](const SongInfoPtr& s) {
        if (s != list[2])
            return;
        placeWhenAsked = station->curPlayIndex();
        // The user's tap, which the main thread's loop handles.
        QMetaObject::invokeMethod(
            qApp, [] { PlayMgr::shareInstance()->playNextMusic(true); }, Qt::QueuedConnection);
    };
    std::atomic<bool> replied{false};
    std::thread reply([&] {
        player.playFirstNewSong("12", list[2]);
        replied = true;
    });
    const bool advanced = processEventsUntil([&] { return replied && engine.plays().size() == 3; });
    reply.join();
    ASSERT_TRUE(advanced);

    EXPECT_EQ(placeWhenAsked, 0) << "the place moves once the song was asked for";
    QStringList played;
    for (const auto& p : engine.plays())
        played << nameOf(p.song);
    EXPECT_EQ(played, QStringList({"s0", "s2", "s3"}));
    EXPECT_EQ(station->curPlayIndex(), 3);
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->curPlayQueue()->curPlayIndex(), 3);
}

TEST_F(PlayControls, PlayOrPauseResumesPausesAndStartsTheRestoredSong)
{
    const auto list = songs(3);
    normalQueue(list, 1);
    engine.setCurPlaySongInfo(list[1]);
    const auto mgr = PlayMgr::shareInstance();

    engine.playing = true;
    mgr->PlayOrPause();
    EXPECT_EQ(engine.calls(), QStringList{"pause"});

    // The first play/pause after start-up opens the restored song; later ones resume.
    engine.playing = false;
    g_isFirstPlayLocalMusic = true;
    mgr->PlayOrPause();
    mgr->PlayOrPause();
    ASSERT_EQ(engine.plays().size(), 2);
    EXPECT_EQ(engine.plays()[0].song, list[1]);
    EXPECT_EQ(engine.plays()[1].song, nullptr);

    // An online song whose stream never started begins again from the start.
    list[1]->setStoreType(1);
    mgr->PlayOrPause();
    EXPECT_EQ(engine.plays().last().song, list[1]);
    EXPECT_TRUE(engine.plays().last().online);

    // A cloud list without an address does nothing.
    g_playListType = PlayListCloud;
    mgr->playCurrMusic();
    EXPECT_EQ(engine.plays().size(), 3);
}
