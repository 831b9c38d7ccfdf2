#include "p2p/common/HostLookup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>

namespace common {

namespace {

// One request to the C library: its name, hints and control block stay where they are until the
// library has answered, since its thread writes the answer into them.
struct Pending {
    std::string name;
    addrinfo hints = {};
    gaicb block = {};
    gaicb* list[1] = {&block};

    ~Pending()
    {
        if (block.ar_result)
            freeaddrinfo(block.ar_result);
    }
};

std::mutex g_lock;
// Look-ups under way, by host; an entry goes once an asker saw its answer. Reachable for as long as
// the process runs, so a look-up that outlives every asker is freed by the next ask for its host.
std::map<std::string, std::shared_ptr<Pending>>& underWay()
{
    static auto* pending = new std::map<std::string, std::shared_ptr<Pending>>;
    return *pending;
}

std::shared_ptr<Pending> joinOrStart(const std::string& host)
{
    std::lock_guard hold(g_lock);
    auto& pending = underWay();
    const auto found = pending.find(host);
    if (found != pending.end())
        return found->second;
    auto request = std::make_shared<Pending>();
    request->name = host;
    request->hints.ai_family = AF_INET;
    request->block.ar_name = request->name.c_str();
    request->block.ar_request = &request->hints;
    if (getaddrinfo_a(GAI_NOWAIT, request->list, 1, nullptr) != 0)
        return nullptr;
    pending.emplace(host, request);
    return request;
}

std::string dotted(const addrinfo* found)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!found || !inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text))
        return std::string();
    return text;
}

} // namespace

std::string HostLookup::Address(const std::string& host, int waitMs)
{
    if (host.empty())
        return std::string();
    const std::shared_ptr<Pending> request = joinOrStart(host);
    if (!request)
        return std::string();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int state = gai_error(&request->block);
    while (state == EAI_INPROGRESS) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds(0))
            return std::string();
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        gai_suspend(request->list, 1, &wait);
        state = gai_error(&request->block);
    }
    {
        std::lock_guard hold(g_lock);
        const auto found = underWay().find(host);
        if (found != underWay().end() && found->second == request)
            underWay().erase(found);
    }
    return state == 0 ? dotted(request->block.ar_result) : std::string();
}

} // namespace common
