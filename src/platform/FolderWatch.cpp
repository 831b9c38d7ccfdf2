/*
 * Collects inotify events for a set of folders on one non-blocking descriptor and boils them down
 * to three flags. Watches are added through add, which differs only in the event mask its callers
 * pass, and drain empties the queue once the owner sees the descriptor readable. The flags do not
 * say which folder an event came from, so the owner has to look at the folders again.
 */
#include "platform/FolderWatch.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A folder above one that is to come: entries made in it and its own end. The files written in
// it (a home folder sees many) are not read.
constexpr uint32_t kArrivalEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

FolderWatch::FolderWatch()
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderWatch::add(const QString& folder, uint32_t events)
{
    if (m_fd < 0 || folder.isEmpty())
        return false;
    // Adding a folder already watched replaces its mask and returns the same number, which the set
    // keeps once.
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), events);
    if (wd < 0)
        return false;
    m_watches.insert(wd);
    return true;
}

bool FolderWatch::watch(const QString& folder) { return add(folder, kWatchedEvents); }

void FolderWatch::watchTree(const QString& folder)
{
    // The top folder is watched before it is listed, so a folder made in it during the walk still
    // raises an event.
    if (!watch(folder))
        return;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        watch(it.next());
}

bool FolderWatch::watchForArrival(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString above = QFileInfo(folder).absolutePath();
    // With only /a present, /a/b/c starts at /a/b, which is no folder, and ends at /a. The root is
    // its own parent, which stops the climb.
    while (!QFileInfo(above).isDir()) {
        const QString up = QFileInfo(above).absolutePath();
        if (up == above)
            return false;
        above = up;
    }
    return add(above, kArrivalEvents);
}

void FolderWatch::clear()
{
    // A folder's watch that ended with the folder is gone already; removing it again fails.
    for (const int wd : m_watches)
        inotify_rm_watch(m_fd, wd);
    m_watches.clear();
}

FolderWatch::Events FolderWatch::drain()
{
    Events events;
    alignas(inotify_event) char buffer[8192];
    // Reads until the queue is empty, when the non-blocking read fails instead of waiting.
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        events.any = true;
        for (const char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                events.folderAdded = true;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF))
                events.folderGone = true;
            // Records vary in length: len counts the name after the header with its padding, so
            // the next one starts aligned.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return events;
}

} // namespace platform
