#pragma once

#include <functional>
#include <mutex>
#include <utility>

// A function a test installs to watch an engine thread at one point of its work, or to hold it
// there; empty in the application. It is called on a copy taken under the hook's own lock, with no
// engine lock held, so that a held thread keeps nobody else from the engine.
template <typename... Args>
class EngineHook {
public:
    void set(std::function<void(Args...)> hook)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_hook = std::move(hook);
    }

    void operator()(Args... args) const
    {
        std::function<void(Args...)> hook;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            hook = m_hook;
        }
        if (hook)
            hook(args...);
    }

private:
    mutable std::mutex m_mutex;
    std::function<void(Args...)> m_hook;
};
