#pragma once

#include "p2p/communicate/service/RefCounter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace communicate {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The writer through which a route writes its response: status and headers, then the body.
class HttpResponseOperator : public RefCounter {
public:
    // size -1: a body of unknown length, sent chunked.
    virtual bool Create(int status, int size, const HeaderList& headers) = 0;
    virtual int GetFreeBufferSize() = 0;
    // Blocks until the response can take body bytes without holding them back: on the road that
    // sends them at once, until nothing written before waits to go out and the socket has room;
    // else until the buffer has room. Answers the free buffer size, at most 0 once the response
    // can take nothing more (the player left, the server stopped). For a route's own writing
    // thread: a route's create runs on the server's worker, which makes the room, and its check
    // on the network thread, which moves every route, so neither may wait here.
    virtual int WaitForRoom() = 0;
    // length > 0 adds body bytes, 0 ends a chunked body, < 0 ends the response early.
    virtual bool Write(const void* data, int length) = 0;
    // Adds body bytes that are already in a file: the server sends them from the file, so they
    // are neither copied here nor count against the free buffer size. The descriptor stays the
    // caller's; it must stay open while this call runs.
    virtual bool WriteFile(int descriptor, int64_t offset, int length) = 0;

    bool CreateInRedirect(const std::string& url) { return Create(302, 0, {{"Location", url}}); }
};

} // namespace communicate
