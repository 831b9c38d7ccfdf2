#include "ui/UiFixture.h"

#include "screens/shell/MubixHDNavigationController.h"
#include "screens/shell/MubixHDViewController.h"
#include "screens/shell/ScreenInfo.h"

#include <QStringList>

namespace {

// A page that writes down the hooks it hears, with its title, into a shared log.
class LoggingPage : public MubixHDViewController {
public:
    LoggingPage(const QString& title, QStringList* log, bool onlineList = false)
        : MubixHDViewController(title)
        , m_log(log)
        , m_onlineList(onlineList)
    {
    }
    void relayoutPortrait() override { note("P"); }
    void relayoutLanscape() override { note("L"); }
    void relayoutPortrait(bool animated) override { note(animated ? "P+" : "P-"); }
    void relayoutLanscape(bool animated) override { note(animated ? "L+" : "L-"); }
    void topViewWillAppear() override { note("appear"); }
    void topViewWillSwitch() override { note("switch"); }
    bool isOnlineListPage() const override { return m_onlineList; }

private:
    void note(const char* what) { m_log->append(title() + QLatin1Char(':') + QLatin1String(what)); }
    QStringList* m_log;
    bool m_onlineList;
};

class PageStack : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        stack = std::make_unique<MubixHDNavigationController>(std::make_shared<LoggingPage>("root", &log));
        root()->addSubview(stack->view());
    }
    void TearDown() override
    {
        stack.reset();
        UiFixture::TearDown();
    }
    std::shared_ptr<LoggingPage> page(const QString& title, bool onlineList = false)
    {
        return std::make_shared<LoggingPage>(title, &log, onlineList);
    }
    void settle() { clock->advance(300); }
    QRectF frameOf(const MubixHDNavigationController::Page& p) const { return p->view()->frame(); }

    QStringList log;
    std::unique_ptr<MubixHDNavigationController> stack;
};

} // namespace

// Landscape window: the stack stands right of the column, above the play bar.
TEST_F(PageStack, PushSlidesPagesInOverACoverAndPopBringsTheOneBelowBack)
{
    EXPECT_EQ(stack->view()->frame(), QRectF(75, 0, 949, 653));
    const auto a = page("a");
    stack->pushSubViewController(a);
    EXPECT_EQ(a->view()->presentedFrame().x(), 949); // starts beyond the right edge
    settle();
    EXPECT_EQ(frameOf(a), QRectF(120, 0, 829, 653));
    const auto b = page("b");
    stack->pushSubViewController(b);
    settle();
    EXPECT_EQ(frameOf(a).x(), 0);
    EXPECT_EQ(frameOf(b).x(), 120);
    // The cover lies directly below the top page, half dark.
    const auto& subviews = stack->view()->subviews();
    EXPECT_EQ(subviews.indexOf(stack->coverView()) + 1, subviews.indexOf(b->view()));
    EXPECT_FALSE(stack->coverView()->isHidden());
    EXPECT_TRUE(log.isEmpty()) << "a push tells no page";

    stack->popBackAnimated();
    settle();
    EXPECT_EQ(frameOf(a).x(), 120);
    EXPECT_EQ(stack->topViewController(), a.get());
    EXPECT_EQ(log, QStringList{"a:appear"});
    stack->popSubViewController(false);
    EXPECT_EQ(stack->topViewController(), nullptr);
    EXPECT_TRUE(stack->coverView()->isHidden());
    EXPECT_EQ(stack->coverView()->alpha(), 0.5);
    EXPECT_EQ(log.last(), "root:appear");
    stack->popSubViewController(true); // on an empty stack: nothing
}

TEST_F(PageStack, TapOnTheCoverPopsOnceAndHoldsTouchesUntilTheSlideEnds)
{
    stack->pushSubViewController(page("a"));
    stack->pushSubViewController(page("b"));
    settle();
    const QPointF onCover = stack->view()->convertPoint(QPointF(60, 300), nullptr);
    tap(onCover);
    EXPECT_FALSE(ScreenInfo::windowTouches());
    tap(onCover); // ignored while the pop runs
    settle();
    EXPECT_TRUE(ScreenInfo::windowTouches());
    ASSERT_NE(stack->topViewController(), nullptr);
    EXPECT_EQ(stack->topViewController()->title(), "a");
}

TEST_F(PageStack, RotationAndResetTellRootThenSubPagesBottomToTop)
{
    stack->pushSubViewController(page("a"));
    stack->pushSubViewController(page("b"));
    settle();
    log.clear();
    stack->relayoutViewsLanscape();
    EXPECT_EQ(log, (QStringList{"root:L", "root:L+", "a:L", "a:L+", "b:L", "b:L+"}));
    log.clear();
    stack->resetStackFrame();
    EXPECT_EQ(log, (QStringList{"root:L", "root:L-", "a:L", "a:L-", "b:L", "b:L-"}));
}

TEST_F(PageStack, SwitchTellsTheTopAndAnOnlineListBelowIt)
{
    stack->topViewWillSwitch();
    EXPECT_EQ(log, QStringList{"root:switch"});
    log.clear();
    stack->pushSubViewController(page("list", true));
    stack->pushSubViewController(page("top"));
    stack->topViewWillSwitch();
    EXPECT_EQ(log, (QStringList{"top:switch", "list:switch"}));
}
