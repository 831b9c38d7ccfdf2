/*
 * Creates the mutex with default attributes and destroys it, so it must be unlocked by then.
 */
#include "p2p/common/Locker.h"

namespace common {

Locker::Locker(bool) { pthread_mutex_init(&mutex_, nullptr); }

Locker::~Locker() { pthread_mutex_destroy(&mutex_); }

} // namespace common
