#include "commonview/NowPlayIconWaveView.h"

#include "commonview/UIViewez.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"

#include <QRandomGenerator>

#include <atomic>
#include <mutex>

// What the worker and the icon share. The icon may go at any time: it marks the pacer gone, and
// the worker ends at the top of its next cycle.
struct NowPlayIconWaveView::Pacer {
    std::mutex lock;
    std::atomic<bool> randomWave{false};
    bool workerAlive = false; // under lock
    bool gone = false;        // under lock
};

NowPlayIconWaveView::NowPlayIconWaveView(const QRectF& frame)
    : ui::View(frame)
    , m_pacer(std::make_shared<Pacer>())
{
    setBackgroundColor(Qt::transparent);
    initView();
}

NowPlayIconWaveView::~NowPlayIconWaveView()
{
    std::lock_guard l(m_pacer->lock);
    m_pacer->gone = true;
    m_pacer->randomWave = false;
}

void NowPlayIconWaveView::initView()
{
    const float barWidth = float(width() / 6.0);
    const float gap = float(barWidth / 4.0);
    for (int i = 0; i < kBarCount; ++i) {
        auto* bar = new ui::View(QRectF(i * (barWidth + gap), 0, barWidth, height()));
        auto* level = new ui::View(QRectF(0, 0, barWidth, 0));
        level->setTag(1);
        level->setBackgroundColor(Qt::transparent);
        level->setClipsToBounds(true);
        auto* colour = new ui::View(bar->bounds());
        colour->setTag(2);
        colour->setAutoresizingMask(ui::View::AutoresizingNone);
        colour->setBackgroundColor(QColor::fromRgbF(117 / 255.f, 231 / 255.f, 1.f, 1.f));
        level->addSubview(colour);
        bar->addSubview(level);
        addSubview(bar);
        m_cells.append(bar);
    }
}

void NowPlayIconWaveView::SetWave(float wave, int index)
{
    if (index < 0 || index >= m_cells.size())
        return;
    ui::View* bar = m_cells[index];
    ui::View* level = bar->viewWithTag(1);
    if (!level)
        return;
    const float barHeight = float(bar->height());
    const float minimum = float(barHeight * 1 / 5.0);
    const float levelHeight = (barHeight - minimum) * wave + minimum;
    const QRectF now = level->frame();
    UIViewez::setFrameAlignPoint(level, QRectF(now.x(), barHeight, now.width(), levelHeight), QPointF(0, 1));
}

void NowPlayIconWaveView::StartRandomWave()
{
    std::lock_guard l(m_pacer->lock);
    m_pacer->randomWave = true;
    // A worker that is still pausing carries on; a second one would double the pace.
    if (m_pacer->workerAlive)
        return;
    // One of the application's threads, so that its end joins the worker.
    m_pacer->workerAlive = platform::AppThreads::start(
        [pacer = m_pacer, icon = QPointer<NowPlayIconWaveView>(this)] { RandomWaveRun(pacer, icon); });
}

void NowPlayIconWaveView::StopRandomWave() { m_pacer->randomWave = false; }

bool NowPlayIconWaveView::isRandomWave() const { return m_pacer->randomWave; }

void NowPlayIconWaveView::setAlpha(qreal alpha)
{
    ui::View::setAlpha(alpha);
    if (double(alpha) < 0.01)
        StopRandomWave();
    else
        StartRandomWave();
}

void NowPlayIconWaveView::randomizeWaves()
{
    for (int i = 0; i < kBarCount; ++i) {
        const quint32 r = QRandomGenerator::global()->generate() % 100u;
        SetWave(float(r / 100.0), i);
    }
}

void NowPlayIconWaveView::RandomWaveRun(const std::shared_ptr<Pacer>& pacer, QPointer<NowPlayIconWaveView> icon)
{
    const std::shared_ptr<platform::Clock> clock = platform::Clock::shared();
    for (;;) {
        {
            // While the application ends, calls to the main thread are dropped: the worker ends.
            std::lock_guard l(pacer->lock);
            if (!pacer->randomWave || pacer->gone || platform::mainThreadClosing()) {
                pacer->workerAlive = false;
                return;
            }
        }
        // The pointer is read on the main thread only, where the icon lives and dies. Not waited
        // for: the application's end joins this thread on the main thread.
        platform::postToMain([icon] {
            if (icon)
                icon->randomizeWaves();
        });
        clock->sleepFor(kCyclePauseMs);
    }
}
