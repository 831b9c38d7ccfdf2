#include "platform/NotificationCenter.h"

#include "platform/Singleton.h"

#include <algorithm>
#include <atomic>

namespace platform {

struct NotificationCenter::Entry {
    Token token;
    QString name;
    const void* owner;
    Handler handler;
    std::atomic<bool> removed{false};
    // Held while the handler runs; recursive so that a handler may remove itself.
    std::recursive_mutex running;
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

void NotificationCenter::retire(std::vector<std::shared_ptr<Entry>> removed)
{
    for (auto& entry : removed) {
        entry->removed = true;
        // Wait for a delivery in progress on another thread to finish.
        std::lock_guard wait(entry->running);
    }
}

void NotificationCenter::removeWhere(const std::function<bool(const Entry&)>& match)
{
    std::vector<std::shared_ptr<Entry>> removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::stable_partition(m_entries.begin(), m_entries.end(), [&](const auto& e) { return !match(*e); });
        removed.assign(it, m_entries.end());
        m_entries.erase(it, m_entries.end());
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
        std::lock_guard running(entry->running);
        if (!entry->removed)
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
