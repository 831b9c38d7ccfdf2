#pragma once

#include <memory>
#include <mutex>

namespace platform {

// A process-wide instance of Base that tests may replace: made as a Default on first use, and
// again after set(nullptr). A class with a private constructor befriends SharedInstance. Callers that may race with a replacement hold the shared pointer.
// A replaced instance is destroyed outside the lock, so its destructor may use the instance.
template <typename Base, typename Default>
class SharedInstance {
public:
    static std::shared_ptr<Base> get()
    {
        std::lock_guard lock(mutex());
        if (!holder())
            holder() = std::shared_ptr<Default>(new Default);
        return holder();
    }

    static void set(std::shared_ptr<Base> instance)
    {
        {
            std::lock_guard lock(mutex());
            holder().swap(instance);
        }
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<Base>& holder()
    {
        static std::shared_ptr<Base> h;
        return h;
    }
};

} // namespace platform
