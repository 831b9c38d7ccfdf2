#include "p2p/communicate/udp/UdpListener.h"

#include "p2p/common/Clock.h"

#include <cassert>
#include <poll.h>

namespace communicate::detail {

void UdpListener::SetReceivePackageNotify(void* context, Notify notify)
{
    context_ = context;
    notify_ = notify;
}

bool UdpListener::Start(UdpSocket* socket)
{
    assert(socket && !running_);
    stop_ = false;
    socket_ = socket;
    running_ = thread_.Start(&UdpListener::ListenThread, this);
    return running_;
}

void UdpListener::Stop()
{
    if (!running_)
        return;
    stop_ = true;
    thread_.Stop(true);
    running_ = false;
}

uint32_t UdpListener::ListenThread(void* self)
{
    static_cast<UdpListener*>(self)->Listen();
    return 0;
}

void UdpListener::Listen()
{
    while (!stop_) {
        const int fd = socket_->GetSocket();
        if (fd == -1) { // being re-created
            Sleep(100);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN) && notify_)
            notify_(context_, socket_);
    }
    socket_ = nullptr;
}

} // namespace communicate::detail
