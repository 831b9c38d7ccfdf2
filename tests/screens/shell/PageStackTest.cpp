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
    // Under a pushed page the stack moves left by the root's indent.
    int indentLengthLanscape() const override { return 40; }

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

// A page pushed while the one below slides out stays on top over its cover, and the page that
// slid out goes; the root is not told it is on top, so the library home's tap gate stays as the
// push left it.
TEST_F(PageStack, PushDuringASlideOutKeepsTheNewPageAndDropsTheOldOne)
{
    const auto a = page("a");
    stack->pushSubViewController(a);
    settle();
    stack->popBackAnimated();
    clock->advance(100); // a is half way out
    const auto b = page("b");
    stack->pushSubViewController(b);
    settle();

    ASSERT_EQ(stack->topViewController(), b.get());
    EXPECT_EQ(stack->subControllerArray().size(), 1u);
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), stack->view());
    EXPECT_EQ(frameOf(b).x(), 120);
    EXPECT_EQ(stack->view()->frame().x(), 35) << "the stack keeps its indent under a pushed page";
    const auto& subviews = stack->view()->subviews();
    EXPECT_EQ(subviews.indexOf(stack->coverView()) + 1, subviews.indexOf(b->view()));
    EXPECT_FALSE(stack->coverView()->isHidden());
    EXPECT_EQ(stack->coverView()->alpha(), 0.5);
    EXPECT_TRUE(log.isEmpty()) << "nobody came back on top";

    stack->popBackAnimated();
    settle();
    EXPECT_EQ(stack->topViewController(), nullptr);
    EXPECT_EQ(log, QStringList{"root:appear"});
}

// Two pops before the first slide ends (a back tap and a drag, two back taps) close one page.
TEST_F(PageStack, TwoPopsOfTheSamePageCloseItOnce)
{
    stack->pushSubViewController(page("a"));
    stack->pushSubViewController(page("b"));
    settle();
    stack->popBackAnimated();
    clock->advance(100);
    stack->popBackAnimated();
    settle();
    ASSERT_NE(stack->topViewController(), nullptr);
    EXPECT_EQ(stack->topViewController()->title(), "a");
    EXPECT_EQ(log, QStringList{"a:appear"});
    EXPECT_TRUE(ScreenInfo::windowTouches());
}

TEST_F(PageStack, TheStackViewGoesBackToTheStackArea)
{
    const QRectF area = stack->view()->frame();
    stack->view()->setFrame(QRectF(0, 0, 10, 10));
    stack->test();
    EXPECT_EQ(stack->view()->frame(), area);
}
