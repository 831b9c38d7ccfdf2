/*
 * Exercises a message bubble with an optional spinner, and the see-through sheet that lays such a
 * bubble over a page. The bubble tests set text and type, then compare the frames of box, label
 * and spinner with sums worked out from the measured text width. The overlay tests show the sheet
 * on views and objects, tap through the fixture and follow the sheet's superview. Positions rest
 * on a root view of 1024 x 768.
 */
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/ActivityIndicatorView.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDtipsViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QFontMetricsF>
#include <QPointer>
#include <memory>

namespace {

// A page whose view the overlay may cover.
class Page : public QObject {
    Q_OBJECT
    Q_PROPERTY(ui::View* view READ view)
public:
    explicit Page(ui::View* view)
        : m_view(view)
    {
    }
    ui::View* view() const { return m_view; }

private:
    // Borrowed: the page never deletes it, so the view must stay alive for as long as the page is
    // asked for it.
    ui::View* m_view;
};

// Measures with the label's own font, so the expected widths hold whichever font the machine
// supplies.
qreal advance(const HDTipsView& tip, const QString& text)
{
    return QFontMetricsF(tip.contentLayer()->font()).horizontalAdvance(text);
}

using TipBubble = UiFixture;

TEST_F(TipBubble, SizesItselfAroundItsTextAndKeepsItsCentre)
{
    HDTipsView tip(QRectF(284, 369, 200, 30)); // centre (384, 384)
    EXPECT_EQ(tip.tipType(), HDTipsView::Normal);
    EXPECT_FALSE(tip.indicator()->isAnimating());
    EXPECT_TRUE(tip.indicator()->isHidden());

    tip.setTipContent(QString(), HDTipsView::Normal);
    // Without text only the margins count: 10 + 10 across, and 10 + 30 + 10 down around the
    // label's line.
    EXPECT_EQ(tip.frame().size(), QSizeF(20, 50));
    EXPECT_EQ(tip.center(), QPointF(384, 384));
    tip.setTipContent(QString(), HDTipsView::Indicator);
    // The spinner makes the box 40 wider, 20 + 40 = 60, even when there is no text.
    EXPECT_EQ(tip.frame().size(), QSizeF(60, 50));
    EXPECT_TRUE(tip.indicator()->isAnimating());
    EXPECT_FALSE(tip.indicator()->isHidden());

    const QString loading = QStringLiteral("加载中...");
    const qreal t = advance(tip, loading);
    tip.setTipContent(loading, HDTipsView::Indicator);
    // The label starts where the spinner ends, at 10 + 30 = 40, and 20 are left to its right,
    // which makes the box t + 60 wide.
    EXPECT_EQ(tip.contentLayer()->frame(), QRectF(40, 10, t, 30));
    EXPECT_EQ(tip.indicator()->frame(), QRectF(10, 10, 30, 30));
    EXPECT_DOUBLE_EQ(tip.frame().width(), t + 60);
    EXPECT_EQ(tip.center(), QPointF(384, 384));

    // Back to text only: the spinner stops and hides, the box shrinks by 40 about its centre.
    tip.setTipContent(loading, HDTipsView::Normal);
    EXPECT_FALSE(tip.indicator()->isAnimating());
    EXPECT_TRUE(tip.indicator()->isHidden());
    EXPECT_EQ(tip.contentLayer()->frame(), QRectF(10, 10, t, 30));
    EXPECT_DOUBLE_EQ(tip.frame().width(), t + 20);
    EXPECT_EQ(tip.center(), QPointF(384, 384));

    // One line whatever the length; the box has no maximum width.
    const QString longText = QString(QStringLiteral("已切换到随机播放模式")).repeated(8);
    tip.setTipContent(longText, HDTipsView::Normal);
    EXPECT_EQ(tip.contentLayer()->numberOfLines(), 1);
    EXPECT_GT(tip.frame().width(), 1024);
    EXPECT_EQ(tip.frame().height(), 50);
}

TEST_F(TipBubble, TextAloneKeepsTheLabelWidthUntilTheTypeIsSet)
{
    HDTipsView tip(QRectF(0, 0, 100, 50));
    tip.setTipContent(QStringLiteral("短"), HDTipsView::Normal);
    const qreal shortWidth = tip.contentLayer()->width();
    // This overload changes the words but not the layout, so the label keeps the width of the
    // shorter text.
    tip.setTipContent(QStringLiteral("长长长长长长"));
    EXPECT_EQ(tip.contentLayer()->width(), shortWidth);
    EXPECT_EQ(tip.tipContent(), QStringLiteral("长长长长长长"));
    // The type is Normal already, yet setting it must still lay the bubble out again; a setter
    // that returned early on an equal value would leave the label too narrow.
    tip.setTipType(HDTipsView::Normal);
    EXPECT_GT(tip.contentLayer()->width(), shortWidth);
}

TEST_F(TipBubble, TheSpinnerTurnsWithTheClockAndRendersOverTheTranslucentBox)
{
    auto* tip = new HDTipsView(QRectF(412, 359, 200, 50));
    root()->addSubview(tip);
    tip->setTipContent(QStringLiteral("加载中..."), HDTipsView::Indicator);
    const int before = tip->indicator()->phase();
    clock->advance(250);
    EXPECT_NE(tip->indicator()->phase(), before);

    root()->setBackgroundColor(Qt::white);
    const QImage image = renderWidget(root());
    // The box darkens the white behind it to 60 %.
    const QPointF corner = tip->frame().topLeft() + QPointF(tip->width() - 4, 25);
    // 60 % of 255 is 153. The sample lies 4 inside the right edge at half the height of 50, beyond
    // the label, which ends 20 before that edge, so no glyph colours it.
    EXPECT_NEAR(pixelAt(image, corner.x(), corner.y()).red(), 153, 2);
    EXPECT_EQ(pixelAt(image, 5, 5), QColor(Qt::white));
}

class TipOverlay : public UiFixture {
protected:
    QPointF centreOf(const ui::View* view) const { return view->convertRect(view->bounds(), nullptr).center(); }
};

TEST_F(TipOverlay, CoversTheRootScreenAndSwallowsTouchesUntilRemoved)
{
    int taps = 0;
    auto* button = new ui::Button(QRectF(10, 10, 100, 40));
    button->addTarget(ui::Control::TouchUpInside, [&taps] { ++taps; });
    root()->addSubview(button);

    auto overlay = std::make_unique<HDtipsViewController>();
    ui::View* sheet = overlay->view();
    EXPECT_EQ(sheet->frame(), root()->bounds());
    EXPECT_EQ(sheet->backgroundColor().alpha(), 0);
    EXPECT_EQ(overlay->_tipLayer()->center(), QPointF(512, 384));
    overlay->setTipIndicatorTypeAndContent(QStringLiteral("正在添加到下载列表..."));
    // A new text resizes the bubble about its centre, so it stays at half of 1024 x 768.
    EXPECT_EQ(overlay->_tipLayer()->center(), QPointF(512, 384));

    overlay->showTipView(root());
    EXPECT_EQ(root()->subviews().last(), sheet);
    // The middle of the button: 10 + 100 / 2 across and 10 + 40 / 2 down.
    tap(QPointF(60, 30));
    EXPECT_EQ(taps, 0) << "the sheet takes the touch";
    renderWidget(root());

    overlay->removeTipView();
    EXPECT_EQ(sheet->superview(), nullptr);
    overlay->removeTipView(); // not shown: nothing happens
    // The same tap now counts, which shows that the sheet stopped the first one and not a
    // misplaced point.
    tap(QPointF(60, 30));
    EXPECT_EQ(taps, 1);
}

TEST_F(TipOverlay, ShowsOnViewsAndViewControllersOnlyAndMovesBetweenThem)
{
    auto* pageView = new ui::View(root()->bounds());
    root()->addSubview(pageView);
    Page page(pageView);
    HDtipsViewController overlay;
    QObject stranger;
    // An object that has no view is refused just like null: the sheet stays without a superview.
    overlay.showTipView(&stranger);
    overlay.showTipView(nullptr);
    EXPECT_EQ(overlay.view()->superview(), nullptr);
    overlay.showTipView(&page);
    EXPECT_EQ(overlay.view()->superview(), pageView);
    // Showing a sheet that is already shown moves it; no removeTipView is needed in between.
    overlay.showTipView(root());
    EXPECT_EQ(overlay.view()->superview(), root());
    EXPECT_FALSE(pageView->subviews().contains(overlay.view()));
}

TEST_F(TipOverlay, ALeftInsetKeepsTheTipInTheSameRelativePlace)
{
    HDtipsViewController overlay;
    overlay.setTipNormalTypeAndContent(QStringLiteral("已下载全部歌曲！"));
    const QPointF relative(overlay._tipLayer()->center().x() / 1024, overlay._tipLayer()->center().y() / 768);
    overlay.setTipViewControllerFrame(80);
    // The inset comes off the width as well: 1024 - 80 = 944.
    EXPECT_EQ(overlay.view()->frame(), QRectF(80, 0, 944, 673));
    // A tip at 512 of 1024 belongs near 472 of 944; the tolerance of 0.01 allows about 9 points
    // across and 7 down.
    EXPECT_NEAR(overlay._tipLayer()->center().x() / 944, relative.x(), 0.01);
    EXPECT_NEAR(overlay._tipLayer()->center().y() / 673, relative.y(), 0.01);
}

TEST_F(TipOverlay, DeletingAShownOverlayLeavesItsSheetOnScreen)
{
    auto overlay = std::make_unique<HDtipsViewController>(QRectF(0, 0, 300, 200));
    // QPointer turns null when its object is deleted, so the sheet's fate can be checked after its
    // controller has gone.
    const QPointer<ui::View> sheet = overlay->view();
    overlay->showTipView(root());
    overlay.reset();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(sheet->superview(), root());

    auto unshown = std::make_unique<HDtipsViewController>(QRectF(0, 0, 300, 200));
    const QPointer<ui::View> loose = unshown->view();
    unshown.reset();
    EXPECT_TRUE(loose.isNull()) << "a sheet never shown goes with its overlay";
}

} // namespace

#include "TipViewTest.moc"
