// The main of every test executable: Qt comes up on the offscreen platform before any test runs,
// so tests may use widgets, images, fonts, timers and queued calls.
#include "platform/HandedOff.h" // MUBIX_THREAD_SANITIZER

#include "download/P2PMgr.h"
#include "support/FreePorts.h"
#include "support/HomeRequired.h"
#include "support/RenderOutput.h"

#include <QApplication>
#include <gtest/gtest.h>

#ifdef MUBIX_THREAD_SANITIZER
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>

// QProcess starts a program with a vfork-like clone (CLONE_VM | CLONE_VFORK): the child runs in
// the parent's memory, on the parent thread's sanitizer state, until it execs. The sanitizer's
// clone interceptor books every clone as a fork, so that child's after-fork bookkeeping lands
// on the thread that started the process: from then on that thread's memory accesses, locks and
// reports are ignored, and later tests see races against stale accesses of it under a lock the
// sanitizer no longer knows of. A clone that shares memory goes straight to the C library here;
// any other is booked as a fork, as before.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list more;
    va_start(more, arg);
    auto* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    auto* childTid = va_arg(more, pid_t*);
    va_end(more);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto booked = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    static const auto plain = reinterpret_cast<Clone>(dlsym(dlopen("libc.so.6", RTLD_NOLOAD | RTLD_LAZY), "clone"));
    const Clone real = (flags & CLONE_VM) ? plain : booked;
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // View code off the main thread ends the test there, in this process and its children.
    qputenv("MUBIX_VIEW_THREAD_CHECK", "abort");
    // So does a wait for the main thread from a thread that holds what the main thread waits for.
    qputenv("MUBIX_WAIT_CHECK", "abort");
    // No test reaches a service outside its process by chance: the default address is the demo
    // service's, which scripts/run-app.sh may have started beside the tests. A test that wants a
    // service points the client at its own; the rest meet an address where nothing listens.
    if (qEnvironmentVariableIsEmpty("MUBIX_SERVICE"))
        qputenv("MUBIX_SERVICE", "http://127.0.0.1:1");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The application's peer-to-peer network starts on fixed ports; test processes run side by
    // side, so each takes ports of its own.
    P2PMgr::setFirstPorts(freeUdpPort(), freeTcpPort());
    HomeRequired::install();
    unaskedRenderFolder();
    return RUN_ALL_TESTS();
}
