// Every fsync, fdatasync and syncfs waits a while before it syncs: MUBIX_SLOW_SYNC_MS gives the
// wait in milliseconds, "1000", or a range "500:1500" of which each sync takes one at random.
// Each sync's time, process, thread, file and wait go to standard error when MUBIX_SLOW_SYNC_TRACE
// is set, so a start's syncs can be told apart by who waited for them (the main thread's id is the
// process's).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long waitMs(void)
{
    const char* text = getenv("MUBIX_SLOW_SYNC_MS");
    if (!text || !*text)
        return 1000;
    char* end = NULL;
    const long low = strtol(text, &end, 10);
    if (*end != ':')
        return low;
    const long high = strtol(end + 1, NULL, 10);
    if (high <= low)
        return low;
    static __thread unsigned seed;
    if (!seed)
        seed = (unsigned)syscall(SYS_gettid) ^ (unsigned)time(NULL);
    return low + (long)(rand_r(&seed) % (unsigned)(high - low + 1));
}

static void slowDown(const char* call, int fd)
{
    const long ms = waitMs();
    if (getenv("MUBIX_SLOW_SYNC_TRACE")) {
        char link[64];
        char path[PATH_MAX] = "?";
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        path[n > 0 ? n : 1] = '\0';
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        fprintf(stderr, "slow-sync: %ld.%09ld %s pid %ld tid %ld %s %ld ms\n", (long)now.tv_sec, now.tv_nsec, call,
                (long)getpid(), (long)syscall(SYS_gettid), path, ms);
    }
    struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0) {
    }
}

// Each stand-in waits, then calls the C library's own function of that name.
#define SLOWED(name)                                                                               \
    int name(int fd)                                                                               \
    {                                                                                              \
        static int (*real)(int);                                                                   \
        if (!real)                                                                                 \
            real = (int (*)(int))dlsym(RTLD_NEXT, #name);                                          \
        slowDown(#name, fd);                                                                       \
        return real(fd);                                                                           \
    }

SLOWED(fsync)
SLOWED(fdatasync)
SLOWED(syncfs)
