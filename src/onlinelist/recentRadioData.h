#pragma once

#include "catalogue/RadioInfo.h"

#include <QList>

#include <atomic>
#include <memory>
#include <mutex>

// An older in-memory list of the 5 stations started last, which nothing in the application
// creates any more. Safe on any thread.
class recentRadioData {
public:
    static std::shared_ptr<recentRadioData> getRecentRadioDataInstance();
    // Drops the shared object; for tests.
    static void reset();
    // Set whenever a station is added; nothing reads it.
    static std::atomic<bool> g_isRefreshRecentRadioTabelView;

    int getRecentRadioDataCount() const;
    QList<std::shared_ptr<RadioInfo>> getAllRecentRadio() const;
    // Appends a station whose name is not listed yet, dropping the first of 5.
    void addRecentRadioItem(const std::shared_ptr<RadioInfo>& radio);
    // Moves the entry at the index to the front.
    void clickRecentTableSort(int index);

private:
    static constexpr int kMaxStations = 5;

    mutable std::mutex m_lock;
    QList<std::shared_ptr<RadioInfo>> m_recentRdioArray;
};
