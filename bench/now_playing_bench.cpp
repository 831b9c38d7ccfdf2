// What the now-playing screen costs while a song plays: the screen in a shown window, its lyric
// following positions that a thread posts the way the engine's progress thread does, every
// 0.005 s while a lyric view asks for the fast pace and every second otherwise, and the window
// painting as its views ask. Each iteration runs the main loop for two seconds of real time and
// reports the process's CPU per second of it (as a percentage of one core), the window's paints
// per second and the positions per second. Against it: the same window with the screen away (the
// home while a song plays) and with the window minimised. As in the application, a page lies
// under the screen: a stretched background picture, a page of titled pictures and a play bar.
// Runs on the offscreen platform.
#include "BenchHome.h"
#include "BenchRun.h"
#include "LongDemoLyric.h"
#include "lyrics/LyricEngineHooks.h"
#include "lyrics/LyricFlags.h"
#include "lyrics/MultilineLyric.h"
#include "lyrics/TowlineLyric.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/musicplayengine.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

constexpr int kRunMs = 2000;

// Posts the play position from a thread of its own, on the main thread, at the pace asked for.
class PositionPacer {
public:
    PositionPacer()
    {
        m_clock.start();
        m_thread = std::thread([this] {
            run();
            m_done = true;
        });
    }
    ~PositionPacer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        // The thread may be waiting for the main loop to take its last position.
        while (!m_done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        m_thread.join();
    }
    void setFast(bool fast)
    {
        {
            std::lock_guard lock(m_mutex);
            m_fast = fast;
        }
        m_wake.notify_all();
    }
    double position() const { return 3.0 + double(m_clock.elapsed()) / 1000.0; }
    int takePosts() { return m_posts.exchange(0); }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            lock.unlock();
            platform::performOnMain(
                [this] {
                    platform::NotificationCenter::defaultCenter()->post(
                        QStringLiteral("PLAY_PROGRSS"),
                        {{QStringLiteral("CurDuration"), position()}, {QStringLiteral("TotalDuration"), 600.0}});
                    ++m_posts;
                },
                true);
            lock.lock();
            const bool fast = m_fast;
            m_wake.wait_for(lock, fast ? std::chrono::microseconds(5000) : std::chrono::microseconds(1000000),
                            [&] { return m_quit || m_fast != fast; });
        }
    }

    QElapsedTimer m_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_fast = false;
    bool m_quit = false;
    std::atomic<int> m_posts{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Counts the paints of the window's viewport.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The page the screen is shown over, as the home lies under it: the shell's stretched background
// picture, the page's own backdrop, its tiles and its play bar.
void addPageUnder(ui::View* root)
{
    QImage backdrop(16, 256, QImage::Format_RGB32);
    backdrop.fill(QColor(0x1d, 0x2b, 0x3a));
    auto* background = new ui::ImageView(root->bounds());
    background->setImage(backdrop);
    root->addSubview(background);
    auto* page = new ui::View(root->bounds());
    page->setBackgroundColor(QColor(255, 255, 255, 230));
    QImage picture(150, 150, QImage::Format_RGB32);
    picture.fill(QColor(0x80, 0x60, 0x20));
    for (int i = 0; i < 24; ++i) {
        const QRectF tile(20 + (i % 6) * 165, 20 + (i / 6) * 160, 150, 120);
        auto* image = new ui::ImageView(tile);
        image->setImage(picture);
        page->addSubview(image);
        auto* title = new ui::Label(QRectF(tile.x(), tile.bottom() + 5, tile.width(), 25));
        title->setText(QStringLiteral("Tile %1").arg(i));
        page->addSubview(title);
    }
    const qreal barHeight = PlayBarViewHD::kHeight;
    page->addSubview(new PlayBarViewHD(QRectF(0, root->height() - barHeight, root->width(), barHeight)));
    root->addSubview(page);
}

enum class Case { TwoLine, MultiLine, Away, Minimised };

void nowPlaying(benchmark::State& state, Case scene)
{
    const QString lyric = writeLongDemoLyric(QStringLiteral("now-playing-bench.vlr"));
    ui::Window window;
    window.makeKeyAndVisible();
    PaintCounter counter;
    window.viewport()->installEventFilter(&counter);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->setAutoSimplify(false);
    PositionPacer pacer;
    // The screen's engine calls go to the pacer, as the engine would take them.
    LyricEngineHooks::install({[&pacer](bool fast) { pacer.setFast(fast); }, {}, [&pacer] { return pacer.position(); },
                               {}, [] { return 600.0; }});
    // The screen's lyric views asked for the fast pace as they were made, before the pacer stood in.
    pacer.setFast(LyricEngineHooks::realTimeProgressClaims() > 0);
    addPageUnder(window.rootView());
    screen->present(window.rootView());
    // As the screen shows a lyric it has fetched for the playing song.
    screen->setShowNoneTipView(false);
    for (ui::Label* tip : {screen->lyricTwoViewTips(), screen->lyricMultiViewTips()})
        tip->setAlpha(0);
    for (LyricControl* view : {static_cast<LyricControl*>(screen->twolineLyric()),
                               static_cast<LyricControl*>(screen->multilineLyric())}) {
        view->setLyric(lyric);
        view->setAlpha(1);
        // Without rows the views follow nothing, at no cost: no iteration runs.
        if (!holdsLyric(*view) && !state.error_occurred())
            state.SkipWithError("the screen's views hold no lyric");
    }
    screen->setLyricType(scene == Case::MultiLine ? 1 : 0);
    if (scene == Case::Away)
        screen->Back();
    if (scene == Case::Minimised)
        window.showMinimized();
    runFor(500);

    double cpu = 0, wall = 0;
    int paints = 0, posts = 0;
    for (auto _ : state) {
        counter.paints = 0;
        pacer.takePosts();
        QElapsedTimer clock;
        clock.start();
        const double before = processCpuSeconds();
        runFor(kRunMs);
        cpu += processCpuSeconds() - before;
        wall += double(clock.elapsed()) / 1000.0;
        paints += counter.paints;
        posts += pacer.takePosts();
    }
    if (posts == 0 && !state.error_occurred())
        state.SkipWithError("no position reached the screen");
    if (wall > 0) {
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["paints_per_s"] = paints / wall;
        state.counters["positions_per_s"] = posts / wall;
    }

    screen->Back();
    MusicPlayViewHD::resetInstance();
    LyricEngineHooks::install({});
}

void BM_NowPlayingTwoLine(benchmark::State& state) { nowPlaying(state, Case::TwoLine); }
void BM_NowPlayingMultiLine(benchmark::State& state) { nowPlaying(state, Case::MultiLine); }
void BM_NowPlayingAway(benchmark::State& state) { nowPlaying(state, Case::Away); }
void BM_NowPlayingMinimised(benchmark::State& state) { nowPlaying(state, Case::Minimised); }
BENCHMARK(BM_NowPlayingTwoLine)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));
BENCHMARK(BM_NowPlayingMultiLine)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));
BENCHMARK(BM_NowPlayingAway)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));
BENCHMARK(BM_NowPlayingMinimised)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchHome home;
    if (!home.ready())
        return 1;
    const int status = bench::run(argc, argv);
    musicplayengine::destroySingleton();
    return status;
}
