#include "AppRun.h"

#include "screens/radio/RadioStationListViewController.h"
#include "screens/radio/RadioStationViewControllerHD.h"
#include "screens/shell/MubixHDNavigationController.h"
#include "screens/shell/TabPages.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>

namespace {

// An address where nothing listens: every request is refused at the door, and the region
// question with it, so the jobs' gates refuse too.
QString serviceThatAcceptsNothing()
{
    FakeService gone;
    return gone.baseUrl();
}

// The user walks every tab, the radio tab last, and quits: at once, while the radio page's lists
// are still being refused, or once the page has heard that its station list failed.
QString walkTheTabsAndQuit(const QString& home, bool waitForTheRadioFailure)
{
    AppRun run(home, serviceThatAcceptsNothing());
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    MubixHDRootViewController* root = run.root();
    for (int i : {1, 2, 3, 5, 0, 4}) {
        run.tap(run.tabCentre(i));
        if (root->currentStack()->rootController()->title() != TabPages::title(i))
            return QStringLiteral("tab %1 not switched: %2").arg(i).arg(root->currentStack()->rootController()->title());
    }
    auto radio = std::dynamic_pointer_cast<RadioStationViewControllerHD>(root->currentStack()->rootController());
    CHECK(radio, "the radio tab shows no radio page");
    if (waitForTheRadioFailure) {
        CHECK(processEventsUntil([&] { return !radio->contentController()->normalRadioOnLoad(); }),
              "the radio page never heard that its station list failed");
    }
    radio.reset();
    run.app.shutdown();
    return {};
}

QString quitAtOnce(const QString& home) { return walkTheTabsAndQuit(home, false); }
QString quitAfterTheFailure(const QString& home) { return walkTheTabsAndQuit(home, true); }

} // namespace

// Each run in a process of its own, ended as main() ends; a view touched off the main thread ends
// the run at once.
TEST(QuitWithoutAService, WalkingTheTabsAndQuittingWhileRequestsAreRefusedEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_NO_SERVICE_TEST_HOME");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        EXPECT_EXIT(runInChild(quitAtOnce, home.path()), ::testing::ExitedWithCode(0), "");
        EXPECT_EXIT(runInChild(quitAfterTheFailure, home.path()), ::testing::ExitedWithCode(0), "");
    }
}
