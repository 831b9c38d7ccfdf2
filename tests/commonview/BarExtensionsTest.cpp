/*
 * Checks the size, images, insets and colours of the bar buttons, bars, line views and
 * left-aligned alert that LLViewExtend and the related view classes produce. The fixture pins the
 * system version to 7.0, and TearDown clears that and g_isplaymv, because both are process-wide
 * and would leak into later tests. Buttons are compared through their properties, whereas the bars
 * are rendered and judged by single pixels on either side of the edge where the skin image should
 * end.
 */
#include "SkinSandbox.h"
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/BarButtonItem.h"
#include "commonview/LLLineView.h"
#include "commonview/LLViewExtend.h"
#include "commonview/NavigationBar.h"
#include "commonview/NavigationItem.h"
#include "commonview/Toolbar.h"
#include "platform/DeviceInfo.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <memory>

namespace {

class BarExtensions : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // At 7.0 the image insets apply; the tests that need them rely on this, and one test
        // lowers the version to see them vanish.
        useSystemVersion(QStringLiteral("7.0"));
    }
    void TearDown() override
    {
        platform::DeviceInfo::setCurrent(std::nullopt);
        g_isplaymv = false;
        UiFixture::TearDown();
    }
    static void useSystemVersion(const QString& version)
    {
        // Starts from the current device so that only the version changes and its other fields
        // keep their values.
        platform::DeviceInfo device = platform::DeviceInfo::current();
        device.systemVersion = version;
        platform::DeviceInfo::setCurrent(device);
    }
    // Gives null when the custom view is not a ui::Button, which is why the loop below asserts on
    // the result before using it.
    static ui::Button* buttonOf(const BarButtonItem& item) { return qobject_cast<ui::Button*>(item.customView()); }

    SkinSandbox skins;
};

TEST_F(BarExtensions, BarItemsByTypeHaveTheirSizesImagesAndInsets)
{
    // Types 8 and 2 show the title over a background image. The others show an icon and drop the
    // title, although the loop passes one to each. The -20 sits in the second inset for type 1 and
    // in the fourth for the other icon types.
    const struct {
        int type;
        QSizeF size;
        bool hasImage;
        QString title;
        ui::EdgeInsets insets;
    } cases[] = {
        {1, {50, 44}, true, {}, {0, -20, 0, 0}}, {5, {54, 44}, true, {}, {0, 0, 0, -20}},
        {6, {60, 44}, true, {}, {0, 0, 0, -20}}, {7, {60, 44}, true, {}, {0, 0, 0, -20}},
        {9, {60, 44}, true, {}, {0, 0, 0, -20}}, {8, {49, 30}, false, "多选?", {}},
        {2, {49, 30}, false, "多选?", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        int taps = 0;
        std::unique_ptr<BarButtonItem> item(
            LLViewExtend::BarButtonItemWithTitle(QStringLiteral("多选?"), c.type, [&taps] { ++taps; }));
        ui::Button* button = buttonOf(*item);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->frame().size(), c.size);
        EXPECT_EQ(!button->imageForState(ui::Control::Normal).isNull(), c.hasImage);
        EXPECT_EQ(!button->backgroundImageForState(ui::Control::Normal).isNull(), !c.hasImage);
        EXPECT_EQ(button->titleForState(ui::Control::Normal), c.title);
        EXPECT_EQ(button->imageEdgeInsets(), c.insets);
        EXPECT_EQ(button->titleLabel()->font().pixelSize(), 15);
        button->sendActionsForControlEvents(ui::Control::TouchUpInside);
        EXPECT_EQ(taps, 1);
    }

    // Below version 7 no insets.
    useSystemVersion(QStringLiteral("6.1"));
    // Type 1 has an inset at 7.0, so its absence here comes from the version alone. The version
    // must be set before the item is built.
    std::unique_ptr<BarButtonItem> old(LLViewExtend::BarButtonItemWithTitle({}, 1, {}));
    EXPECT_EQ(buttonOf(*old)->imageEdgeInsets(), ui::EdgeInsets{});
}

