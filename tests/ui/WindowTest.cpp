#include "UiFixture.h"

#include "support/ProcessEvents.h"
#include "ui/CoveredViews.h"

#include <QDeadlineTimer>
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
    // At least 200 ms of changes, and more changes than frames passed: a busy machine that turns
    // the loop slowly takes longer to get there, instead of painting every change it managed.
    const QDeadlineTimer patience(kPatientWaitMs);
    while ((elapsed.elapsed() < 200 || changes <= elapsed.elapsed() / ui::Window::kFrameMs + 2)
           && !patience.hasExpired()) {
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

// Minimised or hidden, the window is out of sight until it shows again; a window that is closed
// says nothing of it, since closing the window is the quit.
TEST_F(WindowTest, MinimisedOrHiddenIsOutOfSightClosedIsNot)
{
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QList<bool> said;
    QObject::connect(window.get(), &ui::Window::outOfSightChanged, [&](bool outOfSight) { said << outOfSight; });
    window->showMinimized();
    EXPECT_TRUE(window->isOutOfSight());
    window->showNormal();
    window->hide();
    window->show();
    window->close();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    EXPECT_EQ(said, (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(window->isOutOfSight());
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

// Views under an opaque cover are not painted when the area repaints, and keep their own hidden
// state: when the cover lifts the shown ones are painted again, the hidden ones (hidden before
// or while covered) stay hidden.
TEST_F(WindowTest, ViewsUnderACoverAreNotPaintedUntilItLifts)
{
    const QRectF area(0, 0, 200, 100);
    auto* under = new Counter(area);
    auto* hiddenBefore = new Counter(area);
    auto* hiddenWhileCovered = new Counter(area);
    auto* cover = new ui::View(root()->bounds());
    cover->setBackgroundColor(Qt::black);
    auto* over = new Counter(area);
    hiddenBefore->setHidden(true);
    for (ui::View* v : {static_cast<ui::View*>(under), static_cast<ui::View*>(hiddenBefore),
                        static_cast<ui::View*>(hiddenWhileCovered), cover, static_cast<ui::View*>(over)})
        root()->addSubview(v);
    ASSERT_TRUE(processEventsUntil([&] { return under->paints > 0 && over->paints > 0; }));
    const auto repaintArea = [&](int n) {
        over->show(n);
        return processEventsUntil([&] { return over->painted == n; });
    };

    ui::CoveredViews covered;
    covered.cover(cover);
    hiddenWhileCovered->setHidden(true);
    const int before = under->paints;
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(repaintArea(n));
    EXPECT_EQ(under->paints, before) << "painted under the cover";
    EXPECT_FALSE(under->isHidden());

    covered.lift();
    ASSERT_TRUE(repaintArea(4));
    EXPECT_GT(under->paints, before);
    for (ui::View* v : {hiddenBefore, hiddenWhileCovered}) {
        EXPECT_TRUE(v->isHidden());
        EXPECT_FALSE(v->isVisible());
    }
    EXPECT_EQ(hiddenBefore->paints, 0);
}

// A covered view put above the cover (a shared panel opened again) shows at once.
TEST_F(WindowTest, ACoveredViewPutAboveTheCoverShows)
{
    auto* panel = new Counter(QRectF(0, 0, 200, 100));
    auto* cover = new ui::View(root()->bounds());
    root()->addSubview(panel);
    root()->addSubview(cover);
    ui::CoveredViews covered;
    covered.cover(cover);
    ASSERT_FALSE(panel->isVisible());
    const int before = panel->paints;
    root()->addSubview(panel);
    EXPECT_TRUE(processEventsUntil([&] { return panel->paints > before; }));
}

} // namespace
