// The demo service's front: binds the service's port first thing, with no more than the C++
// runtime loaded, and then loads the service itself (the HTTP library with the TLS and compression
// libraries it links, Qt, the application's library: some fifty libraries more, a tenth of a
// second under load) from the module beside it and runs it on the listening socket. A client
// started beside the service connects at once; its requests wait in the port's queue until the
// service runs.
#include "ServiceEntry.h"
#include "ServicePort.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The port of an "http://127.0.0.1[:port]" or "http://localhost[:port]" base (0 for a free port
// the service picks); nothing for any other host, since the service only listens on the loopback
// address.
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
    return port >= 0 && port < 65536 ? std::optional<int>(port) : std::nullopt;
}

// With MUBIX_DEMO_PARENT (the process id of the one that started it: scripts/run-app.sh, which
// then becomes the application), the service ends with that process however it ends: the kernel
// sends SIGTERM when it does. False when it had ended already (the service is then not wanted).
bool endWithParent()
{
    const char* parent = std::getenv("MUBIX_DEMO_PARENT");
    if (!parent || !*parent)
        return true;
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        std::perror("demo-service: the service will not end with the application: PR_SET_PDEATHSIG");
        return true;
    }
    // A parent that ended before the request was made sent nothing: the service has been handed
    // to another process already.
    if (std::to_string(getppid()) != parent) {
        std::fprintf(stderr, "demo-service: process %s, which started the service, has ended\n", parent);
        return false;
    }
    return true;
}

// With MUBIX_DEMO_BOUND_FD (a descriptor open for writing: scripts/run-app.sh waits on it rather
// than asking the port, which its shell cannot do), the port the service listens on is written
// there once it listens. The descriptor is closed either way: its reader sees the end of the file
// when the service has no port to tell.
void tellBound(int bound)
{
    const char* named = std::getenv("MUBIX_DEMO_BOUND_FD");
    if (!named || !*named)
        return;
    char* end = nullptr;
    const long fd = std::strtol(named, &end, 10);
    if (*end || fd < 0 || fd > 1023) {
        std::fprintf(stderr, "demo-service: MUBIX_DEMO_BOUND_FD must be a descriptor's number, not %s\n", named);
        return;
    }
    const std::string line = std::to_string(bound) + "\n";
    if (bound > 0 && ::write(int(fd), line.data(), line.size()) != ssize_t(line.size()))
        std::fprintf(stderr, "demo-service: cannot say on descriptor %ld that port %d listens: %s\n", fd, bound,
                     std::strerror(errno));
    ::close(int(fd));
}

// The service's entry in the module beside the executable; null (and why on stderr) when it
// cannot be loaded.
ServiceRun loadService()
{
    const std::string path = executableFolder() + "/" + kServiceModule;
    // Kept loaded until the process ends: its threads and its statics live that long.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "demo-service: cannot load the service: %s\n", dlerror());
        return nullptr;
    }
    const auto run = reinterpret_cast<ServiceRun>(dlsym(module, kServiceRunName));
    if (!run)
        std::fprintf(stderr, "demo-service: %s has no %s: %s\n", path.c_str(), kServiceRunName, dlerror());
    return run;
}

} // namespace

int main(int argc, char** argv)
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

    // SIGINT and SIGTERM are blocked before any thread starts, so that every thread inherits the
    // mask and the service's own thread takes them with sigwait (one that comes while the service
    // loads waits for it).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A word on MUBIX_DEMO_BOUND_FD that no one reads any more, or an answer to a client gone,
    // fails its write; it does not end the service.
    std::signal(SIGPIPE, SIG_IGN);
    if (!endWithParent())
        return 0;

    // A port that cannot be bound is reported by the service, after its look at its settings, as
    // when it bound the port itself.
    int listening = -1;
    const int bound = listenOnServicePort(*port, listening);
    tellBound(bound);
    const ServiceRun run = loadService();
    return run ? run(argc, argv, listening, *port, bound) : 1;
}
