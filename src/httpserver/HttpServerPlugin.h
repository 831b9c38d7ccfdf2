#pragma once

#include "platform/LoopbackHttpServer.h"

#include <QObject>

// The HTTP server plugin that the platform loads when the first loopback server is made.
class HttpServerPlugin : public QObject, public platform::LoopbackHttpServerPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MubixLoopbackHttpServer_iid)
    Q_INTERFACES(platform::LoopbackHttpServerPlugin)
public:
    std::unique_ptr<platform::LoopbackHttpServer> createServer() override;
};
