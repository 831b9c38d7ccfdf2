/*
 * Runs a block of view changes while a context on a stack tells the views' setters how to animate
 * them. The setters find the innermost context through AnimationContext::current. Once the block
 * has returned, its transaction goes to Animator::settle, which sees to the completion.
 */
#include "ui/Animation.h"

#include "ui/AnimationContext.h"

#include <QList>
#include <cmath>

namespace ui {

namespace {

// Nested blocks stack; a null entry stands for performWithoutAnimation.
QList<const AnimationContext*> g_stack;

QEasingCurve curveFor(Animation::Curve curve)
{
    switch (curve) {
    case Animation::Curve::EaseIn: return QEasingCurve(QEasingCurve::InCubic);
    case Animation::Curve::EaseOut: return QEasingCurve(QEasingCurve::OutCubic);
    case Animation::Curve::Linear: return QEasingCurve(QEasingCurve::Linear);
    case Animation::Curve::EaseInOut: break;
    }
    return QEasingCurve(QEasingCurve::InOutCubic);
}

// Ties push and pop to a scope, so the stack is restored even when the changes throw.
struct StackEntry {
    explicit StackEntry(const AnimationContext* context) { g_stack.append(context); }
    ~StackEntry() { g_stack.removeLast(); }
};

} // namespace

const AnimationContext* AnimationContext::current() { return g_stack.isEmpty() ? nullptr : g_stack.last(); }

void Animation::animate(double durationSeconds, const std::function<void()>& changes,
                        std::function<void(bool)> completion)
{
    animate(durationSeconds, 0.0, Curve::EaseInOut, changes, std::move(completion));
}

void Animation::animate(double durationSeconds, double delaySeconds, Curve curve, const std::function<void()>& changes,
                        std::function<void(bool)> completion)
{
    auto transaction = std::make_shared<Animator::Transaction>();
    transaction->completion = std::move(completion);
    // Rounded to whole milliseconds: 0.25 s gives 250, while 0.0004 s gives 0 and takes the branch
    // without animation.
    const qint64 durationMs = qint64(std::llround(durationSeconds * 1000.0));
    if (durationMs > 0) {
        AnimationContext context{transaction, qint64(std::llround(qMax(0.0, delaySeconds) * 1000.0)), durationMs,
                                 curveFor(curve)};
        StackEntry entry(&context);
        if (changes)
            changes();
    } else {
        // The null entry hides an enclosing block, whose duration would otherwise apply to these
        // changes.
        StackEntry entry(nullptr);
        if (changes)
            changes();
    }
    // If the block started no track, this queues the completion. Otherwise tracks are still
    // pending, the call does nothing, and the last track to end settles the transaction.
    Animator::instance()->settle(transaction);
}

void Animation::performWithoutAnimation(const std::function<void()>& changes)
{
    StackEntry entry(nullptr);
    if (changes)
        changes();
}

} // namespace ui
