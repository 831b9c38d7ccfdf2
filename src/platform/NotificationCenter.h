#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Named notifications with a dictionary payload, delivered synchronously on the posting thread.
// Observers may be removed at any time, also from inside a handler of the post being delivered;
// once removeObserver returns, the handler is not running on another thread and never runs again.
class NotificationCenter {
public:
    using Handler = std::function<void(const QString& name, const QVariantMap& info)>;
    using Token = quint64;

    static std::shared_ptr<NotificationCenter> defaultCenter();

    // owner groups observers for removal; it is never dereferenced.
    Token addObserver(const QString& name, const void* owner, Handler handler);
    void removeObserver(Token token);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const QString& name);
    void post(const QString& name, const QVariantMap& info = {});
    // Posts the notification `name` (Latin-1) without a payload on the default center.
    static void postToDefaultCenter(const char* name);

    int observerCount(const QString& name) const;
    // Drops every observer; for tests.
    void reset();

private:
    struct Entry;
    void removeWhere(const std::function<bool(const Entry&)>& match);
    void retire(std::vector<std::shared_ptr<Entry>> removed);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
    Token m_nextToken = 1;
};

} // namespace platform
