#pragma once

#include <sched.h>

#include <cstdio>

// The origin of a benchmark stands for a server on another machine: its threads get a core of
// their own and every other thread (players, proxies, the engine) the cores left, so the origin
// sending at full speed never takes the core of a reader waiting for its first bytes. Left in
// place, the scheduler wakes the origin on its requester's core, and the requester, preempted,
// waits until the origin's socket is full (about 0.7 ms here) before it reads the first byte.
//
// Constructed first, it moves the constructing thread to the last core it may use, so threads
// started next (the origin's) run there; Release() then moves the thread to the other cores,
// where threads started afterwards stay. With a single core nothing moves.
class OriginCore {
public:
    OriginCore()
    {
        CPU_ZERO(&all_);
        if (sched_getaffinity(0, sizeof all_, &all_) != 0 || CPU_COUNT(&all_) < 2)
            return;
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
            if (CPU_ISSET(cpu, &all_)) {
                origin_ = cpu;
                break;
            }
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(origin_, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) {
            std::perror("origin core");
            origin_ = -1;
        }
    }
    void Release()
    {
        if (origin_ < 0)
            return;
        cpu_set_t rest = all_;
        CPU_CLR(origin_, &rest);
        if (sched_setaffinity(0, sizeof rest, &rest) != 0)
            std::perror("reader cores");
        std::fprintf(stderr, "the origin runs on core %d, everything else on the %d other cores\n", origin_,
                     CPU_COUNT(&rest));
    }

private:
    cpu_set_t all_;
    int origin_ = -1;
};
