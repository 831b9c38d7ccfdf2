/*
 * Holds the recent stations in one shared list whose methods all work under m_lock. The list is
 * ordered oldest first until clickRecentTableSort moves an entry to index 0. getAllRecentRadio
 * returns a copy of the list, so a caller can walk it without the lock, though the entries still
 * point to the shared RadioInfo objects.
 */
#include "onlinelist/recentRadioData.h"

#include "platform/Singleton.h"

#include <algorithm>

std::atomic<bool> recentRadioData::g_isRefreshRecentRadioTabelView{false};

namespace {

} // namespace

std::shared_ptr<recentRadioData> recentRadioData::getRecentRadioDataInstance()
{
    return platform::Singleton<recentRadioData>::shared();
}

void recentRadioData::reset() { platform::Singleton<recentRadioData>::reset(); }

int recentRadioData::getRecentRadioDataCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_recentRdioArray.size());
}

QList<std::shared_ptr<RadioInfo>> recentRadioData::getAllRecentRadio() const
{
    std::lock_guard lock(m_lock);
    return m_recentRdioArray;
}

void recentRadioData::addRecentRadioItem(const std::shared_ptr<RadioInfo>& radio)
{
    // Keeps null out of the list, since the name comparison below dereferences each entry.
    if (!radio)
        return;
    std::lock_guard lock(m_lock);
    const bool listed = std::any_of(m_recentRdioArray.cbegin(), m_recentRdioArray.cend(),
                                    [&](const auto& r) { return r->name == radio->name; });
    if (listed)
        return;
    // With A to E listed, adding F leaves B to F.
    if (m_recentRdioArray.size() == kMaxStations)
        m_recentRdioArray.removeFirst();
    m_recentRdioArray.append(radio);
    g_isRefreshRecentRadioTabelView = true;
}

void recentRadioData::clickRecentTableSort(int index)
{
    std::lock_guard lock(m_lock);
    if (m_recentRdioArray.size() == 1 || index < 0 || index >= m_recentRdioArray.size())
        return;
    m_recentRdioArray.move(index, 0);
}
