#include "p2p/communicate/http/THttpResponseOperator.h"

#include "p2p/communicate/http/CHttpSession.h"

#include <poll.h>

namespace communicate::detail {

namespace {
// A socket is waited on this long at a time: closing its descriptor does not end a poll on it,
// so a writer whose session went away while its player reads nothing looks again this often.
constexpr int kSocketWaitSlice = 100;
} // namespace

bool THttpResponseOperator::Create(int status, int size, const HeaderList& headers)
{
    std::lock_guard hold(lock_);
    return session_ && session_->ResponseHeaders(status, size, headers);
}

int THttpResponseOperator::GetFreeBufferSize()
{
    std::lock_guard hold(lock_);
    return session_ ? session_->GetFreeOutputBufferSize() : 0;
}

int THttpResponseOperator::WaitForRoom()
{
    std::unique_lock hold(lock_);
    ++waiting_;
    int room = 0;
    for (;;) {
        if (!session_) {
            room = 0;
            break;
        }
        int descriptor = -1;
        const CHttpSession::RoomWait wait = session_->GetRoomWait(room, descriptor);
        if (wait == CHttpSession::RoomWait::Ready)
            break;
        if (wait == CHttpSession::RoomWait::Drain) {
            roomChanged_.wait(hold);
        } else if (descriptor == -1) {
            room = 0; // the connection is closed
            break;
        } else if (WaitWritable(hold, descriptor)) {
            room = session_ ? session_->GetFreeOutputBufferSize() : 0;
            break;
        }
    }
    --waiting_;
    return room;
}

bool THttpResponseOperator::WaitWritable(std::unique_lock<std::mutex>& hold, int descriptor)
{
    hold.unlock();
    // Errors and hang-ups end the wait too: the write after it finds the response broken.
    pollfd p{descriptor, POLLOUT, 0};
    const int ready = poll(&p, 1, kSocketWaitSlice);
    hold.lock();
    return ready != 0;
}

bool THttpResponseOperator::Write(const void* data, int length)
{
    std::lock_guard hold(lock_);
    return session_ && session_->ResponseWrite(data, length);
}

bool THttpResponseOperator::WriteFile(int descriptor, int64_t offset, int length)
{
    std::lock_guard hold(lock_);
    return session_ && session_->ResponseWriteFile(descriptor, offset, length);
}

void THttpResponseOperator::Clear()
{
    {
        std::lock_guard hold(lock_);
        session_ = nullptr;
    }
    roomChanged_.notify_all();
}

void THttpResponseOperator::NotifyRoom()
{
    if (waiting_ == 0)
        return;
    {
        // Taken so a writer between its look and its wait cannot miss the notice.
        std::lock_guard hold(lock_);
    }
    roomChanged_.notify_all();
}

} // namespace communicate::detail
