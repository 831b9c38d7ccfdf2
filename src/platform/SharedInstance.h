#pragma once

#include <condition_variable>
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

    // The instance if one was made, without waiting: null as well while another thread holds the
    // lock, which it does while it makes the instance (a constructor that may wait for the disk).
    static std::shared_ptr<Base> currentIfFree()
    {
        std::unique_lock lock(mutex(), std::try_to_lock);
        return lock.owns_lock() ? holder() : nullptr;
    }

    static void set(std::shared_ptr<Base> instance)
    {
        {
            std::lock_guard lock(mutex());
            holder().swap(instance);
        }
    }

    // Forgets the instance, waits until every other holder has let it go, and destroys it on the
    // calling thread, for an instance whose destructor joins threads that may hold it. An instance
    // set from outside (a test's replacement) is only dropped.
    static void destroy()
    {
        std::shared_ptr<Base> instance;
        {
            std::lock_guard lock(mutex());
            holder().swap(instance);
        }
        Release* release = instance ? std::get_deleter<Release>(instance) : nullptr;
        if (!release)
            return;
        const std::shared_ptr<Handoff> handoff = release->handoff;
        {
            std::lock_guard lock(handoff->mutex);
            handoff->claimed = true;
        }
        instance.reset();
        Default* last = nullptr;
        {
            std::unique_lock lock(handoff->mutex);
            handoff->released.wait(lock, [&] { return handoff->instance != nullptr; });
            last = handoff->instance;
        }
        delete last;
    }

private:
    // Where the last holder of a made instance hands it to a waiting destroy().
    struct Handoff {
        std::mutex mutex;
        std::condition_variable released;
        bool claimed = false;
        Default* instance = nullptr;
    };
    // The deleter of a made instance: the last holder deletes it, unless destroy() claimed it.
    struct Release {
        std::shared_ptr<Handoff> handoff = std::make_shared<Handoff>();
        void operator()(Default* instance) const
        {
            std::unique_lock lock(handoff->mutex);
            if (!handoff->claimed) {
                lock.unlock();
                delete instance;
                return;
            }
            handoff->instance = instance;
            handoff->released.notify_all();
        }
    };

    // Deleted from here, so that a befriended class may keep its destructor private too.
    static std::shared_ptr<Default> make() { return std::shared_ptr<Default>(new Default, Release{}); }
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
