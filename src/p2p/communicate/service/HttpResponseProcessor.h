/*
 * Wraps a route's four C callbacks and their shared context as one counted object, so that a
 * server can hold a route without knowing its type. A request is offered to Filter first, and
 * Create is meant for the route that accepted it. Check is polled between requests, and Over
 * carries the session id that Create was given.
 */
#pragma once

#include "p2p/communicate/service/HttpResponseOperator.h"
#include "p2p/communicate/service/RefCounter.h"

#include <cstdint>
#include <string>

namespace communicate {

// One route of the local HTTP server, as plain callbacks with a context.
class HttpResponseProcessor : public RefCounter {
public:
    using FilterFn = bool (*)(void* context, const std::string& host, const std::string& path);
    using CreateFn = bool (*)(void* context, int64_t sessionId, const std::string& host, const std::string& path,
                              const HeaderList& headers, const unsigned char* body, int length,
                              HttpResponseOperator* op);
    // True while the route has answers under way, so the network thread passes again soon.
    using CheckFn = bool (*)(void* context);
    using OverFn = void (*)(void* context, int64_t sessionId);

    // Any callback may be null: a missing filter, create or check then answers false, and a
    // missing over does nothing.
    HttpResponseProcessor(void* context, FilterFn filter, CreateFn create, CheckFn check, OverFn over)
        : context_(context)
        , filter_(filter)
        , create_(create)
        , check_(check)
        , over_(over)
    {
    }

    bool Filter(const std::string& host, const std::string& path) { return filter_ && filter_(context_, host, path); }
    bool Create(int64_t sessionId, const std::string& host, const std::string& path, const HeaderList& headers,
                const unsigned char* body, int length, HttpResponseOperator* op)
    {
        return create_ && create_(context_, sessionId, host, path, headers, body, length, op);
    }
    bool Check() { return check_ && check_(context_); }
    void Over(int64_t sessionId)
    {
        if (over_)
            over_(context_, sessionId);
    }

private:
    // Passed back to each callback as it is and not deleted here, so its owner must keep it alive
    // as long as the route.
    void* context_;
    FilterFn filter_;
    CreateFn create_;
    CheckFn check_;
    OverFn over_;
};

} // namespace communicate
