#pragma once

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define MUBIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MUBIX_THREAD_SANITIZER 1
#endif
#endif

#ifdef MUBIX_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace platform {

// Work given to another thread through Qt (a queued call, a thread pool's queue). Qt orders the
// hand-over with its own locks, which ThreadSanitizer cannot see as Qt is not built with it, so
// without this the work's captures look written by one thread and read by another unordered.
// The wrapper tells the sanitizer of the order: each copy is released where it is made, and
// acquired before it runs or goes. A run is released again as it ends: Qt lets go of a queued
// call on whichever of the two threads drops the last reference, which may be the sending one
// after the receiving one has run it. Without the sanitizer it is the work itself.
template <typename F> class HandedOff {
public:
    explicit HandedOff(F work)
        : m_work(std::move(work))
    {
        published();
    }
    HandedOff(HandedOff&& other) noexcept(std::is_nothrow_move_constructible_v<F>)
        : m_work(std::move(other.m_work))
    {
        published();
    }
    HandedOff(const HandedOff& other)
        : m_work(other.m_work)
    {
        published();
    }
    HandedOff& operator=(const HandedOff&) = delete;
    HandedOff& operator=(HandedOff&&) = delete;
    ~HandedOff() { received(); }

    template <typename... Args> decltype(auto) operator()(Args&&... args)
    {
        received();
        const RunOver over{*this};
        return m_work(std::forward<Args>(args)...);
    }

private:
    struct RunOver {
        HandedOff& work;
        ~RunOver() { work.published(); }
    };

    void published()
    {
#ifdef MUBIX_THREAD_SANITIZER
        __tsan_release(this);
#endif
    }
    void received()
    {
#ifdef MUBIX_THREAD_SANITIZER
        __tsan_acquire(this);
#endif
    }

    F m_work;
};

template <typename F> HandedOff<std::decay_t<F>> handOff(F&& work)
{
    return HandedOff<std::decay_t<F>>(std::forward<F>(work));
}

} // namespace platform
