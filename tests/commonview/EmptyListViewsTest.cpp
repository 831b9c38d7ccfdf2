/*
 * Checks the placeholder shown for an empty song list and the header bar above a collection list.
 * The placeholder is built from a style number that decides the picture box, the ground colour and
 * whether there is an add button; a tap on that button travels from the root view through the
 * button to the host set as delegate. The header bar places its two labels from its width and has
 * to be resized through its own frame setter for them to follow.
 */
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {

// Counts the requests, so a test can tell a tap that reached the button from one that landed
// elsewhere.
class AddMusicHost : public HDLocalPlayListNoMusicViewDelegate {
public:
    void doAddMusics() override { ++calls; }
    int calls = 0;
};

using EmptyListPlaceholder = UiFixture;

TEST_F(EmptyListPlaceholder, EachStyleCentresItsPictureBoxAndOnlyStyleOneHasTheButtonAndGround)
{
    // The boxes are 400 wide and centred in the 800 wide view, (800 - 400) / 2 = 200; the styles
    // differ in top edge and height. Styles 5 and -1 are outside the known range and must give an
    // empty box without a picture instead of failing.
    const struct {
        int style;
        QRectF box;
        int pictureMask;
    } cases[] = {
        {0, {200, 160, 400, 326}, 0},
        {1,
         {200, 160, 400, 244},
         ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin | ui::View::FlexibleBottomMargin},
        {2, {200, 110, 400, 326}, 0},
        {3, {200, 140, 400, 326}, 0},
        {4,
         {200, 119, 400, 326},
         ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin | ui::View::FlexibleBottomMargin},
        {5, {}, 0},
        {-1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        HDLocalPlayListNoMusicView view(QRectF(0, 0, 800, 600), c.style);
        // The view's own mask does not depend on the style, so it is expected for the unknown
        // styles too.
        EXPECT_EQ(view.autoresizingMask(),
                  ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth | ui::View::FlexibleRightMargin
                      | ui::View::FlexibleHeight | ui::View::FlexibleBottomMargin);
        EXPECT_EQ(view.pictureView()->frame(), c.box);
        EXPECT_EQ(view.pictureView()->autoresizingMask(), c.pictureMask);
        EXPECT_EQ(view.pictureView()->image().isNull(), c.box.isEmpty());
        // Drawn for the screen it shows on: one to one, with no larger copy kept beside it.
        if (!c.box.isEmpty()) {
            // The image is measured in device pixels: at a ratio of 2 a box of 400 x 326 needs an
            // image of 800 x 652.
            EXPECT_EQ(view.pictureView()->image().size(), (c.box.size() * qGuiApp->devicePixelRatio()).toSize());
        }
        // The button is null for the other styles, so callers must test it before use.
        EXPECT_EQ(view.addMusicBtn() != nullptr, c.style == 1);
        EXPECT_EQ(view.backgroundColor(), c.style == 1 ? QColor(0xf8, 0xf6, 0xef) : QColor(Qt::transparent));
    }
}

TEST_F(EmptyListPlaceholder, TheAddButtonAsksTheHostAndStaysAtTheTopCentreWhenResized)
{
    auto* view = new HDLocalPlayListNoMusicView(QRectF(0, 0, 800, 600), 1);
    root()->addSubview(view);
    ui::Button* button = view->addMusicBtn();
    ASSERT_NE(button, nullptr);
    // The button starts 30 below the picture box, which ends at 160 + 244 = 404. Its centre is x
    // 335 + 75 = 410, y 434 + 20 = 454, so the taps at (400, 454) fall well inside it.
    EXPECT_EQ(button->frame(), QRectF(335, 434, 150, 40));
    EXPECT_FALSE(button->imageForState(ui::Control::Highlighted).isNull());

    tap(QPointF(400, 454)); // no host yet: nothing to call, nothing breaks
    AddMusicHost host;
    view->setDelegate(&host);
    tap(QPointF(400, 454));
    EXPECT_EQ(host.calls, 1);
    tap(QPointF(400, 300)); // the picture is not a button
    EXPECT_EQ(host.calls, 1);

    const QImage png = renderWidget(view);
    // The first point lies clear of picture and button and shows the ground; the second lies
    // within the button's frame, 6 below its top edge.
    EXPECT_EQ(pixelAt(png, 10, 10), QColor(0xf8, 0xf6, 0xef));
    EXPECT_NE(pixelAt(png, 400, 440), QColor(0xf8, 0xf6, 0xef)) << "the button is drawn";

    view->setFrame(0, 0, 1000, 700);
    // The side margins share the growth, so the button stays near the top centre.
    EXPECT_NEAR(button->frame().center().x(), 510, 5);
    // The bottom margin takes the extra 100 of height, so the y stays. The picture's side margins
    // split the extra 200 of width, moving its x from 200 to 300 at an unchanged size.
    EXPECT_EQ(button->frame().y(), 434);
    EXPECT_EQ(view->pictureView()->frame(), QRectF(300, 160, 400, 244));
}

TEST_F(EmptyListPlaceholder, ACloudListPlaceholderHasAHostButNoButtonToCallIt)
{
    auto* view = new HDLocalPlayListNoMusicView(QRectF(0, 0, 800, 600), 4);
    root()->addSubview(view);
    AddMusicHost host;
    view->setDelegate(&host);
    // The first point is where style 1 has its button, the second lies inside this style's picture
    // box. Neither may reach the host, although one is set.
    for (const QPointF& p : {QPointF(400, 454), QPointF(400, 280)})
        tap(p);
    EXPECT_EQ(host.calls, 0);
    renderWidget(view);
}

using ListHeaderBar = UiFixture;

TEST_F(ListHeaderBar, TitleAndSizeTextFollowTheBarsWidth)
{
    auto* bar = new CollectionListHeadView(QRectF(0, 0, 768, 62));
    root()->addSubview(bar);
    ui::Label* title = bar->collectionTitelLable();
    ui::Label* size = bar->sizeLabel();
    EXPECT_EQ(title->frame(), QRectF(24, 10, 768, 45));
    EXPECT_EQ(title->textColor(), QColor(0x0e, 0xa9, 0xe4));
    EXPECT_EQ(title->font().pixelSize(), 25);
    // The size text ends 20 before the bar's right edge: 80 + 668 = 748 for a bar of 768. Its
    // width is therefore the bar's width less 100, which gives 924 for 1024 below.
    EXPECT_EQ(size->frame(), QRectF(80, 20, 668, 30));
    EXPECT_EQ(size->textAlignment(), Qt::AlignRight);
    EXPECT_TRUE(size->text().isEmpty());

    bar->setCollectionListHeadViewFrame(QRectF(0, 0, 1024, 62));
    // The setter puts the title at y 15, where the constructor had it at 10; the size text keeps
    // its y of 20.
    EXPECT_EQ(title->frame(), QRectF(24, 15, 1024, 45));
    EXPECT_EQ(size->frame(), QRectF(80, 20, 924, 30)) << "the size text's right end moves with the bar";

    // Texts from the service are shown as they are, never as markup.
    title->setText(QStringLiteral("<b>我的收藏</b>"));
    size->setText(QStringLiteral("云存储空间：%1首/%2首").arg(12).arg(500));
    const QImage png = renderWidget(bar);
    // The bar is rendered at twice its size: 1024 x 62 points become 2048 x 124 pixels.
    EXPECT_EQ(png.size(), QSize(2048, 124));
    EXPECT_EQ(title->text(), QStringLiteral("<b>我的收藏</b>"));
}

} // namespace
