#pragma once

#include "platform/Clock.h"
#include "platform/SharedInstance.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace ui {

// Runs the view layer's animations and frame callbacks against the platform clock. Each track is
// a QVariantAnimation stepped by hand from clock ticks (about 60 a second, and exactly at the end
// of every track), so a test finishes animations with ManualClock::advance and never waits.
// Completions always run from a tick, never inside the setter or destructor that ended them, and
// each runs exactly once. Main thread only.
class Animator : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(bool finished)>;
    using Apply = std::function<void(const QVariant&)>;
    using FrameCallback = std::function<bool(qint64 nowMs)>; // false ends it

    // A group of tracks started together; its completion runs when the last one ends.
    struct Transaction {
        Completion completion;
        int pending = 0;
        bool cancelled = false;
        bool fired = false;
    };

    static std::shared_ptr<Animator> instance();

    // Starts a track on (owner, key), replacing a running one there (which ends unfinished).
    void addTrack(const std::shared_ptr<Transaction>& transaction, const QObject* owner, int key, const QVariant& from,
                  const QVariant& to, qint64 delayMs, qint64 durationMs, const QEasingCurve& curve, Apply apply);
    // Ends the track on (owner, key) where it stands, unfinished; false when none ran.
    bool cancelTrack(const QObject* owner, int key);
    void cancelTracksOf(const QObject* owner);
    bool hasTrack(const QObject* owner, int key) const;
    int trackCount() const { return int(m_tracks.size()); }

    // Runs the transaction's completion on the next tick unless tracks of it still run.
    void settle(const std::shared_ptr<Transaction>& transaction);

    quint64 addFrameCallback(QObject* owner, FrameCallback callback);
    void removeFrameCallback(quint64 id);

    // Drops every track and callback (completions run unfinished); for tests.
    void reset();

private:
    struct Track;
    struct Frame {
        quint64 id;
        QPointer<QObject> owner;
        FrameCallback callback;
    };

    friend class platform::SharedInstance<Animator, Animator>;

    Animator() = default;
    ~Animator() override;
    void endTrack(size_t index, bool finished);
    void schedule(qint64 delayMs);
    void tick();
    qint64 now() const;
    qint64 nextDue(qint64 now) const;

    std::vector<std::unique_ptr<Track>> m_tracks;
    std::vector<Frame> m_frames;
    std::vector<std::shared_ptr<Transaction>> m_settling;
    quint64 m_nextFrameId = 1;
    std::shared_ptr<platform::Clock> m_clock;
    platform::Clock::TimerId m_timer = 0;
    qint64 m_timerDue = -1;
};

} // namespace ui
