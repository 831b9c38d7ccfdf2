#pragma once

#include <cstdint>
#include <pthread.h>

namespace common {

// A POSIX thread running entry(argument). The destructor forgets a running thread without
// joining it; owners that need it ended call Wait or Stop(true) first.
class Thread {
public:
    using Entry = uint32_t (*)(void*);

    Thread() = default;
    ~Thread() { Stop(false); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Start(Entry entry, void* argument);
    bool Wait();
    bool Stop(bool wait);

private:
    static void* Run(void* args);

    pthread_t handle_{};
    bool held_ = false;
    Entry entry_ = nullptr;
    void* argument_ = nullptr;
};

} // namespace common
