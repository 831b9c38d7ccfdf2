// CPU per second of song of the now-playing screen's lyric views following the engine's position,
// announced every 0.005 s: 200 positions per second of song, each through the notification the
// engine posts, with the glide timer's 5 ms steps in between. The goal is under 2 % of one core,
// that is under 20 ms of CPU per iteration. A variant also paints the active view at 60 frames
// per second, as a display would. Runs offscreen on a demo lyric made by the lyric file writer.
#include "BenchHome.h"
#include "BenchRun.h"
#include "LongDemoLyric.h"
#include "lyrics/LyricFlags.h"
#include "lyrics/MultilineLyric.h"
#include "lyrics/TowlineLyric.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "ui/Renderer.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<platform::ManualClock> g_clock;

void follow(benchmark::State& state, int activeKind, bool paint)
{
    const QString name = writeLongDemoLyric(QStringLiteral("bench.vlr"));
    // The screen's two views, as it builds them at 1024 x 768.
    TowlineLyric two(QRectF(0, 0, 834, 100));
    MultilineLyric multi(QRectF(0, 0, 984, 388));
    two.setLyric(name);
    multi.setLyric(name);
    two.setLyricType(activeKind);
    multi.setLyricType(activeKind);
    LyricControl* active = activeKind == LyricControl::TwoLine ? static_cast<LyricControl*>(&two) : &multi;
    if (!holdsLyric(two) || !holdsLyric(multi)) {
        state.SkipWithError("the views hold no lyric");
        return;
    }
    auto center = platform::NotificationCenter::defaultCenter();
    double position = 0;
    QImage frame;
    for (auto _ : state) {
        for (int tick = 0; tick < 200; ++tick) {
            position += 0.005;
            center->post(QStringLiteral("PLAY_PROGRSS"), {{QStringLiteral("CurDuration"), position}});
            g_clock->advance(5);
            if (paint && tick % 10 % 3 == 0 && tick % 10 != 9) // 60 frames per second of song
                frame = ui::Renderer::render(active);
        }
        benchmark::DoNotOptimize(frame);
    }
    state.counters["positions_per_s"] = 200;
}

void BM_TwoLineFollowsOneSecond(benchmark::State& state) { follow(state, LyricControl::TwoLine, false); }
void BM_MultiLineFollowsOneSecond(benchmark::State& state) { follow(state, LyricControl::MultiLine, false); }
void BM_TwoLineFollowsAndPaintsOneSecond(benchmark::State& state) { follow(state, LyricControl::TwoLine, true); }
void BM_MultiLineFollowsAndPaintsOneSecond(benchmark::State& state) { follow(state, LyricControl::MultiLine, true); }
BENCHMARK(BM_TwoLineFollowsOneSecond)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2));
BENCHMARK(BM_MultiLineFollowsOneSecond)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2));
BENCHMARK(BM_TwoLineFollowsAndPaintsOneSecond)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2));
BENCHMARK(BM_MultiLineFollowsAndPaintsOneSecond)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2));

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchHome home;
    if (!home.ready())
        return 1;
    g_clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(g_clock);
    g_isPlayView = true;
    const int status = bench::run(argc, argv);
    platform::Clock::setInstance(nullptr);
    return status;
}
