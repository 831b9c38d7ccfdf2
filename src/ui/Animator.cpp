/*
 * Steps property tracks and frame callbacks from a single clock timer. A tick moves the tracks,
 * calls the frame callbacks, fires the completions of settled transactions and then arms the timer
 * for the next moment anything is due. Ended tracks pass through endTrack, which lowers the
 * transaction's pending count and lets settle queue it at zero. With nothing left to do, no timer
 * runs.
 */
#include "ui/Animator.h"

#include "platform/Singleton.h"

#include <QTransform>
#include <QVariantAnimation>
#include <mutex>

namespace ui {

namespace {

constexpr qint64 kFrameMs = 16;

// Each cell is mixed on its own: a shift from 0 to 100 stands at 50 when t is 0.5. Rotations are
// therefore not followed as angles.
QVariant interpolateTransform(const QTransform& a, const QTransform& b, qreal t)
{
    auto mix = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m13(), b.m13()), mix(a.m21(), b.m21()),
                      mix(a.m22(), b.m22()), mix(a.m23(), b.m23()), mix(a.m31(), b.m31()), mix(a.m32(), b.m32()),
                      mix(a.m33(), b.m33()));
}

} // namespace

struct Animator::Track {
    std::shared_ptr<Transaction> transaction;
    // Used only for comparing addresses, never dereferenced; whether the object still exists is
    // read from alive.
    const QObject* owner;
    QPointer<const QObject> alive;
    int key;
    qint64 startMs;
    // Never started, so it has no timing of its own; tick sets its current time.
    std::unique_ptr<QVariantAnimation> animation;
    Apply apply;

    qint64 endMs() const { return startMs + animation->duration(); }
};

std::shared_ptr<Animator> Animator::instance()
{
    static std::once_flag interpolator;
    // The registration is global to Qt, so it is made once, however often the singleton is reset.
    std::call_once(interpolator, [] { qRegisterAnimationInterpolator<QTransform>(interpolateTransform); });
    return platform::Singleton<Animator>::shared();
}

Animator::~Animator() = default;

qint64 Animator::now() const { return platform::Clock::shared()->monotonicMs(); }

void Animator::addTrack(const std::shared_ptr<Transaction>& transaction, const QObject* owner, int key,
                        const QVariant& from, const QVariant& to, qint64 delayMs, qint64 durationMs,
                        const QEasingCurve& curve, Apply apply)
{
    // Keeps at most one track for an owner and key, so two tracks never write the same property in
    // turn.
    cancelTrack(owner, key);
    auto track = std::make_unique<Track>();
    track->transaction = transaction;
    track->owner = owner;
    track->alive = owner;
    track->key = key;
    track->startMs = now() + qMax<qint64>(0, delayMs);
    track->animation = std::make_unique<QVariantAnimation>();
    track->animation->setStartValue(from);
    track->animation->setEndValue(to);
    track->animation->setDuration(int(qMax<qint64>(1, durationMs)));
    track->animation->setEasingCurve(curve);
    track->apply = std::move(apply);
    ++transaction->pending;
    m_tracks.push_back(std::move(track));
    // A 10 ms track without delay gets its first tick after 10 ms, not after a full frame.
    schedule(qMin(kFrameMs, delayMs + durationMs));
}

bool Animator::hasTrack(const QObject* owner, int key) const
{
    for (const auto& track : m_tracks) {
        if (track->owner == owner && track->key == key)
            return true;
    }
    return false;
}

bool Animator::cancelTrack(const QObject* owner, int key)
{
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        if (m_tracks[i]->owner == owner && m_tracks[i]->key == key) {
            endTrack(i, false);
            return true;
        }
    }
    return false;
}

void Animator::cancelTracksOf(const QObject* owner)
{
    // Walks backwards, so erasing an entry does not shift those still to be visited.
    for (size_t i = m_tracks.size(); i-- > 0;) {
        if (m_tracks[i]->owner == owner)
            endTrack(i, false);
    }
}

void Animator::endTrack(size_t index, bool finished)
{
    // Copied before the erase, which destroys the track and with it possibly the last other
    // reference.
    std::shared_ptr<Transaction> transaction = m_tracks[index]->transaction;
    m_tracks.erase(m_tracks.begin() + qsizetype(index));
    if (!finished)
        transaction->cancelled = true;
    --transaction->pending;
    settle(transaction);
}

void Animator::settle(const std::shared_ptr<Transaction>& transaction)
{
    if (transaction->pending > 0 || transaction->fired)
        return;
    // A transaction can reach zero pending more than once before a tick, but needs only one place
    // in the queue.
    for (const auto& waiting : m_settling) {
        if (waiting == transaction)
            return;
    }
    m_settling.push_back(transaction);
    schedule(0);
}

