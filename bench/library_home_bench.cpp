// The library home against the demo service on loopback (real HTTP, real picture files): the time
// from a tap on a song list tile to the first page of the opened list painted, and the frames a
// second of the window while the home's grids fetch and show their pictures. Runs offscreen on a
// manual clock: the home's timers move only when the benchmark moves them.
#include "BenchHome.h"
#include "BenchRun.h"
#include "DemoService.h"

#include "foundation/fileengine.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/HDSingerListData.h"
#include "onlinelist/MXImageDownLoadBLLManager.h"
#include "onlinelist/RadioData.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "platform/ManualReachability.h"
#include "platform/Reachability.h"
#include "commonview/HDSmallSimpleTableView.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HDVivIrItemView.h"
#include "screens/home/HDVivIrViewController.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/HomeNavigation.h"
#include "screens/home/RangeView.h"
#include "screens/home/SonglistView.h"
#include "screens/home/HDHotSingerView.h"
#include "screens/home/HDRadioView.h"
#include "settings/HttpSharedQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/ConnectedEnvironment.h"
#include "ui/Animator.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Scene.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr QSize kScreen(1024, 768);

std::shared_ptr<platform::ManualClock> g_clock;
ui::Window* g_window = nullptr;
std::vector<HomeNavigation::Page> g_pushed;

template <class Done> bool runUntil(Done done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void paint(QImage& frame)
{
    QPainter painter(&frame);
    g_window->viewScene()->render(&painter, QRectF(QPointF(), kScreen), QRectF(QPointF(), kScreen));
}

// A press and release in the middle of the view, as the window gets them from the screen.
void tap(const ui::View* view)
{
    const QPointF scenePos = view->convertRect(view->bounds(), nullptr).center();
    const QPointF at = g_window->mapFromScene(scenePos);
    const QPointF global = g_window->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g_window->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g_window->viewport(), &release);
}

// Tiles of the home that have an entry and still show a placeholder instead of their picture.
int tilesWaiting(const HDVivIrViewController& home)
{
    static const qint64 placeholders[] = {
        HomeArtwork::image(QStringLiteral("normal_normal.png")).cacheKey(),
        HomeArtwork::image(QStringLiteral("singer_big_normal.png")).cacheKey(),
        HomeArtwork::image(QStringLiteral("singer_small_normal.png")).cacheKey(),
    };
    int waiting = 0;
    const auto count = [&](const QList<HDVivIrItemView*>& tiles) {
        for (const HDVivIrItemView* tile : tiles) {
            if (tile->titleLabel()->text().isEmpty())
                continue;
            const QImage shown = tile->itemBtn()->backgroundImageForState(ui::Control::Normal);
            if (shown.isNull() || std::find(std::begin(placeholders), std::end(placeholders), shown.cacheKey())
                                      != std::end(placeholders))
                ++waiting;
        }
    };
    count(home.songlist()->buttonItems());
    count(home.rangeView()->buttonItems());
    count(home.singerView()->buttonItems());
    return waiting;
}

void forgetLists()
{
    HDNetListData::reset();
    HDSingerListData::reset();
    RadioData::reset();
    MXImageDownLoadBLLManager::reset();
}

void clearPictures()
{
    QDir images(fileengine::imagePath());
    for (const QString& name : images.entryList(QDir::Files))
        images.remove(name);
}

// A library home shown in the window, its grids filled; the pictures were fetched when
// withPictures is set.
std::shared_ptr<HDVivIrViewController> openHome(bool withPictures)
{
    HDVivIrViewController::VivIrCanClick = false;
    auto home = std::make_shared<HDVivIrViewController>();
    g_window->rootView()->addSubview(home->view());
    g_clock->advance(100); // the page builds its sections 0.1 s after it loads
    runUntil([&] { return home->songlist() && !home->songlist()->buttonItems().isEmpty()
                          && !home->songlist()->buttonItems()[0]->titleLabel()->text().isEmpty(); });
    if (withPictures)
        runUntil([&] { return tilesWaiting(*home) == 0; });
    return home;
}

