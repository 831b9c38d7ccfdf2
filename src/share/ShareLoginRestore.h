#pragma once

#include "share/ShareAuthStore.h"

#include <QList>

#include <functional>
#include <memory>

// A share client's saved login, restored without holding the window: the client starts logged
// out and takes the saved login once the secret store has answered. What depends on whether the
// client is logged in (a share tapped meanwhile) waits for that answer with whenRestored, so the
// user is never sent to the platform's login for a login that was saved. Main thread.
class ShareLoginRestore {
public:
    using Apply = std::function<void(const ShareAuthStore::Login&)>;

    // Reads the saved login of store; apply gets it when there is one, unless superseded.
    void start(const ShareAuthStore& store, Apply apply);
    bool pending() const { return m_state->pending; }
    // Runs next at once when no restore is pending, else once it has ended, in the order asked.
    void whenRestored(std::function<void()> next);
    // The client logged in (or out) by itself before the saved login came: its own login stands,
    // the saved one is dropped, and what waits goes on now.
    void supersede();

private:
    struct State {
        bool pending = false;
        Apply apply;
        QList<std::function<void()>> waiting;
    };
    static void finish(State& state);

    // Answers that come after the owner went find no state.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
