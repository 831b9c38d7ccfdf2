#include "UiFixture.h"

#include <QTemporaryDir>

namespace {

class WindowTest : public UiFixture {};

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
