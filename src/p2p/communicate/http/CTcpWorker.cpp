#include "p2p/communicate/http/CTcpWorker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace communicate::detail {

CTcpWorker::CTcpWorker()
    : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CTcpWorker::~CTcpWorker()
{
    Stop();
    if (wakeFd_ != -1)
        close(wakeFd_);
}

void CTcpWorker::Wake()
{
    const uint64_t one = 1;
    if (wakeFd_ != -1 && write(wakeFd_, &one, sizeof one) < 0) {
        // the counter is full: a wake-up is pending anyway
    }
}

void CTcpWorker::SetTcpWorkNotify(void* context, WorkNotify notify)
{
    context_ = context;
    notify_ = notify;
}

bool CTcpWorker::Start()
{
    stop_ = false;
    running_ = thread_.Start(&CTcpWorker::ExecuteThread, this);
    return running_;
}

void CTcpWorker::Stop()
{
    if (!running_)
        return;
    stop_ = true;
    thread_.Stop(true);
    running_ = false;
}

void CTcpWorker::AddSocket(CTcpSocket* socket)
{
    {
        common::AutoLocker hold(lock_);
        socket->SetWorking(true);
        pending_.push_back(socket);
    }
    // The loop may sit in poll for its whole timeout; a new connection should not wait for it.
    Wake();
}

void CTcpWorker::Notify(CTcpSocket* socket, KTcpEvent event, int value)
{
    if (notify_)
        notify_(context_, socket, event, value);
}

uint32_t CTcpWorker::ExecuteThread(void* self)
{
    static_cast<CTcpWorker*>(self)->Loop();
    return 0;
}

void CTcpWorker::Loop()
{
    loopThread_ = std::this_thread::get_id();
    std::vector<pollfd> fds;
    std::map<int, short> ready;
    while (!stop_) {
        fds.clear();
        for (const auto& [fd, socket] : active_) {
            short events = 0;
            if (!socket->IsRecvShutdown())
                events |= POLLIN;
            if (socket->IsNeedSending())
                events |= POLLOUT;
            fds.push_back(pollfd{fd, events, 0});
        }
        const bool listening = listenFd_ != -1 && listenReady_;
        if (listening)
            fds.push_back(pollfd{listenFd_, POLLIN, 0});
        fds.push_back(pollfd{wakeFd_, POLLIN, 0});
        const int n = poll(fds.data(), fds.size(), 10);
        if (stop_)
            break;
        if (listening && (fds[fds.size() - 2].revents & POLLIN))
            listenReady_(); // the new connections join below, in this pass
        if (fds.back().revents & POLLIN) {
            uint64_t count = 0;
            if (read(wakeFd_, &count, sizeof count) < 0) {
                // drained by an earlier pass
            }
        }
        fds.pop_back();
        if (listening)
            fds.pop_back();
        ready.clear();
        for (const pollfd& p : fds) {
            // A failed poll reports every watched socket, so none waits forever.
            const short got = n < 0 ? p.events : p.revents;
            if (got)
                ready[p.fd] = got;
        }
        std::vector<CTcpSocket*> joining;
        {
            common::AutoLocker hold(lock_);
            joining.swap(pending_);
        }
        for (CTcpSocket* socket : joining) {
            BindEvent(socket->GetSocket());
            active_[socket->GetSocket()] = socket;
            // A connection accepted in this pass is read in it: its request has mostly come with
            // it, and a read that finds nothing yet only waits for the next poll.
            if (socket->IsFromAccept())
                ready[socket->GetSocket()] |= POLLIN;
        }
        DoExecute(ready);
        Notify(nullptr, TE_TICK, 0);
    }
}

void CTcpWorker::DoExecute(const std::map<int, short>& ready)
{
    for (auto it = active_.begin(); it != active_.end();) {
        CTcpSocket* socket = it->second;
        if (!socket) {
            ++it;
            continue;
        }
        const auto r = ready.find(it->first);
        const short got = r == ready.end() ? 0 : r->second;
        bool failed = false;
        // Errors and hang-ups are seen as readiness in both directions: the owner reads them.
        const bool writable = got & (POLLOUT | POLLERR | POLLHUP);
        const bool readable = got & (POLLIN | POLLERR | POLLHUP);
        if (writable && (socket->IsNeedSending() || !socket->IsConnected())) {
            if (!socket->IsConnected()) {
                int error = 0;
                socklen_t len = sizeof error;
                if (getsockopt(socket->GetSocket(), SOL_SOCKET, SO_ERROR, &error, &len) != 0)
                    error = 1;
                socket->ConnectByEvent(error);
                Notify(socket, TE_CONNECT, error);
                failed = error != 0;
            }
            if (!failed) {
                socket->SetNeedSending(false);
                Notify(socket, TE_SEND, 0);
            }
        }
        if (readable && !socket->IsRecvShutdown())
            Notify(socket, TE_RECEIVE, 0);
        if (failed || socket->IsNotActive()) {
            socket->SetWorking(false);
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace communicate::detail
