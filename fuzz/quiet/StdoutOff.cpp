// Linked into every fuzz target: the network core traces refused input on standard output, and
// a fuzzer feeds it little else. Standard output goes nowhere; the fuzzer and the replay report
// on standard error.
#include <cstdio>

namespace {

const bool g_stdoutOff = std::freopen("/dev/null", "w", stdout) != nullptr;

} // namespace
