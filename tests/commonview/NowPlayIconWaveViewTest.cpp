#include "ui/UiFixture.h"

#include "commonview/NowPlayIconWaveView.h"
#include "platform/AppThreads.h"
#include "support/ProcessEvents.h"
#include "ui/Renderer.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

class WaveIcon : public UiFixture {
protected:
    void TearDown() override
    {
        // Workers still pausing on the clock see the animation stopped and end.
        delete icon;
        clock->advance(NowPlayIconWaveView::kCyclePauseMs);
        EXPECT_TRUE(processEventsUntil([this] { return clock->sleepingThreads() == 0; }));
        UiFixture::TearDown();
    }

    void make()
    {
        icon = new NowPlayIconWaveView(QRectF(10, 10, 50, 40));
        root()->addSubview(icon);
    }

    QList<QRectF> levels() const
    {
        QList<QRectF> frames;
        for (ui::View* bar : icon->cells())
            frames.append(bar->viewWithTag(1)->frame());
        return frames;
    }

    // Waits until the bars show new levels and the worker pauses for its next cycle.
    bool nextUpdate(const QList<QRectF>& before)
    {
        return processEventsUntil([&] { return levels() != before && clock->sleepingThreads() >= 1; });
    }

    QPointer<NowPlayIconWaveView> icon;
};

TEST_F(WaveIcon, FiveBarsFillTheWidthAndLevelsRiseFromTheBottom)
{
    make();
    ASSERT_EQ(icon->cells().size(), 5);
    const float barWidth = float(50 / 6.0);
    const float gap = float(barWidth / 4.0);
    for (int i = 0; i < 5; ++i) {
        ui::View* bar = icon->cells()[i];
        EXPECT_FLOAT_EQ(float(bar->frame().x()), i * (barWidth + gap));
        EXPECT_FLOAT_EQ(float(bar->width()), barWidth);
        EXPECT_EQ(bar->height(), 40);
        ui::View* level = bar->viewWithTag(1);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->height(), 0);
        EXPECT_TRUE(level->clipsToBounds());
        ui::View* colour = level->viewWithTag(2);
        ASSERT_TRUE(colour);
        EXPECT_EQ(colour->frame(), bar->bounds());
        EXPECT_EQ(colour->backgroundColor(), QColor::fromRgbF(117 / 255.f, 231 / 255.f, 1.f));
    }
    EXPECT_NEAR(icon->cells().last()->frame().right(), 50, 1e-4);

    const struct {
        float wave;
        qreal height;
    } cases[] = {{0, 8}, {1, 40}, {0.5f, 24}, {0.99f, 39.68}};
    for (const auto& c : cases) {
        icon->SetWave(c.wave, 2);
        const QRectF level = icon->cells()[2]->viewWithTag(1)->frame();
        EXPECT_NEAR(level.height(), c.height, 1e-4) << c.wave;
        EXPECT_NEAR(level.bottom(), 40, 1e-4) << c.wave;
    }
    const QList<QRectF> before = levels();
    icon->SetWave(1, -1);
    icon->SetWave(1, 5);
    EXPECT_EQ(levels(), before);
    EXPECT_FALSE(icon->isRandomWave());
}

TEST_F(WaveIcon, ShowingItAnimatesOneUpdatePerCycleAndHidingItStops)
{
    make();
    icon->setAlpha(1);
    EXPECT_TRUE(icon->isRandomWave());
    QList<QRectF> before = levels();
    ASSERT_TRUE(nextUpdate(before));
    for (const QRectF& level : levels()) {
        EXPECT_GE(level.height(), 8 - 1e-4);
        EXPECT_LE(level.height(), 39.68 + 1e-4);
        EXPECT_NEAR(level.bottom(), 40, 1e-4);
    }

    // Showing it again while it runs starts no second worker: one pauses, one update a cycle.
    icon->setAlpha(0.5);
    before = levels();
    for (int cycle = 0; cycle < 3; ++cycle) {
        EXPECT_EQ(clock->sleepingThreads(), 1);
        clock->advance(NowPlayIconWaveView::kCyclePauseMs);
        ASSERT_TRUE(nextUpdate(before));
        before = levels();
    }
    EXPECT_EQ(clock->sleepingThreads(), 1);

    // An alpha below 0.01 stops it at the top of the next cycle.
    icon->setAlpha(0.009);
    EXPECT_FALSE(icon->isRandomWave());
    clock->advance(NowPlayIconWaveView::kCyclePauseMs);
    ASSERT_TRUE(processEventsUntil([this] { return clock->sleepingThreads() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(levels(), before);

    icon->ui::View::setAlpha(1); // shown for the picture without starting it again
    icon->SetWave(0.5, 0);
    const QImage image = ui::Renderer::render(icon, 4.0);
    // Bar 0 at half its height: coloured below the level, clear above it.
    EXPECT_EQ(image.pixelColor(8, 4 * 40 - 2), QColor(117, 231, 255));
    EXPECT_EQ(image.pixelColor(8, 4 * 16 - 2).alpha(), 0);
}

TEST_F(WaveIcon, AnIconThatGoesWhileItsWorkerWaitsIsNeverTouchedAgain)
{
    make();
    icon->StartRandomWave();
    ASSERT_TRUE(nextUpdate(levels()));
    // The worker pauses; the icon goes; the next cycle finds it gone and ends.
    delete icon;
    clock->advance(NowPlayIconWaveView::kCyclePauseMs);
    EXPECT_TRUE(processEventsUntil([this] { return clock->sleepingThreads() == 0; }));

}

// The application's end joins a worker whose icon still waves: it ends at once, its sleep cut and
// its call to the main thread dropped, and the icon keeps the levels it had.
TEST_F(WaveIcon, TheApplicationsEndEndsTheWorkerOfAWavingIcon)
{
    make();
    icon->StartRandomWave();
    const QList<QRectF> before = levels();
    ASSERT_TRUE(nextUpdate(before));
    ASSERT_EQ(clock->sleepingThreads(), 1);
    platform::AppThreads::joinAll();
    EXPECT_EQ(clock->sleepingThreads(), 0) << "the worker outlived the end";
    EXPECT_TRUE(icon->isRandomWave());
}

} // namespace
