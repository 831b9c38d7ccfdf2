/*
 * Connects the C-style callbacks of an HTTP reply to the virtual handlers of a helper object.
 * CreateReply registers the helper and a context under a number and gives the reply that number in
 * place of a pointer. Each callback looks it up and calls the helper, or does nothing if the entry
 * is gone. One lock guards the registry and is held during the handler call, so removing a helper
 * from another thread waits until its running handler returns. After that no callback reaches it.
 */
#include "p2p/mvproxy/HttpStreamReplyHelper.h"

#include <atomic>

namespace mubix_p2p::detail {

namespace {

// Tokens are drawn from a counter that never repeats, so a late callback of an old reply can
// never reach a newer registration.
uintptr_t freshToken()
{
    // Counting starts at 1, so the first token is not a null pointer once cast.
    static std::atomic<uintptr_t> next{1};
    return next.fetch_add(1);
}

} // namespace

common::Locker& HttpStreamReplyHelper::callLocker()
{
    static common::Locker lock;
    return lock;
}

std::map<uintptr_t, HttpStreamReplyHelper::HelperNode>& HttpStreamReplyHelper::safeCallers()
{
    // Callers must hold callLocker() for as long as they use the map or an iterator into it.
    static std::map<uintptr_t, HelperNode> callers;
    return callers;
}

// The derived part is already gone here. A derived class whose handlers use its own fields must
// therefore unregister in its own destructor, as HttpDownloadSource does.
HttpStreamReplyHelper::~HttpStreamReplyHelper() { RemoveAllSafeCaller(this); }

communicate::THttpStreamReply* HttpStreamReplyHelper::CreateReply(int begin, int end, unsigned long context,
                                                                  int blockSize)
{
    auto* reply = new communicate::THttpStreamReply();
    reply->SetBlockSize(blockSize);
    // The end is inclusive, so bytes 2048 to 4095 give a length of 2048. A negative begin or end
    // passes -1 as the length, which is how HttpDownloadSource asks for everything to the end.
    reply->SetRanges(begin, begin >= 0 && end >= 0 ? end + 1 - begin : -1);
    reply->SetCallback(&CallbackHttpStream, &CallbackHttpStreamValid, &CallbackHttpStreamClean,
                       AddSafeCaller(this, context));
    if (TakesPipedStream())
        reply->SetPipeCallback(&CallbackHttpStreamPipe);
    return reply;
}

void* HttpStreamReplyHelper::AddSafeCaller(HttpStreamReplyHelper* target, unsigned long context)
{
    const uintptr_t token = freshToken();
    common::AutoLocker hold(callLocker());
    safeCallers().emplace(token, HelperNode{target, context});
    return reinterpret_cast<void*>(token);
}

void HttpStreamReplyHelper::RemoveSafeCaller(HttpStreamReplyHelper* target, unsigned long context)
{
    common::AutoLocker hold(callLocker());
    auto& map = safeCallers();
    // One target may have several registrations with the same context, for example when a run is
    // requested again from the same first block, so the scan does not stop at the first match.
    for (auto it = map.begin(); it != map.end();)
        it = it->second.target == target && it->second.context == context ? map.erase(it) : std::next(it);
}

void HttpStreamReplyHelper::RemoveAllSafeCaller(HttpStreamReplyHelper* target)
{
    common::AutoLocker hold(callLocker());
    auto& map = safeCallers();
    for (auto it = map.begin(); it != map.end();)
        it = it->second.target == target ? map.erase(it) : std::next(it);
}

size_t HttpStreamReplyHelper::SafeCallerCount()
{
    common::AutoLocker hold(callLocker());
    return safeCallers().size();
}

template <class Call> int HttpStreamReplyHelper::Route(void* token, Call call)
{
    common::AutoLocker hold(callLocker());
    auto it = safeCallers().find(reinterpret_cast<uintptr_t>(token));
    // An unknown token is answered with -1, the value HttpDownloadSource's handlers also return
    // once a request is finished or refused.
    if (it == safeCallers().end())
        return -1;
    bool remove = false;
    const int result = call(*it->second.target, it->second.context, remove);
    // The entry survives the call unless the handler sets the flag, since one reply makes several
    // callbacks. The iterator is used after the call, so a handler must drop its own entry through
    // the flag and not erase it directly.
    if (remove)
        safeCallers().erase(it);
    return result;
}

int HttpStreamReplyHelper::CallbackHttpStream(void* token, int offset, const unsigned char* data, int length,
                                              int contentLength, int64_t serial)
{
    return Route(token, [&](HttpStreamReplyHelper& target, unsigned long context, bool& remove) {
        return target.DealHttpStream(offset, data, length, contentLength, serial, context, remove);
    });
}

int HttpStreamReplyHelper::DealHttpStreamPipe(int, int, int, int, int64_t, unsigned long, bool& remove)
{
    remove = true; // never offered: TakesPipedStream() is false
    return -1;
}

int HttpStreamReplyHelper::CallbackHttpStreamPipe(void* token, int offset, int pipe, int length, int contentLength,
                                                  int64_t serial)
{
    return Route(token, [&](HttpStreamReplyHelper& target, unsigned long context, bool& remove) {
        return target.DealHttpStreamPipe(offset, pipe, length, contentLength, serial, context, remove);
    });
}

int HttpStreamReplyHelper::CallbackHttpStreamValid(void* token, int64_t serial, communicate::KNetworkError error,
                                                   int status, int contentLength, int totalSize)
{
    return Route(token, [&](HttpStreamReplyHelper& target, unsigned long context, bool& remove) {
        return target.DealHttpStreamValid(serial, error, status, contentLength, totalSize, context, remove);
    });
}

void HttpStreamReplyHelper::CallbackHttpStreamClean(void* token)
{
    common::AutoLocker hold(callLocker());
    auto it = safeCallers().find(reinterpret_cast<uintptr_t>(token));
    if (it == safeCallers().end())
        return;
    // The handler runs before the erase because its target and context are read from the entry.
    // Afterwards the token is unknown, and any later callback with it is ignored.
    it->second.target->DealHttpStreamClean(it->second.context);
    safeCallers().erase(it);
}

} // namespace mubix_p2p::detail
