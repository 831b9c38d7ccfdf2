#pragma once

#include <memory>
#include <mutex>

// Adds the bytes the download paths hand it to three stored counters ("saveToday", "saveMonth",
// "saveTotal") and announces the new values as "notify_inc_flow". One addition at a time, so none
// is lost. Any thread.
class FlowStatisticMgr {
public:
    static std::shared_ptr<FlowStatisticMgr> shareInstance();
    static void resetInstance();

    void incTotalFlow(double bytes);

private:
    std::mutex m_lock;
};
