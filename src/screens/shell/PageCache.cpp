/*
 * Keeps pages in a list ordered by insertion and evicts from the front when the summed costs pass
 * the limit. Lookups do not reorder the list, so an entry's age counts from its last setObject.
 */
#include "screens/shell/PageCache.h"

PageCache::PageCache(int totalCostLimit)
    : m_limit(totalCostLimit)
{
}

void PageCache::setObject(const QString& key, const Page& page, int cost)
{
    removeObjectForKey(key);
    m_entries.push_back({key, page, cost});
    // The newest entry stays even if it alone exceeds the limit. With limit 10 and costs 4, 4, 4
    // the sum 12 evicts the first and leaves 8.
    while (totalCost() > m_limit && m_entries.size() > 1)
        evict(m_entries.begin());
}

PageCache::Page PageCache::objectForKey(const QString& key) const
{
    for (const Entry& e : m_entries)
        if (e.key == key)
            return e.page;
    return nullptr;
}

void PageCache::removeObjectForKey(const QString& key)
{
    m_entries.remove_if([&](const Entry& e) { return e.key == key; });
}

void PageCache::removeAllObjects()
{
    while (!m_entries.empty())
        evict(m_entries.begin());
}

int PageCache::totalCost() const
{
    int sum = 0;
    for (const Entry& e : m_entries)
        sum += e.cost;
    return sum;
}

void PageCache::evict(std::list<Entry>::iterator it)
{
    // This copy keeps the page alive for the handler, which runs once the entry has left the list.
    const Page page = it->page;
    m_entries.erase(it);
    if (m_onEvict)
        m_onEvict(page);
}
