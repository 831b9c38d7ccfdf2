#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/service/HttpResponseOperator.h"

namespace communicate::detail {

class CHttpSession;

// The writer handed to a route; it forwards to its session until the session detaches it.
// Its own lock makes a late call from the route's thread safe against that detachment.
class THttpResponseOperator : public HttpResponseOperator {
public:
    explicit THttpResponseOperator(CHttpSession* session)
        : session_(session)
    {
    }

    bool Create(int status, int size, const HeaderList& headers) override;
    int GetFreeBufferSize() override;
    bool Write(const void* data, int length) override;
    bool WriteFile(int descriptor, int64_t offset, int length) override;
    void Clear();

private:
    common::Locker lock_;
    CHttpSession* session_;
};

} // namespace communicate::detail
