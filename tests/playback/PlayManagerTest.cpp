// The play manager's announcements as the main thread's observers receive them.
#include "playback/PlayManager.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayState.h"
#include "support/ProcessEvents.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <thread>

namespace {

// The posts of the manager under test, as its observers receive them; those of any other manager
// (one an earlier test left queued, say) are not counted.
class PlayManagerPosts : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("PALY_STATE"), this, [this](const QString&, const QVariantMap& info) {
                if (info.value(QStringLiteral("object")).value<void*>() != &manager)
                    return;
                const int state = info.value(QStringLiteral("CurState")).toInt();
                seen << state;
                if (state == PlayStateSongOver && chainOnSongOver)
                    manager.changeStateNotify(PlayStateSongChosen);
            });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

    // From a thread of the song's own, as the audio queue's listener announces.
    void announceFromAnotherThread(int state)
    {
        std::thread([&] { manager.changeStateNotify(state); }).join();
    }

    PlayManager manager{[] { return true; }};
    QList<int> seen;
    bool chainOnSongOver = false;
};

// A pause made on the main thread while the first sound's post is still queued there arrives after
// it: the observers (the remote control's status, the play bar) end with the pause the song is in.
TEST_F(PlayManagerPosts, AChangeOnTheMainThreadWaitsForTheOnesAlreadyOnTheirWay)
{
    PlayManager another{[] { return true; }};
    std::thread([&] { another.changeStateNotify(PlayStateStopped); }).join();
    announceFromAnotherThread(PlayStateFirstSound);
    manager.changeStateNotify(PlayStatePaused);
    EXPECT_EQ(seen, (QList<int>{PlayStateFirstSound, PlayStatePaused})) << "the pause overtook the first sound";
    QCoreApplication::processEvents(); // the first sound's own call finds nothing left to post
    EXPECT_EQ(seen, (QList<int>{PlayStateFirstSound, PlayStatePaused}));
    EXPECT_EQ(manager.curPlayState(), PlayStatePaused);

    // With nothing on its way, a change on the main thread reaches the observers at once, and so
    // does one an observer makes while it hears of another.
    seen.clear();
    chainOnSongOver = true;
    manager.changeStateNotify(PlayStateSongOver);
    EXPECT_EQ(seen, (QList<int>{PlayStateSongOver, PlayStateSongChosen}));

    seen.clear();
    announceFromAnotherThread(PlayStateSongOver);
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QList<int>{PlayStateSongOver, PlayStateSongChosen}));
    manager.changeStateNotify(PlayStatePlaying);
    EXPECT_EQ(seen.last(), PlayStatePlaying) << "a post that arrived is no longer counted as on its way";
}

// The engine changes a state under its lock and posts it once the lock is left, since the post may
// wait for the main thread, which takes that lock too. A pause the main thread makes in between
// (the lock being free) is posted after that change, and the change is posted once.
TEST_F(PlayManagerPosts, AChangeInLineUnderALockIsPostedBeforeTheMainThreadsNext)
{
    std::thread([&] { manager.changeStateInLine(PlayStateFirstSound); }).join();
    EXPECT_EQ(manager.curPlayState(), PlayStateFirstSound);
    manager.changeStateNotify(PlayStatePaused);
    EXPECT_EQ(seen, (QList<int>{PlayStateFirstSound, PlayStatePaused})) << "the pause overtook the first sound";

    std::thread([&] { manager.postChangesInLine(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QList<int>{PlayStateFirstSound, PlayStatePaused}));

    // Posted by the thread that made it when the main thread makes no change meanwhile.
    seen.clear();
    std::thread([&] {
        manager.changeStateInLine(PlayStatePlaying);
        manager.postChangesInLine();
    }).join();
    ASSERT_TRUE(processEventsUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QList<int>{PlayStatePlaying});
}

} // namespace
