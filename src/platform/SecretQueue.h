#pragma once

#include <functional>

namespace platform {

class SecretStore;

// Calls to the secret store that may wait on the Secret Service, run one after the other on a
// thread of their own in the order they were handed over: a read sees every write handed over
// before it, and the removal at a log-out never lands after the store of the next login. Each
// call goes to the store in use when it was handed over. The store bounds each call's wait and
// the application's end cuts it short (SecretStore::close()), so the queue always drains.
class SecretQueue {
public:
    // Hands call over and returns at once. While the application ends and no thread starts, the
    // calls waiting run here.
    static void post(std::function<void(SecretStore&)> call);
    // Hands call over and waits until it has run. Not on the main thread: a Secret Service that
    // does not answer would hold the window for as long as the store waits.
    static void run(std::function<void(SecretStore&)> call);
};

} // namespace platform
