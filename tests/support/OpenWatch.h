#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// Counts the opens of what stands at a path from its making on, as the kernel reports them
// (inotify): an open is counted before the call that made it returns, so no wait is needed.
// Given another mask and the name of an entry of the folder at the path, it counts those events
// of that entry (IN_MOVED_TO: the file replaced by a rename).
class OpenWatch {
public:
    explicit OpenWatch(const QString& path, uint32_t mask = IN_OPEN, const QByteArray& entry = {})
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_mask(mask)
        , m_entry(entry)
    {
        // The kernel merges an event into the unread one before it when both are alike: the other
        // half of each rename (the temporary name moved away) keeps two replacements apart.
        const uint32_t watched = (mask & IN_MOVED_TO) ? mask | IN_MOVED_FROM : mask;
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), watched) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return m_fd >= 0; }
    // The opens (or the events asked for) since the last call.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, events, sizeof events)) > 0;)
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const bool named = m_entry.isEmpty() || (event->len > 0 && m_entry == event->name);
                count += (event->mask & m_mask) && named ? 1 : 0;
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    }

private:
    int m_fd = -1;
    uint32_t m_mask;
    QByteArray m_entry;
};
