/*
 * Each operation holds the one mutex for its whole list access, and since adding appends without a
 * lookup, deletion uses removeAll so that no duplicate keeps an address listed.
 */
#include "playback/FailedItems.h"

void FailedItems::addFailedItem(const QString& url)
{
    if (url.isNull())
        return;
    std::lock_guard<std::mutex> l(m_itemLock);
    m_failItems.append(url);
}

void FailedItems::deleteFailedItem(const QString& url)
{
    std::lock_guard<std::mutex> l(m_itemLock);
    m_failItems.removeAll(url);
}

bool FailedItems::isFailedItem(const QString& url) const
{
    std::lock_guard<std::mutex> l(m_itemLock);
    return m_failItems.contains(url);
}

void FailedItems::removeAllItems()
{
    std::lock_guard<std::mutex> l(m_itemLock);
    m_failItems.clear();
}
