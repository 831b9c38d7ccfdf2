/*
 * Wraps one non-blocking TCP descriptor from its connect or adoption to its close, with the flags
 * and activity time that tell its owner what to poll and when to drop it. Connect only begins the
 * handshake, and ConnectByEvent or CheckConnectedNow later marks it connected, while Accept does
 * so at once. Shutdown and MarkNotActive merely set flags that IsNotActive reports; the descriptor
 * stays open until Close. Close, Shutdown and SendGuarded share lock_, but the plain receive and
 * send calls take no lock, so their caller must know that the socket stays open meanwhile.
 */
#include "p2p/communicate/http/CTcpSocket.h"

#include "p2p/common/Clock.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace communicate::detail {

namespace {
bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}
// Requests and answers go out as they are written: a small piece after a header never waits
// for the peer's acknowledgement.
void setNoDelay(int fd)
{
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        TraceAlways("tcp: cannot turn off send coalescing: errno %d", errno);
}
// An idle time this long can only come from a clock change: the socket counts as not active.
constexpr uint32_t kImplausibleIdle = 3600000;
} // namespace

CTcpSocket::CTcpSocket()
    : lastActive_(GetTickCount())
{
}

bool CTcpSocket::Connect(const TInAddr& address, int port)
{
    // One object holds one connection at a time: a second Connect is refused until Close has put
    // descriptor_ back to -1.
    if (descriptor_ != -1 || address.address == 0 || port <= 0 || port > 65535)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd == -1)
        return false;
    if (!setNonBlocking(fd)) {
        TraceAlways("tcp connect: cannot make socket non-blocking: errno %d", errno);
        close(fd);
        return false;
    }
    setNoDelay(fd);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address.address;
    to.sin_port = htons(static_cast<uint16_t>(port));
    // EINPROGRESS is the normal answer of a non-blocking connect: the handshake goes on, and its
    // outcome is read later from SO_ERROR.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        shutdown(fd, SHUT_RD);
        close(fd);
        return false;
    }
    descriptor_ = fd;
    host_ = address;
    port_ = port;
    fromAccept_ = false;
    return true;
}

bool CTcpSocket::Accept(int descriptor, const TInAddr& peer, int port)
{
    descriptor_ = descriptor;
    connected_ = true;
    fromAccept_ = true;
    host_ = peer;
    port_ = port;
    // The descriptor already belongs to this object, so a failure is not returned: the not-active
    // mark makes the worker drop the socket in its next pass over it.
    if (!setNonBlocking(descriptor)) {
        TraceAlways("tcp accept: cannot make socket non-blocking: errno %d", errno);
        MarkNotActive();
    }
    setNoDelay(descriptor);
    return true;
}

int CTcpSocket::RecvBuffer(void* buffer, int size)
{
    UpdateLastActiveTick();
    // The result is that of recv: 0 when the peer has ended its side, -1 with EAGAIN when nothing
    // waits.
    return static_cast<int>(recv(descriptor_, buffer, static_cast<size_t>(size), 0));
}

int CTcpSocket::SendBuffer(const void* data, int size)
{
    UpdateLastActiveTick();
    // Keeps the worker watching for room to write. DoExecute clears the flag before it reports
    // TE_SEND, so a send made inside that callback sets it again.
    needSending_ = true;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a signal
    // that would end the process. The result may be less than size, and the caller must send the
    // rest.
    return static_cast<int>(send(descriptor_, data, static_cast<size_t>(size), MSG_NOSIGNAL));
}

namespace {

// Both pieces in one sendmsg; an empty piece sends nothing.
int sendPieces(int descriptor, const void* first, int firstSize, const void* second, int secondSize)
{
    iovec pieces[2] = {{const_cast<void*>(first), static_cast<size_t>(firstSize)},
                       {const_cast<void*>(second), static_cast<size_t>(secondSize)}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 2;
    return static_cast<int>(sendmsg(descriptor, &message, MSG_NOSIGNAL));
}

} // namespace

int CTcpSocket::SendBuffers(const void* first, int firstSize, const void* second, int secondSize)
{
    UpdateLastActiveTick();
    needSending_ = true;
    return sendPieces(descriptor_, first, firstSize, second, secondSize);
}

int CTcpSocket::SendGuarded(const void* first, int firstSize, const void* second, int secondSize)
{
    common::AutoLocker hold(lock_);
    if (descriptor_ == -1 || sendShutdown_) {
        errno = EBADF;
        return -1;
    }
    UpdateLastActiveTick();
    return sendPieces(descriptor_, first, firstSize, second, secondSize);
}

void CTcpSocket::UpdateLastActiveTick() { lastActive_ = GetTickCount(); }

bool CTcpSocket::ConnectByEvent(int error)
{
    if (error == 0)
        connected_ = true;
    return error == 0;
}

bool CTcpSocket::CheckConnectedNow()
{
    pollfd p{descriptor_, POLLOUT, 0};
    // The zero timeout only asks for the present state, so this never waits for the handshake.
    if (poll(&p, 1, 0) != 1 || (p.revents & (POLLERR | POLLHUP)) || !(p.revents & POLLOUT))
        return false;
    int error = 0;
    socklen_t len = sizeof error;
    return getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && ConnectByEvent(error);
}

bool CTcpSocket::ShutdownRecv()
{
    recvShutdown_ = true;
    return true;
}

bool CTcpSocket::ShutdownSend()
{
    sendShutdown_ = true;
    return true;
}

bool CTcpSocket::Shutdown()
{
    common::AutoLocker hold(lock_);
    ShutdownRecv();
    ShutdownSend();
    return true;
}

bool CTcpSocket::IsNotActive() const
{
    if (notActive_ || (recvShutdown_ && sendShutdown_))
        return true;
    if (timeoutDisabled_)
        return false;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms. With the default timeout of 6 seconds, 6000 ms idle still counts as active and 6001 does
    // not.
    const uint32_t idle = GetTickCount() - lastActive_;
    return idle >= kImplausibleIdle || idle > static_cast<uint32_t>(timeout_) * 1000u;
}

void CTcpSocket::Close()
{
    common::AutoLocker hold(lock_);
    // The exchange gives the descriptor to one caller only, so a repeated Close, such as the
    // destructor's, finds -1. Closing the same number twice could hit another connection that has
    // since received it.
    const int fd = descriptor_.exchange(-1);
    if (fd != -1)
        close(fd);
}

} // namespace communicate::detail
