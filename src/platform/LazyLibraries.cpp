#include "platform/LazyLibraries.h"

#include "platform/PlatformLog.h"

#include <dlfcn.h>

LazyLibraries::LazyLibraries(const char* what, std::initializer_list<const char*> sonames)
    : m_what(what)
    , m_sonames(sonames)
{
}

void LazyLibraries::load()
{
    for (const char* soname : m_sonames) {
        // Local: the libraries' names stay out of the process's global scope. Lazy: the calls
        // of the libraries they bring that were linked for lazy binding are bound when first
        // made. Each name looked up here walks the whole process's scope first, and libcurl's
        // load at start (on a pool thread, beside the window's first paint) bound some 1,700
        // calls of Kerberos, GMP and RTMP that a fetch never makes; the functions asked for are
        // still found or refused by name below.
        void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            qFatal("%s could not be loaded: %s", m_what, dlerror());
        m_handles.push_back(handle);
    }
    qCInfo(lcPlatform, "%s loaded", m_what);
}

void* LazyLibraries::function(const char* name)
{
    std::call_once(m_loaded, [this] { load(); });
    for (void* handle : m_handles) {
        if (void* found = dlsym(handle, name))
            return found;
    }
    qFatal("%s has no function %s", m_what, name);
}
