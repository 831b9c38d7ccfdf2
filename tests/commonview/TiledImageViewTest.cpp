#include "commonview/TiledImageView.h"
#include "ui/Renderer.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Every pixel different: red = x, green = y, so a rendered pixel tells which image pixel it is.
QImage coded(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 200));
    return image;
}

// Renders the view and checks every pixel against the image pixel the layout puts there.
void expectLayout(const TiledImageView& view, const std::function<QPoint(int x, int y)>& source, qreal scale = 1)
{
    const QImage out = ui::Renderer::render(&view, scale);
    const QImage image = view.image();
    int wrong = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QPoint from = source(x, y);
            if (out.pixel(x, y) != image.pixel(from) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " should come from " << from.x() << "," << from.y() << " got " << qRed(out.pixel(x, y)) << "," << qGreen(out.pixel(x, y));
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Where along one axis of the view (size long) a pixel comes from in the image: the lead cap,
// the repeated middle or the trail cap.
int along(int v, int lead, int trail, int size, int imageSize)
{
    if (v < lead)
        return v;
    if (v >= size - trail)
        return imageSize - (size - v);
    return lead + (v - lead) % (imageSize - lead - trail);
}

TEST(TiledImageView, WithoutInsetsTheImageRepeatsFromTheTopLeftAndIsCutAtTheEdges)
{
    TiledImageView view(QRectF(0, 0, 100, 70));
    view.setImage(coded(30, 30));
    expectLayout(view, [](int x, int y) { return QPoint(x % 30, y % 30); });
}

TEST(TiledImageView, ARightCapRepeatsDownTheRightEdgeAndTheMiddleFillsTheRest)
{
    TiledImageView view(QRectF(0, 0, 180, 30));
    view.setImage(coded(20, 10));
    view.setCapInsets(ui::EdgeInsets{0, 0, 0, 4});
    // 11 columns of the 16-wide middle end exactly at 176; the 4-wide cap fills 176 to 180.
    expectLayout(view, [](int x, int y) { return x < 176 ? QPoint(x % 16, y % 10) : QPoint(16 + x - 176, y % 10); });
}

TEST(TiledImageView, AllFourCapsFrameARepeatedMiddle)
{
    TiledImageView view(QRectF(0, 0, 50, 40));
    view.setImage(coded(20, 20));
    view.setCapInsets(ui::EdgeInsets{5, 6, 7, 8}); // middle part 6 x 8
    expectLayout(view, [](int x, int y) { return QPoint(along(x, 6, 8, 50, 20), along(y, 5, 7, 40, 20)); });
}

// Two pixels a point: the parts repeat at the image's size in points, every pixel kept.
TEST(TiledImageView, ADenseImageRepeatsAtItsSizeInPoints)
{
    TiledImageView view(QRectF(0, 0, 50, 40));
    QImage image = coded(20, 20);
    image.setDevicePixelRatio(2);
    view.setImage(image);
    view.setCapInsets(ui::EdgeInsets{2, 3, 2, 3}); // in points: a 4 x 6 middle of a 10 x 10 image
    expectLayout(
        view, [](int x, int y) { return QPoint(along(x, 6, 6, 100, 20), along(y, 4, 4, 80, 20)); }, 2);
}

TEST(TiledImageView, AViewSmallerThanItsCapsDrawsOnlyTheOverlappingCorners)
{
    TiledImageView view(QRectF(0, 0, 10, 10));
    view.setImage(coded(20, 20));
    view.setCapInsets(ui::EdgeInsets{8, 8, 8, 8});
    // Corners in the order top left, top right, bottom left, bottom right; later ones win.
    expectLayout(view, [](int x, int y) { return QPoint(x >= 2 ? x + 10 : x, y >= 2 ? y + 10 : y); });
}

TEST(TiledImageView, NothingIsDrawnWithoutAnImageOrWithAMiddleOfNoWidth)
{
    TiledImageView view(QRectF(0, 0, 40, 40));
    EXPECT_EQ(view.capInsets(), ui::EdgeInsets{});
    const QImage blank = ui::Renderer::render(&view);
    EXPECT_EQ(blank.pixel(20, 20), 0u);

    // Caps as wide as the image leave no middle to repeat; the side strips still show.
    view.setImage(coded(10, 10));
    view.setCapInsets(ui::EdgeInsets{0, 5, 0, 5});
    const QImage out = ui::Renderer::render(&view);
    EXPECT_EQ(out.pixel(20, 20), 0u);
    EXPECT_EQ(out.pixel(2, 23), view.image().pixel(2, 3));
    EXPECT_EQ(out.pixel(37, 23), view.image().pixel(7, 3));
}

// The edge strips repeat in whole parts up to the view's bounds: the last one runs on under the
// far corner, and shows where the corner's own pixels are clear.
TEST(TiledImageView, TheLastEdgePieceShowsUnderAClearCorner)
{
    const struct {
        QSizeF view;
        QSize image;
        QPoint clearCorner; // in the image
        QPoint seen;        // in the view, under that corner
        QPoint from;        // the image pixel of the edge strip there
    } cases[] = {
        {{5, 3}, {4, 3}, {3, 0}, {4, 0}, {2, 0}}, // the top strip under the top right corner
        {{3, 5}, {3, 4}, {0, 3}, {0, 4}, {0, 2}}, // the left strip under the bottom left corner
    };
    for (const auto& c : cases) {
        TiledImageView view(QRectF(QPointF(0, 0), c.view));
        QImage image = coded(c.image.width(), c.image.height());
        image.setPixel(c.clearCorner, 0);
        view.setImage(image);
        view.setCapInsets(ui::EdgeInsets{1, 1, 1, 1});
        const QImage out = ui::Renderer::render(&view);
        EXPECT_EQ(out.pixel(c.seen), image.pixel(c.from)) << c.seen.x() << "," << c.seen.y();
    }
}

} // namespace
