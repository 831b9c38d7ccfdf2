#pragma once

#include <initializer_list>
#include <mutex>
#include <vector>

// Shared libraries the application loads with the first call into them instead of linking them:
// a library linked is loaded, relocated and initialised (with every library it needs) before
// main() runs, whether or not the start calls it. The functions the application calls are
// forwarders (FFmpegFunctions.cpp, CurlFunctions.cpp) to the functions looked up here. An
// instance is made once and never destroyed: a static object's destructor calls a forwarder
// (a connection pool's cleanup) while the statics go, and its first call there still looks the
// function up.
class LazyLibraries {
public:
    // The libraries by soname, those others need first; what names them in a message.
    LazyLibraries(const char* what, std::initializer_list<const char*> sonames);

    // The function of that name in the libraries; the first call, from any thread, loads them
    // (the others wait for it). A library or function that is not there ends the process with a
    // message naming it, as the loader of a linked library would.
    void* function(const char* name);

private:
    void load();

    const char* m_what;
    std::vector<const char*> m_sonames;
    std::vector<void*> m_handles;
    std::once_flag m_loaded;
};

// The body of a forwarder: looks the function up once through lookup (a function's static is
// initialised once, whichever thread comes first) and calls it with the forwarder's arguments.
#define MUBIX_LAZY_FORWARD(lookup, name, ...)                                                                          \
    static const auto real = reinterpret_cast<decltype(&name)>(lookup(#name));                                         \
    return real(__VA_ARGS__)
