// Linked into every benchmark: the process ends after a bound of wall time, so a benchmark that
// hangs fails (exit status 124, as `timeout` gives) instead of running for ever. The bound is
// MUBIX_BENCH_BOUND_S seconds when set (0 lifts it), else 20 minutes for each repetition asked for.
// The processes the benchmark started (services, players, servers, and theirs) end with it: none
// is left running.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The repetitions asked for on the command line (--benchmark_repetitions=N), at least 1. Read
// from /proc, as the bound starts before main() sees its arguments.
long repetitions()
{
    std::ifstream cmdline("/proc/self/cmdline");
    const std::string flag = "--benchmark_repetitions=";
    long asked = 1;
    for (std::string arg; std::getline(cmdline, arg, '\0');) {
        if (arg.compare(0, flag.size(), flag) == 0)
            asked = std::strtol(arg.c_str() + flag.size(), nullptr, 10);
    }
    return asked > 1 ? asked : 1;
}

// 20 minutes for each repetition asked for, unless MUBIX_BENCH_BOUND_S says otherwise.
long boundSeconds()
{
    const long byDefault = 20 * 60 * repetitions();
    const char* text = std::getenv("MUBIX_BENCH_BOUND_S");
    if (!text || !*text)
        return byDefault;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (*end != '\0' || seconds < 0) {
        std::fprintf(stderr, "MUBIX_BENCH_BOUND_S=%s is not a number of seconds; the bound stays %ld s\n", text,
                     byDefault);
        return byDefault;
    }
    return seconds;
}

struct ProcessState {
    pid_t parent = 0;
    char state = '?';
};

// The parent and run state of a process, from /proc/<pid>/stat ("pid (name) state ppid ...").
bool readState(pid_t pid, ProcessState& out)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size())
        return false;
    out.state = line[close + 2];
    out.parent = pid_t(std::atol(line.c_str() + close + 4));
    return true;
}

// Every process below this one, each before its own children.
std::vector<pid_t> descendants()
{
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            const pid_t pid = pid_t(std::atol(entry->d_name));
            ProcessState s;
            if (pid > 0 && readState(pid, s))
                children.emplace(s.parent, pid);
        }
        closedir(proc);
    }
    std::vector<pid_t> found{getpid()};
    for (size_t i = 0; i < found.size(); ++i) {
        const auto [from, to] = children.equal_range(found[i]);
        for (auto it = from; it != to; ++it)
            found.push_back(it->second);
    }
    found.erase(found.begin());
    return found;
}

bool running(pid_t pid)
{
    ProcessState s;
    return readState(pid, s) && s.state != 'Z';
}

// Asks the processes below this one to end, and ends those still there after two seconds.
// False when there were none.
bool endDescendants()
{
    const std::vector<pid_t> pids = descendants();
    for (pid_t pid : pids)
        kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (pid_t pid : pids) {
        while (running(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (running(pid))
            kill(pid, SIGKILL);
    }
    return !pids.empty();
}

struct Bound {
    Bound()
    {
        const long seconds = boundSeconds();
        if (seconds == 0)
            return;
        std::thread([seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            std::fprintf(stderr, "the benchmark still ran after %ld s (MUBIX_BENCH_BOUND_S): ended as hung\n", seconds);
            // The benchmark runs on meanwhile and may start another process (the next
            // repetition's service): the round is repeated until none is left.
            for (int round = 0; round < 10 && endDescendants(); ++round) {
            }
            std::fflush(nullptr);
            std::_Exit(124);
        }).detach();
    }
};

const Bound g_bound;

} // namespace
