#include "platform/AppBundle.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

// The lists' pieces that have no drawn stand-in ship as images: the new-list alert's name field
// and head tag, the grid's delete badge, cover grounds and frame.
TEST(ListArt, EveryPieceShipsAtItsPointSize)
{
    struct Case {
        const char* name;
        QSizeF points;
    };
    const Case cases[] = {
        {"alertForCreateTextFieldNomal.png", {336, 45}},     {"alertForCreateTextFieldClick.png", {336, 45}},
        {"alertHeadAddTagImageForTextFiledAlert.png", {90, 55}}, {"collectionDelect_nomal.png", {26, 28}},
        {"collectionDelect_Click.png", {26, 28}},             {"collectionLoadingscapeNomalImage.png", {150, 150}},
        {"collectionLoadingPonitClickImage.png", {150, 150}}, {"playListViewRadio-normal.png", {152, 154}},
    };
    ui::Image::setSearchPaths({platform::AppBundle::path() + QStringLiteral("/images")});
    for (const Case& c : cases) {
        const QImage image = ui::Image::named(QLatin1String(c.name));
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(ui::ImageView::pointSize(image), c.points) << c.name;
        // Drawn, not blank: some pixels are opaque.
        int opaque = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                opaque += qAlpha(image.pixel(x, y)) > 200;
        EXPECT_GT(opaque, 10) << c.name;
    }
    ui::Image::setSearchPaths({});
}
