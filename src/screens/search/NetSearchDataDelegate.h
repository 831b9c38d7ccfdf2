#pragma once

#include <QString>

// The search page as the hot keyword source tells it.
class NetSearchDataDelegate {
public:
    virtual ~NetSearchDataDelegate() = default;
    // The list is ready (main thread).
    virtual void DataRe() = 0;
    // The request failed (any thread).
    virtual void SearchErrReWithErrString(const QString& error) = 0;
};
