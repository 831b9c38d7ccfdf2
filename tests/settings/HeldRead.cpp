#include "HeldRead.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_heldLock;
std::condition_variable g_heldChanged;
QByteArray g_heldPath;   // armed while not empty
bool g_heldReader = false; // a reader stands in its look

// The file an open descriptor names.
QByteArray heldPathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

void holdIfArmed(int fd)
{
    std::unique_lock lock(g_heldLock);
    if (g_heldPath.isEmpty() || g_heldReader || heldPathOf(fd) != g_heldPath)
        return;
    g_heldReader = true;
    g_heldChanged.notify_all();
    g_heldChanged.wait(lock, [] { return g_heldPath.isEmpty(); });
}

} // namespace

// Stands in for the C library's, for every library of this program (as a preloaded library would).
extern "C" int fstat(int fd, struct stat* status)
{
    static const auto call = reinterpret_cast<int (*)(int, struct stat*)>(dlsym(RTLD_NEXT, "fstat"));
    holdIfArmed(fd);
    return call(fd, status);
}

HeldRead::HeldRead(const QString& path)
{
    std::lock_guard lock(g_heldLock);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    g_heldPath = QFile::encodeName(canonical.isEmpty() ? path : canonical);
    g_heldReader = false;
}

HeldRead::~HeldRead() { release(); }

bool HeldRead::waitForReader(int timeoutMs)
{
    std::unique_lock lock(g_heldLock);
    return g_heldChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_heldReader; });
}

void HeldRead::release()
{
    std::lock_guard lock(g_heldLock);
    g_heldPath.clear();
    g_heldChanged.notify_all();
}
