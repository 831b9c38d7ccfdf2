#pragma once

#include <atomic>

// One action type of the daily counter: its count since the last report and whether its next
// report is its first of the day.
class ActionItem {
public:
    explicit ActionItem(int typeID)
        : m_typeID(typeID)
    {
    }

    int typeID() const { return m_typeID; }
    int times() const { return m_times; }
    void increase() { ++m_times; }
    // The count, leaving 0.
    int takeTimes() { return m_times.exchange(0); }
    bool isNewDate() const { return m_isNewDate; }
    void setIsNewDate(bool newDate) { m_isNewDate = newDate; }

private:
    int m_typeID;
    std::atomic<int> m_times{0};
    std::atomic<bool> m_isNewDate{false};
};
