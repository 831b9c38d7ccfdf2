#include "p2p/common/Thread.h"

namespace common {

namespace {
struct StartArgs {
    Thread::Entry entry;
    void* argument;
};
} // namespace

// The thread gets its own copy of entry and argument, so it does not depend on the Thread
// object outliving it.
void* Thread::Run(void* args)
{
    StartArgs a = *static_cast<StartArgs*>(args);
    delete static_cast<StartArgs*>(args);
    a.entry(a.argument);
    return nullptr;
}

bool Thread::Start(Entry entry, void* argument)
{
    entry_ = entry;
    argument_ = argument;
    auto* args = new StartArgs{entry, argument};
    if (pthread_create(&handle_, nullptr, &Thread::Run, args) != 0) {
        delete args;
        return false;
    }
    held_ = true;
    return true;
}

// A joined thread is no longer held: detaching it later (the destructor does) would act on a
// handle the system may have given to another thread.
bool Thread::Wait()
{
    if (held_)
        pthread_join(handle_, nullptr);
    held_ = false;
    return true;
}

bool Thread::Stop(bool wait)
{
    if (!held_)
        return false;
    if (wait)
        pthread_join(handle_, nullptr);
    else
        pthread_detach(handle_);
    held_ = false;
    return true;
}

} // namespace common
