#include "platform/FolderWatch.h"

#include <QDirIterator>
#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
}

FolderWatch::FolderWatch()
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderWatch::watch(const QString& folder)
{
    return m_fd >= 0 && !folder.isEmpty()
        && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kWatchedEvents) >= 0;
}

void FolderWatch::watchTree(const QString& folder)
{
    if (!watch(folder))
        return;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        watch(it.next());
}

FolderWatch::Events FolderWatch::drain()
{
    Events events;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        events.any = true;
        for (const char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                events.folderAdded = true;
            p += sizeof(inotify_event) + event->len;
        }
    }
    return events;
}

} // namespace platform
