#pragma once

#include "ui/View.h"

#include <QList>
#include <QPointer>

#include <memory>

// The small level meter that marks the radio station that plays: five bars whose levels jump to
// new random values about five times a second while the animation runs. A worker thread paces
// the animation; the bars change on the main thread only, and the worker never runs more than
// one update ahead of it. Showing the icon (alpha 0.01 or more) starts the animation, hiding it
// (alpha below 0.01) stops it.
class NowPlayIconWaveView : public ui::View {
    Q_OBJECT
public:
    explicit NowPlayIconWaveView(const QRectF& frame = QRectF());
    ~NowPlayIconWaveView() override;

    // Sets bar index to the level wave (0: a fifth of the bar, 1: the whole bar); an index
    // outside the bars is ignored.
    void SetWave(float wave, int index);
    // Starts the worker unless one is already running for this icon.
    void StartRandomWave();
    // The worker ends at the top of its next cycle.
    void StopRandomWave();
    bool isRandomWave() const;
    // Sets the alpha, then starts or stops the animation by it.
    void setAlpha(qreal alpha);

    const QList<ui::View*>& cells() const { return m_cells; }

    static constexpr int kBarCount = 5;
    static constexpr qint64 kCyclePauseMs = 200;

private:
    struct Pacer;
    void initView();
    // One update on the main thread: every bar gets a fresh random level.
    void randomizeWaves();
    // The worker's body: one update per cycle, then a pause of kCyclePauseMs on the platform clock.
    static void RandomWaveRun(const std::shared_ptr<Pacer>& pacer, QPointer<NowPlayIconWaveView> icon);

    QList<ui::View*> m_cells;
    std::shared_ptr<Pacer> m_pacer;
};
