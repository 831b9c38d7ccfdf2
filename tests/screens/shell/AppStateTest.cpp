#include "AppRun.h"

#include "account/LoginFlags.h"
#include "platform/AudioSession.h"
#include "platform/ManualReachability.h"
#include "playback/PlayQueueMgr.h"
#include "screens/shell/CrashHandler.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/StatisticAppState.h"
#include "statistic/StatisticMgr.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// What the desktop has for the background is the window out of sight, minimised or hidden: the
// delegate's steps and the statistics' follow it there. Losing activation, at every click into
// another window, is no background: nothing is stored or sent for it.
enum class OutOfSight { Minimised, Hidden };

QString windowGoesOutOfSight(const QString& home, OutOfSight how)
{
    const auto reach = std::make_shared<platform::ManualReachability>();
    reach->setWifi();
    platform::Reachability::setInstance(reach);
    std::atomic<int> playReports = 0;
    AppRun run(home, QString(), [&](const httplib::Request& request, httplib::Response&) {
        if (request.path == "/statistic/key/playtoday")
            ++playReports;
    });
    CHECK(processEventsUntil([&] {
              run.clock->advance(1000); // the network's polls
              return ServiceEnvironment::instance()->isNetConnected()
                  && !CdnProtocol::cndprotocol()->getValueForKey(QStringLiteral("playtoday")).isEmpty();
          }),
          "network or configuration not up");
    // The interface list no run asks for, as a service would answer it: the reports go out.
    StatisticMgr::statisticMgr()->tokenStatiInterface("<counter><a>1</a></counter>");
    const auto play = PlayStatisticMgr::shareInstance();
    play->setPlaySongCount(2);
    // A queue made just now: its keeper waits for the clock, which stands, so only the
    // background stores it.
    PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal)->addSongs(localSongs(home));

    // Another application took the audio session meanwhile: becoming active and going to the
    // background each claim it back for playback.
    const auto session = platform::AudioSession::sharedInstance();
    const auto loseSession = [&] {
        session->setActive(false);
        session->setCategory(QStringLiteral("AVAudioSessionCategoryRecord"));
    };
    const auto sessionClaimed = [&] {
        return session->isActive() && session->category() == QStringLiteral("AVAudioSessionCategoryPlayback");
    };
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    CHECK(!run.app.bToBackground() && !StatisticAppState::inBackground(), "losing activation went to the background");
    CHECK(!ConfigProtocol::getUserPlayListAndSong().isValid(), "losing activation stored the queue");
    loseSession();
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    CHECK(sessionClaimed(), "becoming active left the audio session to the other application");

    // Logged in since the start, with the cloud lists' covers of an earlier run stored and none
    // looked up yet: the stored map stays.
    const QVariantMap keptCovers{{QStringLiteral("Favourites"), QStringList{QStringLiteral("cover.png"), QStringLiteral("A - B")}}};
    ConfigProtocol::setNetCollectionImageDict(keptCovers);
    isLoginSucceed = true;
    ui::Window* window = run.app.window();
    loseSession();
    how == OutOfSight::Minimised ? window->showMinimized() : window->hide();
    CHECK(sessionClaimed(), "going to the background left the audio session to the other application");
    isLoginSucceed = false;
    CHECK(ConfigProtocol::getNetCollectionImageDict() == keptCovers, "a cover map without records was stored over the kept one");
    CHECK(run.app.bToBackground(), "the delegate stayed in the foreground");
    CHECK(StatisticAppState::inBackground(), "the statistics think the application is in front");
    CHECK(ConfigProtocol::getUserPlayListAndSong().toList().value(0).toList().size() == 3, "the queue was not stored");
    CHECK(processEventsUntil([&] { return playReports == 1; }), "the play counts were not reported");
    CHECK(play->playSongCount() == 0, "the reported counts were not zeroed");

    how == OutOfSight::Minimised ? window->showNormal() : window->show();
    CHECK(!run.app.bToBackground() && !StatisticAppState::inBackground(), "not back in the foreground");
    run.app.shutdown();
    CHECK(playReports == 1, "the play counts went out more than once");
    return {};
}

QString windowMinimised(const QString& home) { return windowGoesOutOfSight(home, OutOfSight::Minimised); }
QString windowHidden(const QString& home) { return windowGoesOutOfSight(home, OutOfSight::Hidden); }

// A start after a run of this version that did not end cleanly, whose first phase takes 1.5 s:
// the statistics report both (the crash, and the time in the user action log's start record).
QString startAfterAFailedRun(const QString& home)
{
    platform::AppHome::setOverride(home);
    ConfigProtocol::setAppVersion(QString::number(CrashHandler::kVersionCode));
    ConfigProtocol::setUsingSucess(false);
    // The root screen is built between the start of the first phase and its end.
    const auto center = platform::NotificationCenter::defaultCenter();
    const int owner = 0;
    center->addObserver(QStringLiteral("main_ui_displayed"), &owner, [](const QString&, const QVariantMap&) {
        std::static_pointer_cast<platform::ManualClock>(platform::Clock::shared())->advance(1500);
    });
    AppRun run(home);
    center->removeObserver(&owner);
    CHECK(qAbs(StatisticAppState::startUsedTime() - 1.5) < 1e-9, "the statistics do not know how long start-up took");
    CHECK(!StatisticAppState::usingFail(), "a failed run known before the second phase");
    // The second phase sets the audio session up for playback and activates it again.
    const auto session = platform::AudioSession::sharedInstance();
    session->setActive(false);
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    CHECK(processEventsUntil([&] { return run.app.secondPhaseDone(); }), "no second phase");
    CHECK(session->isActive(), "the second phase left the audio session inactive");
    CHECK(StatisticAppState::usingFail(), "the statistics do not know the last run failed");
    // The statistics clear it once reported; the delegate reads the same flag.
    StatisticAppState::setUsingFail(false);
    CHECK(!run.app.bUsingFail(), "the delegate still holds the reported failure");
    run.app.shutdown();
    return {};
}

} // namespace

// Each run in a process of its own, as main() runs it.
TEST(AppState, TheWindowOutOfSightStoresTheQueueAndSendsThePlayCountsLosingActivationDoesNot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* homeVariable;
        QString (*body)(const QString&);
    };
    for (const Case& c : {Case{"MUBIX_MINIMISED_TEST_HOME", windowMinimised}, Case{"MUBIX_HIDDEN_TEST_HOME", windowHidden}}) {
        SCOPED_TRACE(c.homeVariable);
        const ChildHome home(c.homeVariable);
        EXPECT_EXIT(runInChild(c.body, home.path()), ::testing::ExitedWithCode(0), "");
    }
}

TEST(AppState, TheStatisticsKnowAFailedLastRunAndHowLongTheStartTook)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_FAILED_RUN_TEST_HOME");
    EXPECT_EXIT(runInChild(startAfterAFailedRun, home.path()), ::testing::ExitedWithCode(0), "");
}
