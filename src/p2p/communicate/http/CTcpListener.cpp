/*
 * Opens a non-blocking listening socket on the loopback address and passes each accepted
 * descriptor to a callback, either from its own thread or from a caller that runs AcceptAll. Start
 * makes the socket through InitSocket and then launches AcceptThread, which polls and drains the
 * queue with AcceptConnection. ReinitSocket and Stop end that thread before they replace or close
 * the descriptor it polls. The callback and its context are plain fields, so they must be set
 * before the thread runs.
 */
#include "p2p/communicate/http/CTcpListener.h"

#include "p2p/common/Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace communicate::detail {

bool CTcpListener::Init(int port)
{
    if (port > 0 && port < 65536)
        port_ = port;
    return false;
}

void CTcpListener::SetTcpAcceptNotify(void* context, AcceptNotify notify)
{
    context_ = context;
    notify_ = notify;
}

bool CTcpListener::InitSocket()
{
    if (listening_ != -1) {
        close(listening_);
        listening_ = -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd == -1)
        return false;
    const int off = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
    // Non-blocking, so the accept thread can be stopped between polls.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    int p = port_;
    for (;;) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(p));
        if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
            break;
        // A taken port moves on by one: with 7000 and 7001 busy, the third bind takes 7002 and
        // port_ becomes 7002. At 65535 the search ends, since the next number would not fit the
        // 16-bit field.
        if ((errno == EADDRINUSE || errno == EINVAL) && p < 65535) {
            ++p;
            continue;
        }
        TraceAlways("failed tcp bind(%d): errno %d", p, errno);
        close(fd);
        return false;
    }
    port_ = p;
    listening_ = fd;
    return listen(fd, 64) == 0;
}

bool CTcpListener::Start()
{
    stop_ = false;
    if (!InitSocket())
        return false;
    running_ = thread_.Start(&CTcpListener::AcceptThread, this);
    return running_;
}

bool CTcpListener::ReinitSocket()
{
    // Remembered so that a listener polled by someone else, without a thread of its own, does not
    // gain one here.
    const bool wasRunning = running_;
    if (wasRunning) {
        stop_ = true;
        thread_.Stop(true);
        running_ = false;
    }
    if (!InitSocket()) {
        TraceAlways("tcp listener not re-initialised on port %d", port_.load());
        return false;
    }
    if (wasRunning) {
        stop_ = false;
        running_ = thread_.Start(&CTcpListener::AcceptThread, this);
    }
    return true;
}

void CTcpListener::Stop()
{
    if (running_) {
        stop_ = true;
        thread_.Stop(true);
        running_ = false;
    }
    if (listening_ != -1) {
        close(listening_);
        listening_ = -1;
    }
}

uint32_t CTcpListener::AcceptThread(void* self)
{
    auto* l = static_cast<CTcpListener*>(self);
    while (!l->stop_) {
        pollfd p{l->listening_, POLLIN, 0};
        // The 100 ms limit bounds how long a stop request waits while no connection comes.
        poll(&p, 1, 100);
        if (l->stop_)
            break;
        while (l->AcceptConnection()) {
        }
    }
    return 0;
}

bool CTcpListener::AcceptConnection()
{
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const int fd = accept(listening_, reinterpret_cast<sockaddr*>(&from), &len);
    if (fd == -1)
        return false;
    // The callback takes over the descriptor: nothing here closes it afterwards.
    if (notify_)
        notify_(context_, fd, TInAddr::FromLong(from.sin_addr.s_addr), ntohs(from.sin_port));
    else
        close(fd); // nobody adopts it
    return true;
}

} // namespace communicate::detail
