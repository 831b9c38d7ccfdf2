#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

// How every benchmark runs: its main hands the command line to bench::run, which ends with status
// 1 when a benchmark's work failed (it said so with State::SkipWithError) or none ran, so that a
// run whose work failed never passes for a measurement.
//
// MUBIX_BENCH_SMOKE=1 runs every benchmark's work once and reports nothing worth reading: a check
// that the benchmarks still do their work, wherever they run from, without spending a
// measurement's time. Counts of iterations and minimum times a benchmark names go through
// bench::iterations and bench::minTime for it.
namespace bench {

inline bool smoke() { return qEnvironmentVariableIntValue("MUBIX_BENCH_SMOKE") == 1; }

inline benchmark::IterationCount iterations(benchmark::IterationCount measured) { return smoke() ? 1 : measured; }

// The library takes no minimum time of 0 a benchmark names; a nanosecond is one iteration.
inline double minTime(double measuredSeconds) { return smoke() ? 1e-9 : measuredSeconds; }

// Hands every report to the reporter the command line asks for, and counts the failed runs.
class FailureCountingReporter : public benchmark::BenchmarkReporter {
public:
    FailureCountingReporter()
        : m_shown(benchmark::CreateDefaultDisplayReporter())
    {
    }
    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++m_failed;
                std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        }
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }
    int failed() const { return m_failed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_shown;
    int m_failed = 0;
};

// Runs the benchmarks the command line names: 0 when each did its work, 1 otherwise.
inline int run(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    // Before the command line's own flags, which win over it.
    static char oneIteration[] = "--benchmark_min_time=0";
    if (smoke() && !args.empty())
        args.insert(args.begin() + 1, oneIteration);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    FailureCountingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0) {
        std::fprintf(stderr, "no benchmark ran\n");
        return 1;
    }
    if (reporter.failed() > 0) {
        std::fprintf(stderr, "%d of the runs failed: their times measured no work\n", reporter.failed());
        return 1;
    }
    return 0;
}

} // namespace bench

// The main of a benchmark that shows nothing, written MUBIX_BENCHMARK_MAIN(); as google
// benchmark's own. The application object tells the application's code the executable's folder,
// where it finds the files it reads (its resources, a prepared database); without one, that
// folder was the one the benchmark was started from.
#define MUBIX_BENCHMARK_MAIN()                                                                                 \
    int main(int argc, char** argv)                                                                            \
    {                                                                                                          \
        QCoreApplication app(argc, argv);                                                                      \
        return bench::run(argc, argv);                                                                         \
    }                                                                                                          \
    int main(int, char**)
