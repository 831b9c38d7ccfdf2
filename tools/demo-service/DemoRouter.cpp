#include "DemoRouter.h"

#include "GrowingThreadPool.h"
#include "ServicePort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr size_t kWorkers = 64;

// The request target as a printable line: control bytes from outside never reach the terminal.
std::string printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return out;
}

} // namespace

DemoRouter::DemoRouter() { setUp(); }

DemoRouter::DemoRouter(int listening)
{
    m_server.adopt(listening);
    setUp();
}

void DemoRouter::setUp()
{
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    m_server.Get(".*", handler);
    m_server.Post(".*", handler);
    m_server.set_logger([this](const httplib::Request& req, const httplib::Response& res) { log(req, res); });
    // A grid of the library asks for a few dozen pictures at once, each on a kept-alive
    // connection: enough workers that none waits for another's connection to close.
    // They are made as the connections come.
    m_server.new_task_queue = [] { return new GrowingThreadPool(kWorkers); };
}

DemoRouter::~DemoRouter() { stop(); }

void DemoRouter::handle(const std::string& path, const std::string& cmd, Handler handler)
{
    m_routes[{path, cmd}] = std::move(handler);
}

void DemoRouter::handlePrefix(const std::string& prefix, Handler handler)
{
    m_prefixes.emplace_back(prefix, std::move(handler));
}

int DemoRouter::bind(int port)
{
    int listening = -1;
    const int bound = listenOnServicePort(port, listening);
    if (bound > 0)
        m_server.adopt(listening);
    return bound;
}

bool DemoRouter::run()
{
    m_entering = true;
    if (m_stopAsked) {
        m_entering = false;
        return true;
    }
    const bool served = m_server.listen_after_bind();
    m_entering = false;
    return served;
}

void DemoRouter::start()
{
    m_ended = false;
    m_stopAsked = false;
    m_thread = std::thread([this] {
        run();
        m_ended = true;
    });
    while (!m_server.is_running() && !m_ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DemoRouter::stop()
{
    m_stopAsked = true;
    m_server.stop();
    // httplib's stop does nothing to a server not yet serving: a run() that had passed its look at
    // the flag is stopped once it serves (or has failed to).
    while (m_entering && !m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

const DemoRouter::Handler* DemoRouter::find(const httplib::Request& req) const
{
    auto it = m_routes.find({req.path, req.get_param_value("cmd")});
    if (it == m_routes.end())
        it = m_routes.find({req.path, std::string()});
    if (it != m_routes.end())
        return &it->second;
    for (const auto& [prefix, handler] : m_prefixes) {
        if (req.path.compare(0, prefix.size(), prefix) == 0)
            return &handler;
    }
    return nullptr;
}

void DemoRouter::setPictureAnswer(std::shared_ptr<const std::string> body, std::string contentType)
{
    m_pictureBody = std::move(body);
    m_pictureType = std::move(contentType);
}

void DemoRouter::replacePicture(httplib::Response& res) const
{
    if (!m_pictureBody || res.get_header_value("Content-Type").rfind("image/", 0) != 0)
        return;
    res.headers.erase("Content-Type");
    res.body.clear();
    // Served from the one shared body: a large one is not copied for each answer.
    const std::shared_ptr<const std::string> body = m_pictureBody;
    res.set_content_provider(body->size(), m_pictureType,
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, std::min(length, body->size() - offset));
                             });
}

void DemoRouter::dispatch(const httplib::Request& req, httplib::Response& res) const
{
    if (m_observer)
        m_observer(req, res);
    if (const Handler* handler = find(req)) {
        (*handler)(req, res);
        replacePicture(res);
        return;
    }
    res.status = 404;
    res.set_content("not found\n", "text/plain");
}

void DemoRouter::log(const httplib::Request& req, const httplib::Response& res) const
{
    if (!m_logging)
        return;
    std::fprintf(stderr, "demo-service: %s %s -> %d\n", req.method.c_str(), printable(req.target).c_str(), res.status);
}
