#include "support/LogCapture.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

template <typename Work> void onAnotherThread(Work work) { std::thread(std::move(work)).join(); }

// A view changed from another thread ends a test at once and names the call; the application, which
// has no such setting, logs the first one and goes on.
TEST(ViewThreadCheck, ViewCodeOffTheMainThreadAbortsInTestsAndIsLoggedOnceOtherwise)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ui::Label label(QRectF(0, 0, 100, 20));
    label.setText(QStringLiteral("on the main thread"));

    EXPECT_DEATH(onAnotherThread([&] { label.setText(QStringLiteral("off it")); }),
                 "view code off the main thread: .*Label::setText");
    EXPECT_DEATH(onAnotherThread([&] { label.removeFromSuperview(); }),
                 "view code off the main thread: .*View::removeFromSuperview");
    EXPECT_DEATH(onAnotherThread([] { ui::View view; }), "view code off the main thread: .*View::View");

    EXPECT_EXIT(
        {
            qunsetenv("MUBIX_VIEW_THREAD_CHECK");
            LogCapture log("mubix.ui");
            onAnotherThread([&] {
                label.setText(QStringLiteral("first"));
                label.setFrame(QRectF(0, 0, 50, 20));
            });
            std::_Exit(int(log.linesWith({QStringLiteral("view code off the main thread")}).size()));
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
