#pragma once

#include <memory>
#include <mutex>

namespace platform {

// A process-wide instance of T made on first use, safely from any thread, that tests (and
// shutdown) can drop. The old instance is destroyed outside the lock, so its destructor may
// use other singletons.
template <typename T>
class Singleton {
public:
    static T& instance()
    {
        std::lock_guard lock(mutex());
        if (!holder())
            holder() = std::make_unique<T>();
        return *holder();
    }

    static void reset()
    {
        std::unique_ptr<T> old;
        {
            std::lock_guard lock(mutex());
            old.swap(holder());
        }
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::unique_ptr<T>& holder()
    {
        static std::unique_ptr<T> h;
        return h;
    }
};

} // namespace platform
