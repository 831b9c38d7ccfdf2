#include "QueueFixture.h"

#include "platform/ManualClock.h"
#include "playback/QueueKeeper.h"
#include "settings/ConfigProtocol.h"
#include "support/ProcessEvents.h"

#include <QCoreApplication>

#include <chrono>
#include <future>

class RememberedQueue : public QueueFixture {
protected:
    void SetUp() override
    {
        ConfigProtocol::resetCache();
        QueueFixture::SetUp();
    }
    void TearDown() override
    {
        QueueFixture::TearDown();
        ConfigProtocol::resetCache();
    }

    // The application's objects go and come back, as across a restart.
    void restart()
    {
        resetAll();
        ConfigProtocol::resetCache();
        engine.setCurPlaySongInfo(nullptr);
        RemmenbPlayListTool::playLastSongThreadProc();
    }
};

TEST_F(RememberedQueue, NormalQueueComesBackSilentlyAfterARestart)
{
    auto list = songs(20);
    list[7]->setMusictitle(QStringLiteral("夜曲 – Nocturne"));
    list[7]->setSongURL(QStringLiteral("http://host/a b&c=d.mp3"));
    list[7]->setStoreType(1);
    list[7]->setDuration(241.5);
    list[7]->setFileSize(4000000);
    normalQueue(list, 7);
    engine.setCurPlaySongInfo(list[7]);
    RemmenbPlayListTool::saveUserPlayList();

    const QVariantList stored = ConfigProtocol::getUserPlayListAndSong().toList();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].toList().size(), 20);
    EXPECT_EQ(stored[2].toString(), "7");

    restart();
    const auto q = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(names(q->songs()), names(list));
    EXPECT_EQ(q->curPlayIndex(), 7);
    const auto held = engine.curPlaySongInfo();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->musictitle(), list[7]->musictitle());
    EXPECT_EQ(held->songURL(), list[7]->songURL());
    EXPECT_EQ(held->duration(), 241.5);
    EXPECT_EQ(held->fileSize(), 4000000u);
    EXPECT_EQ(engine.curPlayMusicURL(), list[7]->songURL());
    EXPECT_EQ(engine.calls(), QStringList{"open"}); // opened, not played
    EXPECT_TRUE(engine.plays().isEmpty());

    // The first play/pause after start-up starts it.
    g_isFirstPlayLocalMusic = true;
    PlayMgr::shareInstance()->PlayOrPause();
    ASSERT_EQ(engine.plays().size(), 1);
    EXPECT_EQ(engine.plays()[0].song, held);
}

TEST_F(RememberedQueue, RadioOrNoSongLeavesNothingToRestore)
{
    normalQueue(songs(4), 2);
    engine.setCurPlaySongInfo(songs(1, "held")[0]);
    RemmenbPlayListTool::saveUserPlayList();
    const QVariant before = ConfigProtocol::getUserPlayListAndSong();

    // A radio station playing leaves the record of before.
    PlayQueueMgr::playQueueMgr()->buildPlayQueue(1)->addSongs(songs(3, "r"));
    RemmenbPlayListTool::saveUserPlayList();
    EXPECT_EQ(ConfigProtocol::getUserPlayListAndSong(), before);

    // Without an engine song only the songs are stored, and nothing comes back.
    normalQueue(songs(4), 2);
    engine.setCurPlaySongInfo(nullptr);
    RemmenbPlayListTool::saveUserPlayList();
    EXPECT_EQ(ConfigProtocol::getUserPlayListAndSong().toList().size(), 1);
    restart();
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->curPlayQueue(), nullptr);
    EXPECT_TRUE(engine.calls().isEmpty());
}

TEST_F(RememberedQueue, RestoreYieldsToAListAlreadyChosen)
{
    normalQueue(songs(4), 2);
    engine.setCurPlaySongInfo(songs(1, "held")[0]);
    RemmenbPlayListTool::saveUserPlayList();
    resetAll();
    ConfigProtocol::resetCache();
    const auto chosen = normalQueue(songs(2, "new"), 0);
    RemmenbPlayListTool::playLastSongThreadProc();
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->curPlayQueue(), chosen);
    EXPECT_EQ(chosen->songCount(), 2);
}

