/*
 * Gives the caller ownership of a new server, not yet bound.
 */
#include "httpserver/HttpServerPlugin.h"

#include "httpserver/HttpLibServer.h"

std::unique_ptr<platform::LoopbackHttpServer> HttpServerPlugin::createServer()
{
    return std::make_unique<HttpLibServer>();
}
