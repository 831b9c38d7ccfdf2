#include "foundation/Crc32Scramble.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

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

void BM_CalcCRC32(benchmark::State& state)
{
    auto& data = buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcCRC32(data.data(), qint32(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// Scrambles the same buffer again each round; the content changes but the work does not.
void BM_Encode3(benchmark::State& state)
{
    auto& data = buffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Encode3(data.data(), qint32(data.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_ZlibCrc32(benchmark::State& state)
{
    auto& data = buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

} // namespace

BENCHMARK(BM_CalcCRC32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
