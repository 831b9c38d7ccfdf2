/*
 * Runs the thread that waits on a UDP socket and hands the socket to the owner's callback when a
 * datagram can be read; the reading is left to the callback. The callback is set before Start,
 * because the thread reads it without a lock. Stop raises the flag first and writes to the pipe
 * second, so the woken thread finds the flag set.
 */
#include "p2p/communicate/udp/UdpListener.h"

#include "p2p/common/Clock.h"

#include <cassert>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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
    // Without the pipe a stop waits out the current wait, which every quit of the application did.
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_[0] = wake_[1] = -1;
    running_ = thread_.Start(&UdpListener::ListenThread, this);
    return running_;
}

void UdpListener::Stop()
{
    if (!running_)
        return;
    stop_ = true;
    if (wake_[1] != -1) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
    }
    thread_.Stop(true);
    running_ = false;
    for (int& fd : wake_) {
        if (fd != -1)
            close(fd);
        fd = -1;
    }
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
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Only the socket's readiness leads to the callback; a byte in the pipe merely ends the
        // wait.
        if (poll(p, wake_[0] != -1 ? 2 : 1, waitMs_) > 0 && (p[0].revents & POLLIN) && notify_)
            notify_(context_, socket_);
    }
    socket_ = nullptr;
}

} // namespace communicate::detail
