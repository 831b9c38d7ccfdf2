// The local music screen over a library of 10,000 songs (half song files of the application, half
// songs of the music folder, Chinese and Latin titles): the time from opening the screen to its
// first rows painted, and the frames per second of a scroll through the whole list; over a heavy
// user's 40,000 songs, the longest the main thread goes without turning its loop while the screen
// opens and fills; and the deletion of 30,000 downloaded songs from the list. Runs offscreen.
#include "OffscreenBenchMain.h"

#include "commonview/HDEditSimpleTableView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/AppSongLists.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/ManageAllMusic.h"
#include "library/SongInfo.h"
#include "library/SqliteDataPersistence.h"
#include "platform/NotificationCenter.h"
#include "playback/MyFavorPlayList.h"
#include "playback/PlayQueueMgr.h"
#include "playback/RecentPlayList.h"
#include "platform/AppHome.h"
#include "screens/local/HDLocalMusicListViewController.h"
#include "screens/local/LocalSongDeletion.h"
#include "ui/Scene.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr int kSongs = 10000;
constexpr int kHeavySongs = 40000;
constexpr int kDeletedSongs = 30000;

QString titleOf(int i)
{
    static const QStringList words = {QStringLiteral("爱"),   QStringLiteral("Apple"), QStringLiteral("月亮"),
                                      QStringLiteral("Zoo"),  QStringLiteral("3 Doors"), QStringLiteral("海"),
                                      QStringLiteral("Blue"), QStringLiteral("夜曲")};
    return QStringLiteral("%1 %2").arg(words.at(i % words.size())).arg(i);
}

// A home with a library of that many songs, made once for the whole run.
class Library {
public:
    // deviceEvery: one song in that many is a song of the music folder, the others song files.
    explicit Library(int songs = kSongs, int deviceEvery = 2)
    {
        platform::AppHome::setOverride(m_home.path());
        platform::AppHome::ensureBaseFolders();
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        const QString folder = fileengine::GetDocumentPath() + QStringLiteral("/mxmusic");
        QDir().mkpath(folder);
        const QDateTime added = QDateTime::currentDateTime().addDays(-1);
        m_made = DataPersistenceFactory::dataPersistence()->runInTransaction([&](SqliteConnection& c) {
            for (int i = 0; i < songs; ++i) {
                ManageAllMusic::NewRow row;
                row.musicName = titleOf(i);
                row.musicAttribution = deviceEvery > 0 && i % deviceEvery == 1 ? ManageAllMusic::OriginDevice
                                                                               : ManageAllMusic::OriginProgramFile;
                if (row.musicAttribution == ManageAllMusic::OriginProgramFile) {
                    row.musicPath = folder + QStringLiteral("/%1.mp3").arg(i);
                    QFile file(row.musicPath);
                    file.open(QIODevice::WriteOnly);
                } else {
                    row.musicPath = QStringLiteral("ipod-library://item%1/Music/%2.mp3").arg(m_home.path()).arg(i);
                }
                row.bitRate = i % 3 ? 128 : 320;
                row.modifiedDate = added.addSecs(i);
                if (!ManageAllMusic::insertOn(c, row))
                    return false;
            }
            return true;
        });
    }
    ~Library()
    {
        DataPersistenceFactory::reset();
        platform::AppHome::setOverride(QString());
    }
    // Whether every song went into the library (none does without the prepared database).
    bool made() const { return m_made; }

private:
    QTemporaryDir m_home;
    bool m_made = false;
};

void renderWindow(ui::Window& window, QImage& frame)
{
    QPainter painter(&frame);
    window.viewScene()->render(&painter, QRectF(0, 0, 1024, 768), QRectF(0, 0, 1024, 768));
}

// Opens the screen as the hub does and waits until its table shows its first rows; null when
// none showed within 60 s. longestStepNs, when given, takes the longest the main thread spent
// without turning its loop meanwhile: making the page, or one pass of the loop.
std::unique_ptr<HDLocalMusicListViewController> openPage(ui::Window& window, qint64* longestStepNs = nullptr)
{
    QElapsedTimer step;
    step.start();
    auto page = std::make_unique<HDLocalMusicListViewController>();
    page->view()->setFrame(255, 0, 769, 673);
    window.rootView()->addSubview(page->view());
    qint64 longest = step.nsecsElapsed();
    // The table reloads on the next pass of the main loop after its rows are in.
    const QDeadlineTimer bound(60000);
    while (page->table()->m_tableView()->indexPathsForVisibleRows().isEmpty()) {
        if (bound.hasExpired())
            return nullptr;
        step.restart();
        QCoreApplication::processEvents();
        longest = std::max(longest, step.nsecsElapsed());
    }
    if (longestStepNs)
        *longestStepNs = longest;
    return page;
}

