#pragma once

#include <QString>

// The screen of the older keyword search; optional calls, on the main thread.
class NetSearchListDataDelegate {
public:
    virtual ~NetSearchListDataDelegate() = default;
    // The results of the keyword are ready.
    virtual void DataRe() {}
    virtual void SearchListErrReWithErrString(const QString& error) { Q_UNUSED(error); }
};
