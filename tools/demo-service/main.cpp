// The demo service: serves a small generated catalogue on the service host so that the
// application has something to play without the real service.
#include "DemoService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// The port of an "http://127.0.0.1[:port]" or "http://localhost[:port]" base; nothing for any
// other host, since the service only listens on the loopback address.
std::optional<int> loopbackPort(std::string base)
{
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string scheme = "http://";
    if (base.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    const std::string hostPort = base.substr(scheme.size());
    const size_t colon = hostPort.find(':');
    const std::string host = hostPort.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost")
        return std::nullopt;
    if (colon == std::string::npos)
        return 80;
    const std::string digits = hostPort.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(digits);
    return port > 0 && port < 65536 ? std::optional<int>(port) : std::nullopt;
}

} // namespace

int main()
{
    const std::string base = envOr("MUBIX_SERVICE", "http://127.0.0.1:8090");
    const std::optional<int> port = loopbackPort(base);
    if (!port) {
        std::fprintf(stderr,
                     "demo-service: MUBIX_SERVICE must be http://127.0.0.1[:port] or "
                     "http://localhost[:port], not %s\n",
                     base.c_str());
        return 2;
    }

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the server cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    DemoCatalogue catalogue = DemoCatalogue::standard();
    catalogue.setTrackerSalt(envOr("MUBIX_TRACKER_SALT", catalogue.trackerSalt()));
    if (!catalogue.makeSongs())
        std::fprintf(stderr, "demo-service: serving without songs\n");
    // A new version on every start: the client replaces a document cached by an earlier run.
    catalogue.setConfigVersion(int(std::time(nullptr) & 0x7fffffff));

    // Accounts outlive the service: a registered user logs in again after a restart.
    const std::string accounts = DemoAccounts::defaultPath();
    DemoService service(std::move(catalogue), accounts);
    service.setBaseUrl(base);
    if (service.bind(*port) < 0) {
        std::fprintf(stderr, "demo-service: cannot listen on 127.0.0.1:%d\n", *port);
        return 1;
    }
    service.router().setLogging(true);

    std::thread stopper([&service, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        service.router().stop();
    });
    stopper.detach();

    // One line per song on standard output: its hash first, for scripts and benchmarks.
    for (const DemoSong& song : service.catalogue().songs())
        std::printf("%s %s - %s\n", song.hash.c_str(), song.singer.c_str(), song.title.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "demo-service: serving %zu songs at %s\n", service.catalogue().songs().size(), base.c_str());
    std::fprintf(stderr, "demo-service: accounts in %s (demo account \"%s\", password \"%s\")\n", accounts.c_str(),
                 DemoAccounts::kDemoName, DemoAccounts::kDemoPassword);
    return service.router().run() ? 0 : 1;
}
