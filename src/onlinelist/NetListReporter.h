#pragma once

#include <QString>

// Where the online list registry reports its requests: the real-time monitor, the list request
// statistics and the user action log. Installed by the application; without one nothing is
// reported. Called from the HTTP jobs' threads and the main thread.
class NetListReporter {
public:
    virtual ~NetListReporter() = default;
    // Monitor event 22 (online list) with success state 1 or 0.
    virtual void sendListMonitor(int successState) { Q_UNUSED(successState); }
    // List request statistics: 1 success, 2 failure.
    virtual void sendBillListFail(int result) { Q_UNUSED(result); }
    // A key search record: keyword, "成功" or "失败", cost in milliseconds, search type and
    // error code (1 results found, 2 no results, 3 request failed).
    virtual void addKeySearchAction(const QString& keyword, const QString& result, qint32 costMs, qint32 searchType,
                                    qint32 errorCode)
    {
        Q_UNUSED(keyword);
        Q_UNUSED(result);
        Q_UNUSED(costMs);
        Q_UNUSED(searchType);
        Q_UNUSED(errorCode);
    }
    // Whether the device is online, for the monitor event of a failure.
    // The default asks the system's network test.
    virtual bool connectedToNetwork();
};
