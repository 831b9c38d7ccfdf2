#pragma once

#include "platform/SharedInstance.h"

namespace platform {

// A process-wide instance of T made on first use, safely from any thread, that tests (and
// shutdown) can drop. The old instance is destroyed outside the lock, so its destructor may
// use other singletons. A T with a private constructor befriends SharedInstance<T, T>.
template <typename T>
class Singleton {
public:
    static T& instance() { return *SharedInstance<T, T>::get(); }
    static void reset() { SharedInstance<T, T>::set(nullptr); }
};

} // namespace platform
