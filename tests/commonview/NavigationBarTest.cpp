/*
 * Checks a custom navigation bar, its drawing and placing helpers, and the page controller that
 * shows a title in its navigation item. The bar turns a type number into a container view with a
 * button inside and hangs the container on its top item as the left or right custom view. A tap on
 * such a button goes to the bar's delegate through one method per side, with the button as
 * argument. Setting the skin or a side's type changes these views, so the tests fetch them from
 * the top item again afterwards.
 */
#include "SkinSandbox.h"
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/BarButtonItem.h"
#include "commonview/HDtipsViewController.h"
#include "commonview/LLTNavTitleLabel.h"
#include "commonview/MXNavigationBar.h"
#include "commonview/MXViewController.h"
#include "commonview/NavigationItem.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QPainter>
#include <memory>

namespace {

// Notes the side and the button's title in one string, so a comparison shows which method was
// called, for which button and in what order. A button without a title leaves just the side and a
// blank.
class BarHost : public MXNavigationBarDelegate {
public:
    void TouchUpLeft(ui::Button* b) override { taps.append(QStringLiteral("left ") + b->titleForState(0)); }
    void TouchUpRight(ui::Button* b) override { taps.append(QStringLiteral("right ") + b->titleForState(0)); }
    QStringList taps;
};

class CustomBar : public UiFixture {
protected:
    // Converts to window coordinates, which tap expects, so the tests need not know where the bar
    // puts its containers.
    QPointF centreOf(const ui::View* view) const { return view->convertRect(view->bounds(), nullptr).center(); }
    // Gives null for a null or empty container and for a first subview that is not a button, so
    // callers check the result before they use it.
    ui::Button* buttonIn(ui::View* container) const
    {
        return container && !container->subviews().isEmpty() ? qobject_cast<ui::Button*>(container->subviews()[0])
                                                             : nullptr;
    }
    SkinSandbox skins;
};

TEST_F(CustomBar, TypedButtonsHaveTheirSizesAndTitles)
{
    MXNavigationBar bar(QRectF(0, 0, 320, 44));
    // There are three outcomes: no container at all (0, 11, -1), a container of size 0 x 0 without
    // a button (2, 10), and a container with a button filling the remaining types.
    const struct {
        int type;
        bool view;
        QSizeF size;
        QString title;
        bool shadow;
    } cases[] = {
        {0, false, {}, {}, false},          {1, true, {50, 44}, {}, false},    {2, true, {0, 0}, {}, false},
        {3, true, {49, 30}, "取消", false}, {4, true, {49, 30}, "完成", true}, {5, true, {49, 30}, "全选", true},
        {6, true, {49, 30}, {}, true},      {7, true, {49, 30}, "反选", true}, {8, true, {49, 30}, "发送", true},
        {9, true, {49, 30}, "返回", true},  {10, true, {0, 0}, {}, false},     {11, false, {}, {}, false},
        {-1, false, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A type that yields no container must leave the recorded type alone. After type 10, for
        // example, both 11 and -1 still find lType at 10.
        const int before = bar.lType();
        // The container belongs to the caller, as it is not attached to the bar here; the pointer
        // frees it at the end of each round. With true as second argument the type is recorded for
        // the left side.
        std::unique_ptr<ui::View> container(bar.NarBarBtn(c.type, true));
        ASSERT_EQ(container != nullptr, c.view);
        EXPECT_EQ(bar.lType(), c.view ? c.type : before);
        if (!container)
            continue;
        EXPECT_EQ(container->frame(), QRectF(QPointF(0, 0), c.size));
        ui::Button* button = buttonIn(container.get());
        EXPECT_EQ(button != nullptr, !c.size.isEmpty());
        if (!button)
            continue;
        EXPECT_EQ(button->titleForState(ui::Control::Normal), c.title);
        EXPECT_EQ(button->titleLabel()->font().pixelSize(), 14);
        EXPECT_EQ(button->titleLabel()->shadowColor() == QColor(Qt::black), c.shadow);
    }
}

TEST_F(CustomBar, TheTitledBarShowsItsOwnTitleAndSendsTapsToTheDelegate)
{
    // The right type comes before the left one in the arguments: 8 ends up in rType and 1 in
    // lType.
    auto* bar = new MXNavigationBar(QRectF(0, 0, 320, 44), QStringLiteral("<b>歌单</b>"), 8, 1);
    root()->addSubview(bar);
    EXPECT_EQ(bar->item(), bar->topItem());
    EXPECT_EQ(bar->item()->title(), QString()) << "only the bar's own label shows the title";
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("<b>歌单</b>"));
    // The label is centred in the bar: 70 + 180 / 2 = 160, and its height of 41 leaves 1.5 above
    // and below within 44.
    EXPECT_EQ(bar->titleLabel()->frame(), QRectF(70, 1.5, 180, 41));
    EXPECT_EQ(bar->titleLabel()->textColor(), QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(bar->lType(), 1);
    EXPECT_EQ(bar->rType(), 8);
    ui::View* left = bar->topItem()->leftBarButtonItem()->customView();
    ui::View* right = bar->topItem()->rightBarButtonItem()->customView();
    EXPECT_EQ(left->superview(), bar);
    // The container ends 5 before the bar's right edge, 266 + 49 = 315 of 320, and (44 - 30) / 2 =
    // 7 centres it vertically.
    EXPECT_EQ(right->frame(), QRectF(266, 7, 49, 30));

    // Must do nothing, and must not be delivered later either: the list compared below holds just
    // the two taps made after the delegate was set.
    tap(centreOf(right)); // no delegate yet
    BarHost host;
    bar->setMxdelegate(&host);
    tap(centreOf(left));
    tap(centreOf(right));
    EXPECT_EQ(host.taps, (QStringList{QStringLiteral("left "), QStringLiteral("right 发送")}));
    renderWidget(bar);

    // The skin again: the right button becomes "取消".
    bar->setSkin();
    EXPECT_EQ(bar->rType(), 3);
    // Read from the item again, since the earlier pointer was taken before the skin changed the
    // right side. The title is the one that type 3 has in the table of typed buttons.
    ui::Button* cancel = buttonIn(bar->topItem()->rightBarButtonItem()->customView());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->titleForState(ui::Control::Normal), QStringLiteral("取消"));
    tap(centreOf(cancel));
    EXPECT_EQ(host.taps.last(), QStringLiteral("right 取消"));

    bar->setLeftType(0);
    // Here type 0 is recorded, unlike in NarBarBtn, which keeps the former type when it makes no
    // view. The bar button item itself stays and merely loses its custom view.
    EXPECT_EQ(bar->lType(), 0);
    EXPECT_EQ(bar->topItem()->leftBarButtonItem()->customView(), nullptr);
}

TEST_F(CustomBar, HelpersOfTheBar)
{
    // The result is a centre point, not an origin: 22 is the middle of a 44 high bar. On the
    // right, 290 plus half the width, 24.5, ends at 314.5, just short of 320.
    EXPECT_EQ(MXNavigationBar::BtnCGRectMack(true, QRectF(0, 0, 49, 30)), QPointF(29, 22));
    EXPECT_EQ(MXNavigationBar::BtnCGRectMack(false, QRectF(0, 0, 49, 30)), QPointF(290, 22));

    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    // With radius 10 the arc's centre is (10, 10). Pixel (0, 0) lies about 13 from it, outside the
    // arc, and is filled; pixel (6, 6) lies about 5 from it and stays white. Pixel (15, 15) is
    // beyond the 10 x 10 corner altogether.
    MXNavigationBar::drawLeftRoundedCornerAtPoint(&painter, QPointF(0, 0), 10, QTransform());
    painter.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "the corner is filled";
    EXPECT_EQ(image.pixelColor(6, 6), QColor(Qt::white)) << "inside the quarter circle stays";
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::white));
}

