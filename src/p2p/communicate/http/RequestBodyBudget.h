#pragma once

#include <atomic>
#include <cstddef>

namespace communicate::detail {

// The bytes that the requests of every connection a local server accepted may hold in memory
// together, taken and given back by their sessions. One connection's bound alone lets many
// connections hold its bound each.
class RequestBodyBudget {
public:
    explicit RequestBodyBudget(size_t capacity) : m_Capacity(capacity), m_Free(capacity) {}

    size_t Capacity() const { return m_Capacity; }
    // Takes bytes of the budget; false, taking nothing, when that many are not free.
    bool Take(size_t bytes);
    void Give(size_t bytes) { m_Free.fetch_add(bytes); }

private:
    const size_t m_Capacity;
    std::atomic<size_t> m_Free;
};

} // namespace communicate::detail
