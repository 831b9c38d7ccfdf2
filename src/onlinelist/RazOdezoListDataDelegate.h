#pragma once

#include <QString>

// The screen of the older catalogue browser; optional calls, on the main thread.
class RazOdezoListDataDelegate {
public:
    virtual ~RazOdezoListDataDelegate() = default;
    // The top list is ready from memory.
    virtual void NetListViewReData() {}
    virtual void RazOdezoErr(const QString& error) { Q_UNUSED(error); }
};