void closeHome(std::shared_ptr<HDVivIrViewController>& home)
{
    home->view()->removeFromSuperview();
    home.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One iteration: a tap on a song list tile of the home, the list's page pushed, its first page
// of songs fetched from the service, parsed, put into the table, and the window painted with
// the rows. The list is forgotten between iterations, so each tap goes to the service.
void BM_SongListTileToFirstRows(benchmark::State& state)
{
    const bool held = state.range(0) == 0;
    auto home = openHome(true);
    if (!held)
        platform::Clock::setInstance(nullptr);
    // The tiles a user can reach without scrolling the strip.
    QList<HDVivIrItemView*> tiles;
    for (HDVivIrItemView* tile : home->songlist()->buttonItems()) {
        const QPointF centre = tile->convertRect(tile->bounds(), nullptr).center();
        if (!tile->titleLabel()->text().isEmpty() && QRectF(QPointF(), kScreen).contains(centre))
            tiles.append(tile);
    }
    if (tiles.isEmpty()) {
        state.SkipWithError("no song list tile on screen");
        return;
    }
    QImage frame(kScreen, QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    int next = 0;
    for (auto _ : state) {
        HDVivIrViewController::VivIrCanClick = true;
        tap(tiles[next % tiles.size()]->itemBtn());
        if (g_pushed.empty()) {
            state.SkipWithError("the tap opened no page");
            break;
        }
        auto detail = std::dynamic_pointer_cast<HDRazOdezoListViewController>(g_pushed.back());
        int pending = g_clock->pendingTimers();
        const auto rowsShown = [&] {
            // Held clock: the page's wait before it fills its rows passes the moment it starts.
            if (held && g_clock->pendingTimers() != pending) {
                g_clock->advance(100);
                pending = g_clock->pendingTimers();
            }
            return !detail->tableView()->m_tableView()->indexPathsForVisibleRows().isEmpty();
        };
        if (!runUntil(rowsShown)) {
            state.SkipWithError("no rows arrived");
            break;
        }
        paint(frame);
        state.PauseTiming();
        rows = int(detail->tableView()->m_tableView()->indexPathsForVisibleRows().size());
        HDNetListData::shareNetListData()->removeDataItem(detail->contentUniqueCode());
        detail->view()->removeFromSuperview();
        detail.reset();
        g_pushed.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++next;
        state.ResumeTiming();
    }
    state.counters["rows_painted"] = rows;
    platform::Clock::setInstance(g_clock);
    closeHome(home);
    forgetLists();
}
// Arg 0: the manual clock, whose 0.1 s wait of the list page before it fills its rows passes at
// once (the work alone); arg 1: the system clock, the whole time a user waits.
BENCHMARK(BM_SongListTileToFirstRows)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(bench::iterations(30))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One iteration: a fresh home with no picture on disk, its window painted frame after frame
// (events, then a frame) from the first reply until every tile with an entry shows its picture.
// Counters: frames a second over the whole load, and the longest frame.
void BM_HomeFramesWhilePicturesLoad(benchmark::State& state)
{
    QImage frame(kScreen, QImage::Format_ARGB32_Premultiplied);
    double frames = 0, seconds = 0, worstMs = 0, worstEventsMs = 0, slowFrames = 0;
    int worstFrameIndex = -1;
    for (auto _ : state) {
        state.PauseTiming();
        clearPictures();
        forgetLists();
        state.ResumeTiming();
        auto home = openHome(false);
        QElapsedTimer load;
        load.start();
        QElapsedTimer one;
        QDeadlineTimer deadline(20000);
        int n = 0;
        while (tilesWaiting(*home) > 0 && !deadline.hasExpired()) {
            one.start();
            QCoreApplication::processEvents();
            const double eventsMs = one.nsecsElapsed() / 1e6;
            paint(frame);
            const double ms = one.nsecsElapsed() / 1e6;
            if (ms > worstMs) {
                worstMs = ms;
                worstEventsMs = eventsMs;
                worstFrameIndex = n;
            }
            slowFrames += ms > 1000.0 / 60 ? 1 : 0;
            ++n;
        }
        seconds += load.nsecsElapsed() / 1e9;
        frames += n;
        if (deadline.hasExpired())
            state.SkipWithError("pictures did not all arrive");
        state.PauseTiming();
        closeHome(home);
        state.ResumeTiming();
    }
    state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["worst_frame_events_ms"] = worstEventsMs;
    state.counters["worst_frame_index"] = worstFrameIndex;
    state.counters["frames_over_16ms"] = slowFrames / double(state.iterations());
    state.counters["frames"] = frames / double(state.iterations());
}
BENCHMARK(BM_HomeFramesWhilePicturesLoad)
    ->Iterations(bench::iterations(10))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
    auto reachability = std::make_shared<platform::ManualReachability>();
    reachability->setWifi();
    platform::Reachability::setInstance(reachability);
    ServiceEnvironment::setInstance(std::make_shared<ConnectedEnvironment>());

    DemoService service(DemoCatalogue::standard());
    const int port = service.bind(0);
    if (port <= 0)
        return 1;
    service.router().start();
    ServiceHost::setOverride(QStringLiteral("http://127.0.0.1:%1").arg(port));

    int status = 1;
    {
        ui::Window window;
        window.resize(kScreen);
        window.makeKeyAndVisible();
        g_window = &window;
        HomeNavigation::setPusher([](const HomeNavigation::Page& page) {
            g_pushed.push_back(page);
            g_window->rootView()->addSubview(page->view());
        });
        status = bench::run(argc, argv);
        HomeNavigation::setPusher(nullptr);
        g_pushed.clear();
        g_window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui::Animator::instance()->reset();
    HttpSharedQueue::shutdown();
    forgetLists();
    service.router().stop();
    ServiceHost::setOverride(QString());
    ServiceEnvironment::setInstance(nullptr);
    platform::Reachability::setInstance(nullptr);
    platform::Clock::setInstance(nullptr);
    return status;
}
