// The reading of a JSON answer from outside (JsonReply: its count of what the reader would build,
// then Qt's reader) beside Qt's reader alone on the same bytes, for the shapes answers come in:
// compact as the service sends them, indented as a pretty-printer writes them, and padded with
// blanks to the most bytes their reader takes (a page of a list: 8 MiB; the launch splash: 64 KiB).
// The count is to cost a small share of the read it guards on every shape: the reading's CPU time
// is to stay within 1.2 times the reader's alone ("ratio").
#include "BenchRun.h"
#include "SongPage.h"

#include "foundation/JsonCount.h"
#include "foundation/JsonReply.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

QJsonObject splash()
{
    return QJsonObject{{"status", 1},
                       {"data", QJsonObject{{"id", 42},
                                            {"title", QStringLiteral("新年快乐 Happy New Year")},
                                            {"imgurl", "http://127.0.0.1:8090/demo-img/splash-1024x768.jpg"},
                                            {"starttime", "2026-01-01 00:00:00"},
                                            {"endtime", "2026-01-31 23:59:59"},
                                            {"showtime", 3}}}};
}

// The indented document with each line moved right by as many blanks as bring it to `bytes`.
QByteArray paddedTo(const QJsonObject& object, qsizetype bytes)
{
    const QList<QByteArray> lines = QJsonDocument(object).toJson(QJsonDocument::Indented).split('\n');
    qsizetype size = -1;
    for (const QByteArray& line : lines)
        size += line.size() + 1;
    const qsizetype pad = (bytes - size) / lines.size();
    QByteArray out;
    out.reserve(bytes);
    for (const QByteArray& line : lines)
        out += QByteArray(pad, ' ') + line + '\n';
    out.chop(1);
    return out;
}

struct Shape {
    const char* name;
    QByteArray bytes;
    JsonReply::Bounds bounds;
};

std::vector<Shape> shapes()
{
    const QJsonObject page = songPage(30);
    const QJsonObject longPage = songPage(400);
    return {
        {"page/compact", QJsonDocument(page).toJson(QJsonDocument::Compact), JsonReply::kPage},
        {"page/indented", QJsonDocument(page).toJson(QJsonDocument::Indented), JsonReply::kPage},
        {"page/padded", paddedTo(longPage, JsonReply::kPage.bytes), JsonReply::kPage},
        {"splash/compact", QJsonDocument(splash()).toJson(QJsonDocument::Compact), JsonReply::kSmall},
        {"splash/indented", QJsonDocument(splash()).toJson(QJsonDocument::Indented), JsonReply::kSmall},
        {"splash/padded", paddedTo(splash(), JsonReply::kSmall.bytes), JsonReply::kSmall},
    };
}

bool replyRead(const Shape& shape)
{
    const std::optional<QJsonObject> object = JsonReply::readObject(shape.bytes, shape.bounds, "answer");
    benchmark::DoNotOptimize(object);
    return object && !object->isEmpty();
}

bool readerRead(const Shape& shape)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(shape.bytes, &error).object();
    benchmark::DoNotOptimize(object);
    return error.error == QJsonParseError::NoError && !object.isEmpty();
}

// The CPU seconds of `times` reads of one kind, false in ok when one failed.
double cpuSecondsOf(int times, const std::function<bool()>& read, bool& ok)
{
    timespec from{}, to{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
    for (int i = 0; i < times; ++i)
        ok = read() && ok;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &to);
    return double(to.tv_sec - from.tv_sec) + double(to.tv_nsec - from.tv_nsec) * 1e-9;
}

// Each iteration reads the shape through JsonReply, then with Qt's reader alone, as many times
// each as make some 64 KiB of it: the ratio of their CPU times ("ratio") is taken of reads made
// side by side, so that what else the machine runs meanwhile weighs on both alike. The time is
// that of JsonReply's reads of an iteration.
void beside(benchmark::State& state, const Shape& shape)
{
    const int times = int(std::max<qsizetype>(1, (qsizetype(64) << 10) / shape.bytes.size()));
    double reply = 0, reader = 0;
    bool ok = true;
    for (auto _ : state) {
        const double once = cpuSecondsOf(times, [&] { return replyRead(shape); }, ok);
        reader += cpuSecondsOf(times, [&] { return readerRead(shape); }, ok);
        reply += once;
        state.SetIterationTime(once);
        if (!ok) {
            state.SkipWithError("the answer was refused");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * times * shape.bytes.size());
    state.counters["reader_us"] = benchmark::Counter(reader * 1e6 / times, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = reader > 0 ? reply / reader : 0;
}

// The count alone: the share of JsonReply's reading that is not Qt's.
void countAlone(benchmark::State& state, const Shape& shape)
{
    for (auto _ : state) {
        const JsonCount count = JsonCount::of(shape.bytes, shape.bounds.values, shape.bounds.characters);
        if (count.values > shape.bounds.values || count.characters > shape.bounds.characters) {
            state.SkipWithError("the answer was counted past its bounds");
            break;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * shape.bytes.size());
}

const bool registered = [] {
    for (const Shape& shape : shapes()) {
        benchmark::RegisterBenchmark((std::string("JsonReplyBesideQtReader/") + shape.name).c_str(),
                                     [shape](benchmark::State& s) { beside(s, shape); })
            ->UseManualTime();
        benchmark::RegisterBenchmark((std::string("JsonCount/") + shape.name).c_str(),
                                     [shape](benchmark::State& s) { countAlone(s, shape); });
    }
    return true;
}();

} // namespace

MUBIX_BENCHMARK_MAIN();
