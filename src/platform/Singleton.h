#pragma once

#include "platform/SharedInstance.h"

#include <utility>

namespace platform {

// A process-wide instance of T made on first use, safely from any thread, that tests and
// shutdown drop with reset(). Callers hold the pointer for as long as they use the instance, so
// a reset never frees it under them. The old instance is destroyed outside the lock, so its
// destructor may use other singletons. A T with a private constructor befriends
// SharedInstance<T, T>.
template <typename T> class Singleton {
public:
    static std::shared_ptr<T> shared() { return SharedInstance<T, T>::get(); }
    // As shared(); started(instance) runs once on a new instance, outside the lock.
    template <typename Started> static std::shared_ptr<T> shared(Started&& started)
    {
        return SharedInstance<T, T>::get(std::forward<Started>(started));
    }
    static std::shared_ptr<T> current() { return SharedInstance<T, T>::current(); }
    static std::shared_ptr<T> currentIfFree() { return SharedInstance<T, T>::currentIfFree(); }
    static void reset() { SharedInstance<T, T>::set(nullptr); }
};

} // namespace platform
