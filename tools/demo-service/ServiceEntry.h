#pragma once

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The demo service comes in two parts: a small front (main.cpp), which binds the service's port
// with no more than the C++ runtime loaded, and the routes (with the HTTP library) with Qt and the
// application's library, which it loads from the module beside it and runs on the bound server.
// A client started beside the service connects while the loader still loads the rest.

// The module's file name, beside the front's executable.
inline constexpr const char* kServiceModule = "demo-service-routes.so";
// The module's entry: serves on the socket listening, which the front bound to port (0: a free
// port) with the bound port as the result (-1 for both: it could not bind); the process's exit
// status.
inline constexpr const char* kServiceRunName = "demoServiceRun";
using ServiceRun = int (*)(int argc, char** argv, int listening, int port, int bound);

inline std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

inline std::string executablePath()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

// The folder of the executable: the module lies beside it, and the demo videos are made beside it
// at build time, and the songs kept beside them once made.
inline std::string executableFolder()
{
    const std::string path = executablePath();
    return path.substr(0, path.rfind('/'));
}