TEST_F(BarExtensions, ButtonsByTypeAndTheImageAndTypeItems)
{
    // Type 8 ignores the title passed in and shows its own, while type 3 below shows the one it is
    // given. The size also differs from the 49 by 30 that the bar item of type 8 has.
    std::unique_ptr<ui::Button> many(LLViewExtend::ButtonItemWithTitle(QStringLiteral("别的"), 8, {}));
    EXPECT_EQ(many->frame().size(), QSizeF(43, 31));
    EXPECT_EQ(many->titleForState(ui::Control::Normal), QStringLiteral("多选"));
    EXPECT_EQ(many->titleLabel()->shadowOffset(), QPointF(0.2, -1));
    std::unique_ptr<ui::Button> text(LLViewExtend::ButtonItemWithTitle(QStringLiteral("编辑"), 3, {}));
    EXPECT_EQ(text->frame().size(), QSizeF(50, 44));
    EXPECT_EQ(text->titleForState(ui::Control::Normal), QStringLiteral("编辑"));
    // QColor keeps alpha as an integer, so 0.5 does not read back exactly.
    EXPECT_NEAR(text->titleLabel()->shadowColor().alphaF(), 0.5, 0.01);
    std::unique_ptr<ui::Button> cache(LLViewExtend::ButtonItemWithTitle({}, 6, {}));
    EXPECT_EQ(cache->frame().size(), QSizeF(60, 44));
    EXPECT_FALSE(cache->imageForState(ui::Control::Normal).isNull());

    for (int type : {4, 0}) {
        std::unique_ptr<BarButtonItem> withImage(LLViewExtend::BarButtonItemWithImage(QImage(), type, {}));
        std::unique_ptr<BarButtonItem> withType(LLViewExtend::BarButtonItemWithtype(type, {}));
        for (ui::Button* b : {buttonOf(*withImage), buttonOf(*withType)}) {
            EXPECT_EQ(b->frame(), QRectF(0, 0, 50, 44));
            const bool images = !b->imageForState(0).isNull() || !b->backgroundImageForState(0).isNull();
            // Type 4 has neither an image nor a background, and type 0 has at least one. Since
            // withImage was given a null QImage, its picture cannot come from the caller.
            EXPECT_EQ(images, type != 4) << type;
        }
        // For the same type the two factories differ: the image one shifts its content by -20, the
        // type one sets no inset even at version 7.0.
        EXPECT_EQ(buttonOf(*withImage)->imageEdgeInsets(), (ui::EdgeInsets{0, -20, 0, 0}));
        EXPECT_EQ(buttonOf(*withType)->imageEdgeInsets(), ui::EdgeInsets{});
    }
}

TEST_F(BarExtensions, BarsDrawTheSkinImageOver320PointsOr480WhileAVideoPlays)
{
    // The bar is wider than both image widths, 320 and 480, so the end of the image always falls
    // inside it.
    auto* bar = new NavigationBar(QRectF(0, 0, 1024, 44));
    root()->addSubview(bar);
    auto* item = new NavigationItem(QStringLiteral("分享"));
    item->setLeftBarButtonItem(LLViewExtend::BarButtonItemWithTitle(QStringLiteral("返回"), 2, {}));
    bar->pushNavigationItem(item, false);
    // The bar puts the 49 by 30 button 5 from the left and centres it in its height: (44 - 30) / 2
    // = 7.
    EXPECT_EQ(item->leftBarButtonItem()->customView()->frame(), QRectF(5, 7, 49, 30));

    // The bar's colour where no skin image covers it; a pixel equal to it lies outside the image.
    const QColor platform(0xf8, 0xf8, 0xf8);
    QImage png = renderWidget(bar);
    EXPECT_NE(pixelAt(png, 300, 10), platform);
    EXPECT_EQ(pixelAt(png, 400, 10), platform) << "the image stops at 320 whatever the bar's width";
    EXPECT_EQ(NavigationBar::skinImageRect(), QRectF(0, 0, 320, 44));
    g_isplaymv = true;
    EXPECT_EQ(NavigationBar::skinImageRect(), QRectF(0, 0, 480, 44));
    // The flag is read when drawing, so rendering the same bar again shows the change: x = 400 is
    // now covered, as 480 is the new limit, and 500 still is not.
    png = renderWidget(bar);
    EXPECT_NE(pixelAt(png, 400, 10), platform);
    EXPECT_EQ(pixelAt(png, 500, 10), platform);

    // A toolbar's image covers the whole bar.
    Toolbar toolbar(QRectF(0, 0, 700, 44));
    const QImage tool = ui::Renderer::render(&toolbar);
    // x = 690 lies beyond both 320 and 480, so a visible pixel there shows that neither limit
    // applies to a toolbar.
    EXPECT_GT(qAlpha(tool.pixel(690, 20)), 0);
    EXPECT_GT(qAlpha(tool.pixel(2, 20)), 0);
}

TEST_F(BarExtensions, LineViewsAndTheLeftAlignedAlert)
{
    std::unique_ptr<LLLineView> white(LLLineView::whiteLineView());
    EXPECT_EQ(white->frame(), QRectF(0, 0, 320, 1));
    EXPECT_EQ(white->backgroundColor(), QColor::fromRgbF(0.6f, 0.6f, 0.6f, 0.2f));
    std::unique_ptr<LLLineView> gray(LLLineView::grayLineView(QRectF(10, 20, 100, 2)));
    EXPECT_EQ(gray->frame(), QRectF(10, 20, 100, 2));
    EXPECT_EQ(gray->backgroundColor(), QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.2f));

    const QString longMessage = QString(QStringLiteral("这是一条很长的提示信息，")).repeated(6);
    auto* alert = new ui::AlertView(QStringLiteral("提示"), longMessage, nullptr, QStringLiteral("确定"));
    ASSERT_TRUE(LLViewExtend::showWithLeftAligment(alert));
    int leftAligned = 0;
    // Walks the whole tree below the alert, since the label may sit at any depth. It is a
    // std::function because a lambda held in auto could not call itself by name. Comparing the
    // full message keeps the title and button labels out of the count.
    std::function<void(ui::View*)> walk = [&](ui::View* v) {
        for (ui::View* child : v->subviews()) {
            if (auto* label = qobject_cast<ui::Label*>(child);
                label && label->textAlignment() == Qt::AlignLeft && label->text() == longMessage)
                ++leftAligned;
            walk(child);
        }
    };
    walk(alert);
    EXPECT_EQ(leftAligned, 1);
    // Takes the alert down before the fixture does its own clean-up.
    alert->dismissWithClickedButtonIndex(0, false);
}

} // namespace
