#pragma once

#include "share/ShareAuthStore.h"
#include "support/ProcessEvents.h"

#include <optional>

// The saved login of a share platform as the next start reads it: the main loop turns until the
// secret store has answered.
inline std::optional<ShareAuthStore::Login> savedShareLogin(const ShareAuthStore& store)
{
    bool answered = false;
    std::optional<ShareAuthStore::Login> saved;
    store.restore([&](const std::optional<ShareAuthStore::Login>& login) {
        saved = login;
        answered = true;
    });
    processEventsUntil([&] { return answered; });
    return saved;
}

// Waits until a share client made now has read its saved login (restoring() no longer holds).
template <typename Client> bool restoredIn(const Client& client)
{
    return processEventsUntil([&] { return !client.restoring(); });
}
