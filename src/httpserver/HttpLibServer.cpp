/*
 * Binds the library's server to the loopback address and passes GET and POST requests on any path
 * to the caller's handlers. bind() must come first: it stores the handlers that the lambdas reach
 * through this, and serve() then listens on the bound socket. A request meets
 * answeredBeforeRouting before it can reach get or post.
 */
#include "httpserver/HttpLibServer.h"

#include "httpserver/ConnectionTaskQueue.h"
#include "httpserver/HttpLibExchange.h"

#include <algorithm>

int HttpLibServer::bind(int port, size_t maxBodyBytes, Handlers handlers)
{
    m_handlers = std::move(handlers);
    m_server.set_payload_max_length(maxBodyBytes);
    m_server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        HttpLibExchange exchange(req, res);
        return m_handlers.answeredBeforeRouting && m_handlers.answeredBeforeRouting(exchange)
                   ? httplib::Server::HandlerResponse::Handled
                   : httplib::Server::HandlerResponse::Unhandled;
    });
    // The library takes ownership of the queue returned here and deletes it.
    m_server.new_task_queue = [this] {
        return new ConnectionTaskQueue(CPPHTTPLIB_THREAD_POOL_COUNT, m_handlers.lastConnectionClosed);
    };
    m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        HttpLibExchange exchange(req, res);
        if (m_handlers.get)
            m_handlers.get(exchange);
    });
    m_server.Post(".*",
                  [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                      HttpLibExchange exchange(req, res, &reader);
                      if (m_handlers.post)
                          m_handlers.post(exchange);
                  });
    // bind_to_any_port gives -1 on failure, raised here to 0, so both branches report failure as
    // 0.
    if (port == 0)
        return std::max(m_server.bind_to_any_port("127.0.0.1"), 0);
    return m_server.bind_to_port("127.0.0.1", port) ? port : 0;
}

void HttpLibServer::serve() { m_server.listen_after_bind(); }

void HttpLibServer::stop() { m_server.stop(); }
