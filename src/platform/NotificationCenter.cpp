#include "platform/NotificationCenter.h"

#include "platform/MainCallCut.h"
#include "platform/Singleton.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace platform {

struct NotificationCenter::Entry {
    Token token;
    QString name;
    const void* owner;
    Handler handler;
    // Guarded by the centre's mutex.
    bool removed = false;
    // The threads delivering to the entry now, once for each delivery (a handler's own post may
    // deliver to it again on the same thread).
    std::vector<std::thread::id> deliveries;
    // Gives up the main-thread calls its handlers wait for once it is removed.
    MainCallCut cut;
    // Signalled as each delivery ends, for a removal waiting for it.
    std::condition_variable delivered;

    bool deliveredByOtherThread() const
    {
        const auto self = std::this_thread::get_id();
        return std::any_of(deliveries.begin(), deliveries.end(), [&](std::thread::id t) { return t != self; });
    }
};

// Never destroyed: singletons that die at exit remove their observers from it.
std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter()
{
    return Singleton<NotificationCenter>::shared();
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* owner, Handler handler)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->owner = owner;
    entry->handler = std::move(handler);
    std::lock_guard lock(m_mutex);
    entry->token = m_nextToken++;
    m_entries.push_back(entry);
    return entry->token;
}

// No lock is held while a handler runs, so that a handler may wait for the main thread
// (performOnMain(fn, true)) while the main thread posts the same notification. Deliveries under
// way on the removing thread are outer calls of its own (a handler that removes itself or another
// observer): only those of other threads are waited for. Their waits for the main thread are given
// up first, since the removing thread may be the main thread.
void NotificationCenter::retire(std::vector<std::shared_ptr<Entry>> removed)
{
    for (const auto& entry : removed)
        entry->cut.cut();
    std::unique_lock lock(m_mutex);
    for (const auto& entry : removed)
        entry->delivered.wait(lock, [&] { return !entry->deliveredByOtherThread(); });
}

void NotificationCenter::removeWhere(const std::function<bool(const Entry&)>& match)
{
    std::vector<std::shared_ptr<Entry>> removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::stable_partition(m_entries.begin(), m_entries.end(), [&](const auto& e) { return !match(*e); });
        removed.assign(it, m_entries.end());
        m_entries.erase(it, m_entries.end());
        for (const auto& entry : removed)
            entry->removed = true;
    }
    retire(std::move(removed));
}

void NotificationCenter::removeObserver(Token token)
{
    removeWhere([&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* owner)
{
    removeWhere([&](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name)
{
    removeWhere([&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::postToDefaultCenter(const char* name) { defaultCenter()->post(QString::fromLatin1(name)); }

void NotificationCenter::post(const QString& name, const QVariantMap& info)
{
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries) {
            if (e->name == name)
                targets.push_back(e);
        }
    }
    for (const auto& entry : targets) {
        {
            std::lock_guard lock(m_mutex);
            if (entry->removed)
                continue;
            entry->deliveries.push_back(std::this_thread::get_id());
        }
        // Ended also when the handler throws, so that no removal waits for it for good.
        const std::shared_ptr<void> ended(nullptr, [&](void*) {
            {
                std::lock_guard lock(m_mutex);
                entry->deliveries.erase(
                    std::find(entry->deliveries.begin(), entry->deliveries.end(), std::this_thread::get_id()));
            }
            entry->delivered.notify_all();
        });
        const MainCallCut::Scope scope(entry->cut);
        entry->handler(name, info);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e->name == name; }));
}

void NotificationCenter::reset()
{
    removeWhere([](const Entry&) { return true; });
}

} // namespace platform
