#include "UiFixture.h"

#include "support/ProcessEvents.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class WindowTest : public UiFixture {};

// A view that counts its paints and keeps the number it last painted.
class Counter : public ui::View {
public:
    using ui::View::View;
    void show(int n)
    {
        shown = n;
        setNeedsDisplay();
    }
    int shown = 0;
    int painted = -1;
    int paints = 0;

protected:
    void draw(QPainter* painter, const QRectF& rect) override
    {
        painter->fillRect(rect, Qt::gray);
        painted = shown;
        ++paints;
    }
};

// A view changing on every turn of the loop is painted at most once a frame, however many
// changes came in between; the last change is painted, none is lost at the end.
TEST_F(WindowTest, ChangesFasterThanFramesArePaintedOnceAFrame)
{
    auto* view = new Counter(QRectF(10, 10, 100, 40));
    root()->addSubview(view);
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(processEventsUntil([&] { return view->paints > 0; })) << "the first paint";
    const int first = view->paints;
    elapsed.restart();
    int changes = 0;
    while (elapsed.elapsed() < 200) {
        view->show(++changes);
        QApplication::processEvents();
    }
    const qint64 spent = elapsed.elapsed();
    EXPECT_TRUE(processEventsUntil([&] { return view->painted == changes; })) << "painted " << view->painted;
    const int paints = view->paints - first;
    EXPECT_GT(changes, paints) << "more changes than paints";
    EXPECT_LE(paints, spent / ui::Window::kFrameMs + 2) << changes << " changes in " << spent << " ms";
}

TEST_F(WindowTest, OpensAtTheTabletSizeAndTurnsToPortraitWhenTallerThanWide)
{
    EXPECT_EQ(window->logicalSize(), QSizeF(1024, 768));
    EXPECT_EQ(root()->frame(), QRectF(0, 0, 1024, 768));
    auto* bar = new ui::View(QRectF(0, 718, 1024, 50));
    bar->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    root()->addSubview(bar);

    window->resize(600, 900);
    QApplication::processEvents();
    EXPECT_TRUE(window->isPortrait());
    EXPECT_EQ(window->logicalSize(), QSizeF(768, 1024));
    EXPECT_EQ(bar->frame(), QRectF(0, 974, 768, 50));
    EXPECT_EQ(window->renderImage().size(), QSize(768, 1024));

    window->resize(2048, 1536);
    QApplication::processEvents();
    EXPECT_FALSE(window->isPortrait());
    EXPECT_DOUBLE_EQ(window->scaleFactor(), 2.0);
    // Scaling changes the pixels, not the coordinates.
    EXPECT_EQ(window->mapToScene(QPoint(2046, 1534)).toPoint(), QPoint(1023, 767));
    EXPECT_EQ(bar->frame(), QRectF(0, 718, 1024, 50));
}

TEST_F(WindowTest, TheEmptyWindowRendersToAPng)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("window.png"));
    ASSERT_TRUE(window->savePng(path));
    const QImage image(path);
    EXPECT_EQ(image.size(), QSize(1024, 768));
    EXPECT_EQ(image.pixel(512, 384), qRgb(255, 255, 255));
    EXPECT_EQ(ui::Window::keyWindow(), window.get());
    // The overlay layer lets touches through to the root view.
    EXPECT_EQ(window->viewScene()->hitTest(QPointF(10, 10)), root());
}

} // namespace