TEST_F(RememberedQueue, InMemoryTripleTakesOnlyValidIndexes)
{
    const auto tool = RemmenbPlayListTool::getRemmenbPlayListToolStance();
    const auto list = songs(3);
    tool->remmenbPlayListSong(-1, list[0], list);
    tool->remmenbPlayListSong(3, list[0], list);
    tool->remmenbPlayListSong(0, list[0], {});
    EXPECT_FALSE(tool->playListArray().has_value());
    tool->remmenbPlayListSong(2, list[2], list);
    ASSERT_TRUE(tool->playListArray().has_value());
    EXPECT_EQ(tool->playListArray()->index, 2);

    // The fuller record keeps the high-quality fields.
    list[2]->setSuperMp3Hash("SUPER");
    list[2]->setSuperMp3Size(9000);
    tool->beginInsertToPlist();
    resetAll();
    RemmenbPlayListTool::getRemmenbPlayListToolStance()->playRemmenbPlaySong(
        ConfigProtocol::getUserPlayListAndSong().toList());
    ASSERT_NE(engine.curPlaySongInfo(), nullptr);
    EXPECT_EQ(engine.curPlaySongInfo()->superMp3Hash(), "SUPER");
    EXPECT_EQ(engine.curPlaySongInfo()->superMp3Size(), 9000u);
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->curPlayQueue()->curPlayIndex(), 2);
}

// The queue as the disk holds it now, not as a cache remembers it.
static QVariantList storedQueue()
{
    ConfigProtocol::resetCache();
    return ConfigProtocol::getUserPlayListAndSong().toList();
}

static QString storedIndex() { return storedQueue().value(2).toString(); }

// With the keeper on, every change reaches the disk within a second of the first one, without a
// quit storing it, so a run that is killed comes back with the queue it had. Writes wait until
// the last run's queue is back, and a keeper that went writes nothing more.
TEST_F(RememberedQueue, ChangesAreKeptWithinASecondWithoutAQuit)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const auto advance = [&](qint64 ms) {
        QCoreApplication::processEvents();
        clock->advance(ms);
    };
    auto keeper = std::make_unique<QueueKeeper>();
    const auto list = songs(6);
    normalQueue(list, 0);
    engine.setCurPlaySongInfo(list[0]);
    PlayMgr::shareInstance()->playNextMusic(true);
    advance(3 * QueueKeeper::kCoalesceMs);
    EXPECT_TRUE(storedQueue().isEmpty()) << "written before the last run's queue was back";
    // The write runs on a thread of its own, started when its second is over.
    const auto storedSoon = [](const QString& index) {
        return processEventsUntil([&] { return storedIndex() == index; }, 5000);
    };
    keeper->setRestored();
    advance(QueueKeeper::kCoalesceMs);
    EXPECT_TRUE(storedSoon("1"));

    // Two changes within a second go out together, a second after the first.
    PlayMgr::shareInstance()->playNextMusic(true);
    advance(QueueKeeper::kCoalesceMs / 2);
    PlayMgr::shareInstance()->playNextMusic(true);
    advance(QueueKeeper::kCoalesceMs / 2 - 1);
    EXPECT_EQ(storedIndex(), "1");
    advance(1);
    EXPECT_TRUE(storedSoon("3"));
    const QVariantList kept = storedQueue();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[1].toMap().value(QStringLiteral("fileName")).toString(), "s3");

    // Killed here: no quit stores anything, and the next start has the queue at its last song.
    keeper.reset();
    PlayMgr::shareInstance()->playNextMusic(true);
    advance(3 * QueueKeeper::kCoalesceMs);
    EXPECT_EQ(storedQueue(), kept) << "a keeper that went still writes";
    restart();
    const auto q = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(names(q->songs()), names(list));
    EXPECT_EQ(q->curPlayIndex(), 3);
    EXPECT_EQ(nameOf(engine.curPlaySongInfo()), "s3");
    platform::Clock::setInstance(nullptr);
}

// The keeper's write builds and stores the record on a thread of its own, so the main thread goes
// on while it runs: with a long queue that takes tenths of a second at every skip.
TEST_F(RememberedQueue, TheKeepersWriteLeavesTheMainThreadFree)
{
    std::promise<void> mainThreadBack;
    const std::shared_future<void> back = mainThreadBack.get_future().share();
    std::atomic<bool> armed{false};
    std::atomic<bool> heldTheMainThread{false};
    // The write asks the engine for its song: it is held there until the main thread is back
    // from the clock's turn that started it, or, where it runs on the main thread, for 2 s.
    engine.onSongAsked = [&] {
        if (armed && back.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
            heldTheMainThread = true;
    };
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    auto keeper = std::make_unique<QueueKeeper>();
    keeper->setRestored();
    const auto list = songs(6);
    normalQueue(list, 0);
    engine.setCurPlaySongInfo(list[0]);
    PlayMgr::shareInstance()->playNextMusic(true);
    QCoreApplication::processEvents();

    armed = true;
    clock->advance(QueueKeeper::kCoalesceMs);
    mainThreadBack.set_value();
    EXPECT_TRUE(processEventsUntil([] { return storedIndex() == "1"; }, 5000));
    EXPECT_FALSE(heldTheMainThread);
    keeper.reset();
    armed = false;
    engine.onSongAsked = nullptr;
    platform::Clock::setInstance(nullptr);
}
