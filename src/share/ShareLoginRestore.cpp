/*
 * Runs the read of a saved login through a shared State: start() opens it, and the store's answer
 * or supersede() closes it through finish(), which releases the waiting calls.
 */
#include "share/ShareLoginRestore.h"

#include <utility>

void ShareLoginRestore::start(const ShareAuthStore& store, Apply apply)
{
    // Set before the store is asked: an answer given inside restore() would otherwise be dropped
    // as not pending.
    m_state->pending = true;
    m_state->apply = std::move(apply);
    store.restore([weak = std::weak_ptr<State>(m_state)](const std::optional<ShareAuthStore::Login>& login) {
        const auto state = weak.lock();
        if (!state || !state->pending)
            return;
        if (login && state->apply)
            state->apply(*login);
        // Comes after apply, so the waiting calls find the restored login in place.
        finish(*state);
    });
}

void ShareLoginRestore::whenRestored(std::function<void()> next)
{
    if (m_state->pending)
        m_state->waiting.append(std::move(next));
    else if (next)
        next();
}

void ShareLoginRestore::supersede()
{
    if (m_state->pending)
        finish(*m_state);
}

void ShareLoginRestore::finish(State& state)
{
    state.pending = false;
    state.apply = nullptr;
    // A call that waited may ask again: it runs at once, since nothing is pending any more.
    const QList<std::function<void()>> waiting = std::exchange(state.waiting, {});
    for (const auto& next : waiting)
        if (next)
            next();
}
