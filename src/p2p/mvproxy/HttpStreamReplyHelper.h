#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/service/THttpStreamReply.h"

#include <cstdint>
#include <map>

namespace mubix_p2p::detail {

// The base of objects that fetch through streamed replies. A reply calls back from the network
// side, possibly after its asker is gone, so its callbacks reach the asker only through a
// process-wide registry of live registrations; a callback whose registration is gone is dropped.
// Every routed callback runs under the registry's lock, which is not recursive: a handler ends
// its own registration through the remove flag, never through the registry calls.
class HttpStreamReplyHelper {
public:
    HttpStreamReplyHelper() = default;
    virtual ~HttpStreamReplyHelper();
    HttpStreamReplyHelper(const HttpStreamReplyHelper&) = delete;
    HttpStreamReplyHelper& operator=(const HttpStreamReplyHelper&) = delete;

    virtual int DealHttpStream(int offset, const unsigned char* data, int length, int contentLength, int64_t serial,
                               unsigned long context, bool& remove) = 0;
    virtual int DealHttpStreamValid(int64_t serial, communicate::KNetworkError error, int status, int contentLength,
                                    int totalSize, unsigned long context, bool& remove) = 0;
    virtual void DealHttpStreamClean(unsigned long context) = 0;
    // A helper that writes the body to a file may take it from a pipe (see THttpStreamReply).
    virtual bool TakesPipedStream() const { return false; }
    virtual int DealHttpStreamPipe(int offset, int pipe, int length, int contentLength, int64_t serial,
                                   unsigned long context, bool& remove);

    // A new unreferenced reply for bytes begin..end (inclusive; -1 open), registered under context.
    communicate::THttpStreamReply* CreateReply(int begin, int end, unsigned long context, int blockSize);

    static void* AddSafeCaller(HttpStreamReplyHelper* target, unsigned long context);
    static void RemoveSafeCaller(HttpStreamReplyHelper* target, unsigned long context);
    static void RemoveAllSafeCaller(HttpStreamReplyHelper* target);
    static size_t SafeCallerCount();

    static int CallbackHttpStream(void* token, int offset, const unsigned char* data, int length, int contentLength,
                                  int64_t serial);
    static int CallbackHttpStreamValid(void* token, int64_t serial, communicate::KNetworkError error, int status,
                                       int contentLength, int totalSize);
    static int CallbackHttpStreamPipe(void* token, int offset, int pipe, int length, int contentLength, int64_t serial);
    static void CallbackHttpStreamClean(void* token);

private:
    struct HelperNode {
        HttpStreamReplyHelper* target;
        unsigned long context;
    };
    // Runs call(target, context, remove) for the token's live registration under the registry's
    // lock; -1 when it is gone.
    template <class Call> static int Route(void* token, Call call);
    static common::Locker& callLocker();
    static std::map<uintptr_t, HelperNode>& safeCallers();
};

} // namespace mubix_p2p::detail
