#include "HangingDisk.h"

#include <condition_variable>
#include <mutex>

#include <dlfcn.h>

namespace {

std::mutex g_lock;
std::condition_variable g_released;
bool g_hanging = false;
std::thread::id g_maker;
int g_makerSyncs = 0;

// Holds the caller while the disk hangs; the making thread only counts.
void waitForTheDisk()
{
    std::unique_lock lock(g_lock);
    if (!g_hanging)
        return;
    if (std::this_thread::get_id() == g_maker) {
        ++g_makerSyncs;
        return;
    }
    g_released.wait(lock, [] { return !g_hanging; });
}

template <typename Call> Call real(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Stand in for the C library's, for every library of this program (as a preloaded library would).
extern "C" int fsync(int fd)
{
    static const auto call = real<int (*)(int)>("fsync");
    waitForTheDisk();
    return call(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto call = real<int (*)(int)>("fdatasync");
    waitForTheDisk();
    return call(fd);
}

HangingDisk::HangingDisk()
{
    std::lock_guard lock(g_lock);
    g_hanging = true;
    g_maker = std::this_thread::get_id();
    g_makerSyncs = 0;
}

HangingDisk::~HangingDisk() { release(); }

int HangingDisk::syncsOfTheMakingThread() const
{
    std::lock_guard lock(g_lock);
    return g_makerSyncs;
}

void HangingDisk::release()
{
    std::lock_guard lock(g_lock);
    g_hanging = false;
    g_released.notify_all();
}