quint64 Animator::addFrameCallback(QObject* owner, FrameCallback callback)
{
    const quint64 id = m_nextFrameId++;
    m_frames.push_back(Frame{id, owner, std::move(callback)});
    schedule(kFrameMs);
    return id;
}

void Animator::removeFrameCallback(quint64 id)
{
    for (auto& frame : m_frames) {
        if (frame.id == id)
            frame.callback = nullptr; // dropped at the next tick; we may be inside it now
    }
}

void Animator::reset()
{
    // Ending tracks arms the timer through settle, so the timer is cancelled only after this loop.
    while (!m_tracks.empty())
        endTrack(m_tracks.size() - 1, false);
    m_frames.clear();
    if (m_clock && m_timer)
        m_clock->cancel(m_timer);
    m_timer = 0;
    m_timerDue = -1;
    // The queue is moved out and the state cleared first, so a completion that starts a new
    // animation finds a clean animator.
    auto settling = std::move(m_settling);
    m_settling.clear();
    for (const auto& transaction : settling) {
        transaction->fired = true;
        if (transaction->completion)
            transaction->completion(false);
    }
}

// Returns the time of the next tick, or -1 when nothing is waiting. At 1000, a track ending at
// 1010 gives 1010 rather than the next frame at 1016.
qint64 Animator::nextDue(qint64 nowMs) const
{
    if (!m_settling.empty())
        return nowMs;
    qint64 due = -1;
    auto consider = [&](qint64 at) { due = due < 0 ? at : qMin(due, at); };
    if (!m_frames.empty())
        consider(nowMs + kFrameMs);
    for (const auto& track : m_tracks) {
        if (track->startMs > nowMs)
            consider(track->startMs);
        else
            consider(qMin(nowMs + kFrameMs, track->endMs()));
    }
    return due;
}

void Animator::schedule(qint64 delayMs)
{
    std::shared_ptr<platform::Clock> clock = platform::Clock::shared();
    const qint64 due = clock->monotonicMs() + qMax<qint64>(0, delayMs);
    // One timer serves everything: a pending one that fires no later than the wanted time is kept,
    // a later one is replaced. A timer on another clock does not count, as it would fire by the
    // wrong time.
    if (m_timer && clock == m_clock && m_timerDue >= 0 && m_timerDue <= due)
        return;
    if (m_timer && m_clock)
        m_clock->cancel(m_timer);
    m_clock = clock;
    m_timerDue = due;
    m_timer = clock->schedule(qMax<qint64>(0, delayMs), this, [this] {
        // Cleared before tick, so that requests made during it do not mistake the spent timer for
        // a pending one.
        m_timer = 0;
        m_timerDue = -1;
        tick();
    });
}

void Animator::tick()
{
    const qint64 nowMs = now();

    // Tracks whose owner went away end unfinished; the rest move to where the clock stands.
    for (size_t i = 0; i < m_tracks.size();) {
        Track& track = *m_tracks[i];
        if (!track.alive) {
            endTrack(i, false);
            continue;
        }
        if (nowMs < track.startMs) {
            ++i;
            continue;
        }
        const qint64 elapsed = qMin<qint64>(nowMs - track.startMs, track.animation->duration());
        track.animation->setCurrentTime(int(elapsed));
        // At the end the end value is taken directly, so the property lands on it exactly whatever
        // the curve yields.
        const QVariant value =
            elapsed >= track.animation->duration() ? track.animation->endValue() : track.animation->currentValue();
        // Copied because endTrack destroys the track, and because apply may itself add or cancel
        // tracks. For the same reason it is called last, when the track reference is no longer
        // used.
        Apply apply = track.apply;
        const bool done = elapsed >= track.animation->duration();
        if (done)
            endTrack(i, true);
        else
            ++i;
        apply(value);
    }

    for (size_t i = 0; i < m_frames.size(); ++i) {
        // Works on a copy, since the callback may add another and make the vector reallocate.
        // Entries are erased only after the loop, which keeps the indexes valid.
        Frame frame = m_frames[i];
        if (frame.owner && frame.callback && !frame.callback(nowMs))
            m_frames[i].callback = nullptr;
    }
    std::erase_if(m_frames, [](const Frame& frame) { return !frame.owner || !frame.callback; });

    // Transactions settled by the completions below go into the emptied queue and wait for the
    // next tick.
    auto settling = std::move(m_settling);
    m_settling.clear();
    for (const auto& transaction : settling) {
        // A queued transaction may have gained a track since. It is passed over here and queued
        // again when that track ends.
        if (transaction->fired || transaction->pending > 0)
            continue;
        transaction->fired = true;
        if (transaction->completion)
            transaction->completion(!transaction->cancelled);
    }

    const qint64 due = nextDue(now());
    if (due >= 0)
        schedule(due - now());
}

} // namespace ui