TEST_F(CustomBar, TitledPagesAreWhiteTitledAndPortraitOnly)
{
    MXViewController page(QStringLiteral("设置"));
    EXPECT_EQ(page.title(), QStringLiteral("设置"));
    EXPECT_EQ(page.view()->backgroundColor(), QColor(Qt::white));
    // The title view is an outer label that only gives the frame; the visible text sits in a
    // second label inside it, so text, font and alignment are read from the inner one.
    auto* titleView = qobject_cast<ui::Label*>(page.navigationItem()->titleView());
    ASSERT_NE(titleView, nullptr);
    EXPECT_EQ(titleView->frame(), QRectF(0, 7, 175, 30));
    ASSERT_EQ(titleView->subviews().size(), 1);
    auto* inner = qobject_cast<ui::Label*>(titleView->subviews()[0]);
    EXPECT_EQ(inner->text(), QStringLiteral("设置"));
    EXPECT_EQ(inner->font().pixelSize(), 18);
    EXPECT_EQ(inner->textAlignment(), Qt::AlignHCenter);

    page.SetMXTitle(QStringLiteral("关于"));
    EXPECT_EQ(page.title(), QStringLiteral("关于"));
    // A new title replaces the whole title view instead of changing its text, so pointers to the
    // former labels must not be used after this call.
    EXPECT_NE(page.navigationItem()->titleView(), titleView);

    for (int orientation : {1, 2, 3, 4})
        EXPECT_EQ(page.shouldAutorotateToInterfaceOrientation(orientation), orientation == 1);

    // The caller owns the page. It comes without title, title view or white ground, so its view is
    // fully transparent.
    std::unique_ptr<MXViewController> plain(MXViewController::initWithNothing());
    EXPECT_EQ(plain->title(), QString());
    EXPECT_EQ(plain->view()->backgroundColor().alpha(), 0);
    EXPECT_EQ(plain->navigationItem()->titleView(), nullptr);

    // The page is a view controller the tip overlay can cover.
    EXPECT_EQ(viewOfController(&page), page.view());
}

} // namespace
