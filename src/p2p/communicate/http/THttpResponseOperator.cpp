#include "p2p/communicate/http/THttpResponseOperator.h"

#include "p2p/communicate/http/CHttpSession.h"

namespace communicate::detail {

bool THttpResponseOperator::Create(int status, int size, const HeaderList& headers)
{
    common::AutoLocker hold(lock_);
    return session_ && session_->ResponseHeaders(status, size, headers);
}

int THttpResponseOperator::GetFreeBufferSize()
{
    common::AutoLocker hold(lock_);
    return session_ ? session_->GetFreeOutputBufferSize() : 0;
}

bool THttpResponseOperator::Write(const void* data, int length)
{
    common::AutoLocker hold(lock_);
    return session_ && session_->ResponseWrite(data, length);
}

bool THttpResponseOperator::WriteFile(int descriptor, int64_t offset, int length)
{
    common::AutoLocker hold(lock_);
    return session_ && session_->ResponseWriteFile(descriptor, offset, length);
}

void THttpResponseOperator::Clear()
{
    common::AutoLocker hold(lock_);
    session_ = nullptr;
}

} // namespace communicate::detail
