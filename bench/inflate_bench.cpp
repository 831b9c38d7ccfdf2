// gzipUnpack against a bare zlib inflate of the same gzip reply into a buffer of the exact size.
#include "BenchRun.h"

#include "foundation/NSDataCdnProtocol.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QRandomGenerator>

namespace {

// A JSON-like song listing of about `size` bytes, compressing roughly 5:1.
QByteArray listingReply(qsizetype size)
{
    // The fixed seed gives the same text on every run, so packed sizes and timings can be compared
    // between runs.
    QRandomGenerator rng(42);
    QByteArray text("{\"status\":1,\"data\":[");
    while (text.size() < size) {
        const quint32 id = rng.generate();
        // The bitrate takes one of three values: an id of 5 gives 128 + 2 * 64 = 256.
        text += "{\"id\":" + QByteArray::number(id) + ",\"title\":\"Song " + QByteArray::number(id % 9973)
            + "\",\"hash\":\"" + QByteArray::number(rng.generate64(), 16) + QByteArray::number(rng.generate64(), 16)
            + "\",\"bitrate\":" + QByteArray::number(128 + id % 3 * 64) + "},";
    }
    // Drops the comma after the last entry so that the array closes as valid JSON; size must
    // exceed the 20-byte opening, or there is no entry and the bracket goes instead.
    text.chop(1);
    return text + "]}";
}

// Highly redundant text: one stream byte inflates to hundreds.
QByteArray repetitiveReply(qsizetype size)
{
    return QByteArray("{\"status\":1,\"lyric\":\"") + QByteArray(size, 'a') + "\"}";
}

// Needs the exact unpacked size, since one Z_FINISH call must fit the whole output. zlib's results
// are not looked at here; run() compares the bytes.
QByteArray bareInflate(const QByteArray& packed, qsizetype originalSize)
{
    QByteArray out(originalSize, Qt::Uninitialized);
    z_stream s{};
    // 15 is the largest window, 32 KiB; adding 32 makes zlib detect a gzip or zlib header.
    inflateInit2(&s, 15 + 32);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    s.avail_in = uInt(packed.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return out;
}

void run(benchmark::State& state, const QByteArray& original, bool bare)
{
    // Packed once, ahead of the timed loop.
    const QByteArray packed = NSDataCdnProtocol::gzipData(original);
    for (auto _ : state) {
        QByteArray out = bare ? bareInflate(packed, original.size()) : NSDataCdnProtocol::gzipUnpack(packed);
        benchmark::DoNotOptimize(out.data());
        // This comparison is timed too, at the same cost for both ways of unpacking.
        if (out != original) {
            state.SkipWithError("the reply did not unpack to what was packed");
            break;
        }
    }
    // Counts unpacked bytes, so the rate is that of the output.
    state.SetBytesProcessed(state.iterations() * original.size());
    state.counters["ratio"] = double(original.size()) / double(packed.size());
}

const QByteArray& listing()
{
    // Built on the first call and then shared by both listing benchmarks, before either starts its
    // timed loop.
    static const QByteArray data = listingReply(8 << 20);
    return data;
}

const QByteArray& repetitive()
{
    static const QByteArray data = repetitiveReply(8 << 20);
    return data;
}

void BM_GzipUnpackListing(benchmark::State& s) { run(s, listing(), false); }
void BM_BareInflateListing(benchmark::State& s) { run(s, listing(), true); }
void BM_GzipUnpackRepetitive(benchmark::State& s) { run(s, repetitive(), false); }
void BM_BareInflateRepetitive(benchmark::State& s) { run(s, repetitive(), true); }

} // namespace

BENCHMARK(BM_GzipUnpackListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipUnpackRepetitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateRepetitive)->Unit(benchmark::kMillisecond);

MUBIX_BENCHMARK_MAIN();
