#pragma once

#include <QString>

#include <memory>

// Where the older list loaders show their loading overlay and send their monitor events and
// statistics. Installed by the application; without one nothing is shown or reported. Called
// from the callers' threads and the HTTP jobs' threads.
class OlderListReporter {
public:
    enum class Overlay { Show, ShowMustBe, Remove, RemoveMustBe };

    virtual ~OlderListReporter() = default;
    virtual void overlay(Overlay request) { Q_UNUSED(request); }
    // Monitor event of a type (22 lists, 17 search) with success state 1 or 0 and, when known,
    // the time taken (negative: not measured).
    virtual void sendMonitor(int type, int successState, qint64 elapsedMs)
    {
        Q_UNUSED(type);
        Q_UNUSED(successState);
        Q_UNUSED(elapsedMs);
    }
    // The reports of a key search that goes out: the key search, an active client, an active
    // user.
    virtual void keySearchStarted(const QString& keyword) { Q_UNUSED(keyword); }
    virtual void searchCost(qint64 ms) { Q_UNUSED(ms); }
    // 1 results arrived, 2 the request failed.
    virtual void keySearchResult(int result) { Q_UNUSED(result); }
    // Whether the device is online, for the monitor event of a failure; the default asks the
    // system's network test.
    virtual bool connectedToNetwork();

    static void install(std::shared_ptr<OlderListReporter> reporter);
    // The installed reporter, or one that does nothing.
    static std::shared_ptr<OlderListReporter> current();
};
