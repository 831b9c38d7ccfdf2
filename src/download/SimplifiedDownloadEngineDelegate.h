#pragma once

#include "download/DownTask.h"

// What a simplified download engine tells its owner, each on the main thread, the engine
// waiting for it. Every method may be left as it is.
class SimplifiedDownloadEngineDelegate {
public:
    virtual ~SimplifiedDownloadEngineDelegate() = default;
    virtual void didStartTask(const DownTaskPtr&) {}
    virtual void didFinishTask(const DownTaskPtr&) {}
    virtual void taskDidFailed(const DownTaskPtr&) {}
};
