/*
 * Checks the views shown when online content can't be loaded. A factory chooses between a network
 * error view and a region view by the error text, and both share a base class with picture, error
 * label and hint. A touch on the network view is passed to the delegate, which may retry, while
 * the region view passes nothing on. The delegate is optional and can be exchanged while the view
 * is shown.
 */
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/NetErrorView.h"
#include "commonview/ipLimitView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <memory>

namespace {

// Counts the touches passed on, so that one lost or delivered twice shows up in the total.
class RetryScreen : public NetErrViewDelegate {
public:
    void didViewClick(const ui::Touch&) override { ++taps; }
    int taps = 0;
};

// A delegate that leaves the tap message out.
class SilentScreen : public NetErrViewDelegate {};

using ErrorViews = UiFixture;

TEST_F(ErrorViews, TheFactoryPicksTheRegionViewOnlyForTheExactRefusalText)
{
    // The second text differs from the first by a trailing blank, enough to lose the region view.
    // Texts other than the refusal are not shown to the user; the general message takes their
    // place.
    const struct {
        QString given;
        bool region;
        QString shown;
    } cases[] = {
        {QStringLiteral("境外IP受限"), true, QStringLiteral("境外IP受限")},
        {QStringLiteral("境外IP受限 "), false, QStringLiteral("内容获取失败")},
        {QString(), false, QStringLiteral("内容获取失败")},
        {QStringLiteral("timeout"), false, QStringLiteral("内容获取失败")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        std::unique_ptr<NetErroViewBase> view(NetErroViewBase::CreateTipView(QRectF(0, 0, 768, 600), c.given));
        EXPECT_EQ(dynamic_cast<ipLimitView*>(view.get()) != nullptr, c.region);
        EXPECT_EQ(dynamic_cast<NetErrorView*>(view.get()) != nullptr, !c.region);
        EXPECT_EQ(view->errLabel()->text(), c.shown);
    }
}

TEST_F(ErrorViews, BothKindsLayOutFromThePictureHeightAndStayCentredWhenResized)
{
    // The picture ends at 60 + 170 = 230. The network view puts its texts 20 and 50 below that, at
    // 250 and 280; the region view uses 10 and 30, giving 240 and 260.
    const struct {
        QString error;
        qreal errorY, hintY;
        QString hint;
    } cases[] = {
        {QStringLiteral("x"), 250, 280, QStringLiteral("建议您检查网络后\n点击屏幕尝试重新连接")},
        {QStringLiteral("境外IP受限"), 240, 260, QStringLiteral("很抱歉！在线音乐暂时\n仅为中国大陆用户提供服务")},
    };
    for (const auto& c : cases) {
        std::unique_ptr<NetErroViewBase> view(NetErroViewBase::CreateTipView(QRectF(0, 0, 768, 600), c.error));
        EXPECT_EQ(view->backgroundColor(), QColor(0xf8, 0xf4, 0xef));
        EXPECT_EQ(view->errpic()->frame(), QRectF(289, 60, 190, 170));
        EXPECT_EQ(view->errLabel()->frame(), QRectF(234, c.errorY, 300, 30));
        EXPECT_EQ(view->RefreshTips()->frame(), QRectF(234, c.hintY, 300, 60));
        EXPECT_EQ(view->RefreshTips()->text(), c.hint);
        EXPECT_EQ(view->RefreshTips()->numberOfLines(), 2);
        EXPECT_EQ(view->errLabel()->textColor(), QColor(0x6a, 0x6a, 0x6a));
        EXPECT_EQ(view->RefreshTips()->textColor(), QColor(0x89, 0x89, 0x89));
        // Picture, hint, error text: the error text lies on top.
        EXPECT_EQ(view->subviews(), (QList<ui::View*>{view->errpic(), view->RefreshTips(), view->errLabel()}));

        view->setFrame(0, 0, 1024, 600);
        // The extra width of 256 is split between both sides, which moves the common centre from
        // 384 to 512.
        EXPECT_EQ(view->errpic()->frame().center().x(), 512);
        EXPECT_EQ(view->errLabel()->frame().center().x(), 512);
        EXPECT_EQ(view->RefreshTips()->frame().center().x(), 512);
    }
}

TEST_F(ErrorViews, ATouchAnywhereOnTheNetworkViewAsksForARetryAndTheRegionViewCallsNobody)
{
    auto* netView = NetErroViewBase::CreateTipView(QRectF(0, 0, 768, 600), QStringLiteral("HTTP 500"));
    root()->addSubview(netView);
    tap(QPointF(20, 20)); // no delegate yet
    RetryScreen screen;
    netView->setDelegate(&screen);
    // The ground, the picture, the error text and the hint.
    for (const QPointF& p : {QPointF(20, 20), QPointF(384, 150), QPointF(384, 265), QPointF(384, 300)})
        tap(p);
    // One call per tap, so picture and labels let the touch through to the view. The tap made
    // before the delegate was set is not made up for.
    EXPECT_EQ(screen.taps, 4);
    SilentScreen silent;
    // This setter and setDelegate change the same delegate: the next tap goes to the silent
    // screen, whose inherited handler takes it, and the count of the first screen stays at 4.
    netView->setM_delegate(&silent);
    tap(QPointF(384, 150));
    EXPECT_EQ(netView->m_delegate(), &silent);
    renderWidget(netView);
    // Removed before the region view comes in, so the taps below can't be answered by the network
    // view.
    delete netView;

    auto* regionView = NetErroViewBase::CreateTipView(QRectF(0, 0, 768, 600), QStringLiteral("境外IP受限"));
    root()->addSubview(regionView);
    regionView->setDelegate(&screen);
    for (const QPointF& p : {QPointF(20, 20), QPointF(384, 150)})
        tap(p);
    // Still 4, although this delegate does count touches: the region view has nothing to retry and
    // does not call it.
    EXPECT_EQ(screen.taps, 4);
    const QImage image = renderWidget(regionView);
    EXPECT_EQ(pixelAt(image, 5, 5), QColor(0xf8, 0xf4, 0xef));
}

} // namespace
