/*
 * Keeps the latest touch and the gesture's state, and tells the scene and the targets when that
 * state moves on. The base touch handlers store the touch and, except on a cancel, leave the state
 * alone; setState is where a change is announced. The scene hears of a start before the actions
 * run.
 */
#include "ui/GestureRecognizer.h"

#include "ui/Scene.h"
#include "ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(QObject* parent)
    : QObject(parent)
{
}

void GestureRecognizer::addTarget(std::function<void(GestureRecognizer*)> action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

void GestureRecognizer::addTarget(std::function<void()> action)
{
    if (action)
        m_actions.push_back([action = std::move(action)](GestureRecognizer*) { action(); });
}

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled && (m_state == State::Began || m_state == State::Changed))
        setState(State::Cancelled);
    if (!enabled)
        reset();
}

void GestureRecognizer::touchBegan(const Touch& touch) { m_touch = touch; }

void GestureRecognizer::touchMoved(const Touch& touch) { m_touch = touch; }

void GestureRecognizer::touchEnded(const Touch& touch) { m_touch = touch; }

void GestureRecognizer::touchCancelled(const Touch& touch)
{
    m_touch = touch;
    // A gesture under way reports its cancelling to the actions; one that never started fails
    // silently, and a finished one keeps its state.
    if (m_state == State::Began || m_state == State::Changed)
        setState(State::Cancelled);
    else if (m_state == State::Possible)
        setState(State::Failed);
}

// Sets the field directly, so going back to Possible runs no action.
void GestureRecognizer::reset() { m_state = State::Possible; }

void GestureRecognizer::setState(State state)
{
    const State old = m_state;
    m_state = state;
    // Ended counts as a start only straight from Possible, as in a discrete gesture; Began to
    // Ended is not announced again.
    if (old == State::Possible && (state == State::Began || state == State::Ended)) {
        if (Scene* scene = m_view ? m_view->viewScene() : nullptr)
            scene->recognizerStarted(this);
    }
    if (state == State::Failed || state == State::Possible)
        return;
    QPointer<GestureRecognizer> alive(this);
    // Copied, so an action may add targets while the loop runs; they first run at the next change.
    const auto actions = m_actions;
    for (const auto& action : actions) {
        if (!alive)
            return;
        action(this);
    }
}

} // namespace ui
