#pragma once

#include <memory>
#include <mutex>

namespace platform {

// A process-wide instance of Base that tests may replace: made as a Default on first use, and
// again after set(nullptr). A class with a private constructor befriends SharedInstance. Callers
// hold the shared pointer while they use the instance, so a replacement never frees it under
// them. A replaced instance is destroyed outside the lock, so its destructor may use the instance.
// Shutdown releases instances explicitly with set(nullptr); one left at exit is never destroyed,
// as static destruction would end it in no order, after singletons that still use it.
template <typename Base, typename Default> class SharedInstance {
public:
    static std::shared_ptr<Base> get()
    {
        std::lock_guard lock(mutex());
        if (!holder())
            holder() = make();
        return holder();
    }

    // As get(); when this call made the instance, runs started(instance) outside the lock, for
    // work that may itself ask for the instance.
    template <typename Started> static std::shared_ptr<Base> get(Started&& started)
    {
        std::shared_ptr<Default> made;
        {
            std::lock_guard lock(mutex());
            if (holder())
                return holder();
            made = make();
            holder() = made;
        }
        started(made);
        return made;
    }

    // The instance if one was made, without making one.
    static std::shared_ptr<Base> current()
    {
        std::lock_guard lock(mutex());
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
    // Deleted from here, so that a befriended class may keep its destructor private too.
    static std::shared_ptr<Default> make()
    {
        return std::shared_ptr<Default>(new Default, [](Default* instance) { delete instance; });
    }
    static std::mutex& mutex()
    {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::shared_ptr<Base>& holder()
    {
        static auto* h = new std::shared_ptr<Base>;
        return *h;
    }
};

} // namespace platform
