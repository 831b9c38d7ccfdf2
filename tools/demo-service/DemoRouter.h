#pragma once

#include "AdoptingServer.h"

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The demo service's HTTP front: an HTTP server on the loopback address that hands each request
// to the route module that registered its path. Most services share one path and tell their
// requests apart by the "cmd" query value, so a route is a path plus, optionally, a command.
// Routes are registered before the server starts and never change while it runs.
class DemoRouter {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    DemoRouter();
    // Serves on a socket listening already (listenOnServicePort), which it then owns.
    explicit DemoRouter(int listening);
    ~DemoRouter();
    DemoRouter(const DemoRouter&) = delete;
    DemoRouter& operator=(const DemoRouter&) = delete;

    // Requests to path whose "cmd" is cmd; an empty cmd takes the requests of the path that no
    // command route claims.
    void handle(const std::string& path, const std::string& cmd, Handler handler);
    // Requests whose path starts with prefix (files under a folder).
    void handlePrefix(const std::string& prefix, Handler handler);

    // Binds 127.0.0.1 only; port 0 picks a free port. The bound port, or -1.
    int bind(int port);
    // Serves until stop(); returns false when it could not serve. After a stop() it returns at
    // once: a stop may come (a signal) while the service still makes its catalogue.
    bool run();
    // Serves on a thread of its own; returns once requests are accepted (or serving failed).
    void start();
    // Ends run(), also one that is only about to serve.
    void stop();

    // Writes one line per request to stderr.
    void setLogging(bool on) { m_logging = on; }
    // Every answer of a picture (an "image/" type) is replaced by this body and type, for
    // probes of how the application meets misbehaving services. Set before serving.
    void setPictureAnswer(std::shared_ptr<const std::string> body, std::string contentType);
    // Called with every request before it is answered, on the server's threads (tests watch what
    // reached the service). Set before the server starts.
    void setObserver(Handler observer) { m_observer = std::move(observer); }

private:
    void setUp();
    void dispatch(const httplib::Request& req, httplib::Response& res) const;
    const Handler* find(const httplib::Request& req) const;
    void log(const httplib::Request& req, const httplib::Response& res) const;
    void replacePicture(httplib::Response& res) const;

    AdoptingServer m_server;
    std::map<std::pair<std::string, std::string>, Handler> m_routes;
    std::vector<std::pair<std::string, Handler>> m_prefixes;
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_stopAsked{false};
    std::atomic<bool> m_entering{false};
    bool m_logging = false;
    std::shared_ptr<const std::string> m_pictureBody;
    std::string m_pictureType;
    Handler m_observer;
};