// One iteration opens the screen as the hub does and paints the window until the first rows show.
void BM_LocalMusicFirstRows(benchmark::State& state)
{
    Library library;
    if (!library.made()) {
        state.SkipWithError("the library was not made");
        return;
    }
    ui::Window window;
    QImage frame(1024, 768, QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    for (auto _ : state) {
        AppSongLists::instance()->reset();
        auto page = openPage(window);
        if (!page) {
            state.SkipWithError("the screen showed no rows");
            break;
        }
        renderWindow(window, frame);
        rows = int(page->table()->cellInfos().size());
        state.PauseTiming();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LocalMusicFirstRows)->Iterations(bench::iterations(10))->UseRealTime()->Unit(benchmark::kMillisecond);

// One iteration opens the screen over a heavy user's library until its first rows show; the
// counter is the longest the main thread went without answering an event meanwhile (the window
// froze for that long), the longest over the iterations.
void BM_LocalMusicHeavyOpenStall(benchmark::State& state)
{
    Library library(kHeavySongs);
    if (!library.made()) {
        state.SkipWithError("the library was not made");
        return;
    }
    ui::Window window;
    qint64 longest = 0;
    int rows = 0;
    for (auto _ : state) {
        AppSongLists::instance()->reset();
        qint64 stall = 0;
        auto page = openPage(window, &stall);
        if (!page) {
            state.SkipWithError("the screen showed no rows");
            break;
        }
        longest = std::max(longest, stall);
        rows = int(page->table()->cellInfos().size());
        if (rows != kHeavySongs) {
            state.SkipWithError("the screen did not show every song");
            break;
        }
        state.PauseTiming();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["longest_main_step_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_LocalMusicHeavyOpenStall)->Iterations(bench::iterations(3))->UseRealTime()->Unit(benchmark::kMillisecond);

// One iteration deletes every song of a list of 30,000 downloaded songs, as the confirmation's OK
// does, while they all are in the play queue, a few hundred among the favourites and a hundred
// among the recently played: the time from the OK until the deletion tells it is done, with the
// list read again; the counter is the longest the main thread went without answering an event
// meanwhile, the longest over the iterations.
void BM_LocalMusicDeleteAll(benchmark::State& state)
{
    ui::Window window;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AppSongLists::instance()->reset();
        MyFavorPlayList::reset();
        RecentPlayList::reset();
        auto library = std::make_unique<Library>(kDeletedSongs, 0);
        auto page = library->made() ? openPage(window) : nullptr;
        if (!page) {
            state.SkipWithError("the screen showed no rows");
            break;
        }
        const QList<SongInfoPtr> songs = page->tableSongs();
        PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal)->addSongs(songs);
        for (int i = 0; i < 300; ++i)
            MyFavorPlayList::myFavorPlayList()->addFavorItem(songs.at(i * 97 % songs.size()));
        for (int i = 0; i < 100; ++i)
            RecentPlayList::recentPlayList()->addRecentPlayItem(songs.at(i * 89 % songs.size()), 1);
        std::atomic<bool> done = false;
        const auto center = platform::NotificationCenter::defaultCenter();
        center->addObserver(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"), &done,
                            [&done](const QString&, const QVariantMap&) { done = true; });
        state.ResumeTiming();

        QPointer<HDLocalMusicListViewController> target(page.get());
        LocalSongDeletion::start(songs, LocalSongDeletion::Origin::LocalMusicList, [target] {
            if (target)
                target->fillContent();
        });
        QElapsedTimer step;
        const QDeadlineTimer bound(120000);
        while (!done && !bound.hasExpired()) {
            step.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, step.nsecsElapsed());
        }

        state.PauseTiming();
        center->removeObserver(&done);
        if (!done) {
            state.SkipWithError("the deletion did not end");
            break;
        }
        if (ManageAllMusic::findMusicCountByOwer(ManageAllMusic::OriginProgramFile) != 0) {
            state.SkipWithError("library rows of deleted songs stayed");
            break;
        }
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
        MyFavorPlayList::reset();
        RecentPlayList::reset();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["songs"] = kDeletedSongs;
    state.counters["longest_main_step_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_LocalMusicDeleteAll)->Iterations(bench::iterations(3))->UseRealTime()->Unit(benchmark::kMillisecond);

// One iteration is one frame: the list moves 48 pt and the window is drawn; the run is one pass
// from the first row to the last.
void BM_LocalMusicScroll(benchmark::State& state)
{
    Library library;
    ui::Window window;
    QImage frame(1024, 768, QImage::Format_ARGB32_Premultiplied);
    auto page = library.made() ? openPage(window) : nullptr;
    if (!page) {
        state.SkipWithError("the screen showed no rows");
        return;
    }
    renderWindow(window, frame);
    qreal y = 0;
    for (auto _ : state) {
        y += 48;
        page->table()->m_tableView()->setContentOffset(QPointF(0, y));
        renderWindow(window, frame);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["last_row_shown"] = page->table()->m_tableView()->indexPathsForVisibleRows().value(0).row;
}
BENCHMARK(BM_LocalMusicScroll)
    ->Iterations(bench::iterations((kSongs * 50 - 562) / 48))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One iteration sorts the library's songs by title into the index letters' sections, as the
// screen does on every fill and its edit list on every open.
void BM_LocalMusicSortByTitle(benchmark::State& state)
{
    QList<SongInfoPtr> songs;
    for (int i = 0; i < kSongs; ++i) {
        auto song = std::make_shared<SongInfo>();
        song->setMusictitle(titleOf((i * 7919) % kSongs));
        songs << song;
    }
    qsizetype sorted = 0;
    for (auto _ : state)
        sorted = MXCommonTools::sortArrayAndForIndex(songs, QStringLiteral("musictitle")).songs.size();
    state.counters["songs"] = double(sorted);
}
BENCHMARK(BM_LocalMusicSortByTitle)->Iterations(bench::iterations(20))->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
