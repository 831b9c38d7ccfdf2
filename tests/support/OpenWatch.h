#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// Counts the opens of what stands at a path from its making on, as the kernel reports them
// (inotify): an open is counted before the call that made it returns, so no wait is needed.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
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
    // The opens since the last call.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, events, sizeof events)) > 0;)
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    }

private:
    int m_fd = -1;
};
