#include "BenchRun.h"

#include "foundation/Crc32Scramble.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr size_t kBufferSize = 16u << 20;

std::vector<unsigned char>& buffer()
{
    static std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(kBufferSize);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
        return d;
    }();
    return data;
}

// Bodies of the sizes the protocol frames: a short command, a list page, and a long body, where
// the cost per call and the cost per byte show apart.
void bodySizes(benchmark::internal::Benchmark* b)
{
    b->Arg(64)->Arg(4096)->Arg(int64_t(kBufferSize));
}

void BM_CalcCRC32(benchmark::State& state)
{
    auto& data = buffer();
    const auto length = qint32(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcCRC32(data.data(), length));
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}

// The checksum and the scrambling of a body; the same buffer is scrambled again each round, so
// its content changes but the work does not.
void BM_Encode3(benchmark::State& state)
{
    auto& data = buffer();
    const auto length = qint32(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Encode3(data.data(), length));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}

} // namespace

BENCHMARK(BM_CalcCRC32)->Apply(bodySizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode3)->Apply(bodySizes)->Unit(benchmark::kMicrosecond);

MUBIX_BENCHMARK_MAIN();
