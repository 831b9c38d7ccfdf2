#include "platform/LoopbackHttpServer.h"

#include "platform/PlatformLog.h"
#include "platform/PluginPath.h"

#include <QMutex>

namespace platform {

namespace {

constexpr const char* kServerPluginFile = "libmubix_httpserver.so";

QMutex& serverPluginLock()
{
    static QMutex lock;
    return lock;
}

LoopbackHttpServerPlugin*& loadedServerPlugin()
{
    static LoopbackHttpServerPlugin* loaded = nullptr;
    return loaded;
}

// Loaded once; a plugin that is missing or does not load is not tried again. The loader and the
// plugin stay until the process ends: servers made from it may live as long.
LoopbackHttpServerPlugin* serverPlugin()
{
    QMutexLocker hold(&serverPluginLock());
    static bool tried = false;
    if (tried)
        return loadedServerPlugin();
    tried = true;
    loadedServerPlugin() =
        qobject_cast<LoopbackHttpServerPlugin*>(loadPlugin(kServerPluginFile, "HTTP server", "nothing is served"));
    return loadedServerPlugin();
}

} // namespace

std::unique_ptr<LoopbackHttpServer> LoopbackHttpServer::create()
{
    LoopbackHttpServerPlugin* p = serverPlugin();
    return p ? p->createServer() : nullptr;
}

bool LoopbackHttpServer::loaded()
{
    QMutexLocker hold(&serverPluginLock());
    return loadedServerPlugin() != nullptr;
}

} // namespace platform
