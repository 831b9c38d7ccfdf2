#pragma once

#include <QString>

#include <functional>
#include <list>
#include <memory>

class MubixHDViewController;

// The root screen's cache of tab root pages: title to page, each with a cost, within a total
// cost limit. Going over the limit drops the oldest entries first and tells the eviction
// handler of each (as a cache under memory pressure would). Main thread only.
class PageCache {
public:
    using Page = std::shared_ptr<MubixHDViewController>;

    explicit PageCache(int totalCostLimit);

    void setEvictionHandler(std::function<void(const Page&)> handler) { m_onEvict = std::move(handler); }
    void setObject(const QString& key, const Page& page, int cost);
    Page objectForKey(const QString& key) const;
    void removeObjectForKey(const QString& key);
    // Drops every entry, telling the handler; what memory pressure would do.
    void removeAllObjects();
    int totalCost() const;

private:
    struct Entry {
        QString key;
        Page page;
        int cost;
    };
    void evict(std::list<Entry>::iterator it);

    int m_limit;
    std::list<Entry> m_entries;
    std::function<void(const Page&)> m_onEvict;
};
