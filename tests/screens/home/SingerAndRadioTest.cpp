#include "HomeFixture.h"
#include "HomeRoutes.h"

#include "catalogue/RadioInfo.h"
#include "catalogue/SingerAlbumResponse.h"
#include "commonview/HDSmallSimpleTableView.h"
#include "commonview/HDTipsView.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "onlinelist/RadioPlayer.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/CasualSongListArray.h"
#include "playback/PlayQueueMgr.h"
#include "playback/RadioQueuePlayer.h"
#include "playback/RadioSongPlayQueue.h"
#include "screens/home/HDRazOdezoImageViewController.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/nowplaying/PlayListViewHD.h"
#include "screens/radio/RadioStationListViewController.h"
#include "screens/radio/RadioStationListViewControllerNormalCell.h"
#include "screens/radio/RadioStationViewControllerHD.h"
#include "screens/singer/HDAlbumViewController.h"
#include "screens/singer/HDSingerListViewController.h"
#include "screens/singer/HDSingerTabView.h"
#include "screens/singer/HDSingerTableView.h"
#include "screens/singer/SingerListTableViewCellItem.h"
#include "support/FakeService.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QPointer>
#include <QThread>

#include <condition_variable>

using SingerAndRadio = HomeScreenTest;

namespace {

SingerListTableViewCellItem* firstTile(ui::TableView* table, const ui::IndexPath& path)
{
    ui::TableViewCell* cell = table->cellForRow(path);
    if (!cell)
        return nullptr;
    for (ui::View* v : cell->contentView()->subviews()) {
        if (auto* item = qobject_cast<SingerListTableViewCellItem*>(v))
            return item;
    }
    return nullptr;
}

// Takes the station's songs where the playback side would queue and play them.
struct RecordingRadioPlayer : RadioPlayer {
    void buildRadioQueue(const QString& listName, const QList<SongInfoPtr>& newSongs, const QImage&,
                         const QString& radioName) override
    {
        std::lock_guard lock(mutex);
        built.append({listName, radioName});
        songs += int(newSongs.size());
    }
    void playFirstNewSong(const QString&, const SongInfoPtr&) override {}
    std::mutex mutex;
    QList<QPair<QString, QString>> built;
    int songs = 0;
};


// A connected network whose answer, once armed, holds the first worker that asks until the test
// lets it go: a worker stopped at a known point of its work while the main thread goes on.
class HoldingEnvironment : public ConnectedEnvironment {
public:
    bool isNetConnected() const override
    {
        if (!platform::isMainThread() && armed.exchange(false)) {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        return true;
    }
    bool isHolding() const
    {
        std::lock_guard lock(mutex);
        return held;
    }
    void release() const
    {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    mutable std::atomic<bool> armed{false};

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable bool held = false;
    mutable bool released = false;
};

} // namespace

// A category, a singer, the singer's albums, an album, and a song played from it.
TEST_F(SingerAndRadio, SingerCategoryToAlbumToPlay)
{
    serveDemo();
    ConfigProtocol::setSingerIndex(12);
    auto tab = std::make_shared<HDSingerTabView>();
    page = tab;
    root()->addSubview(tab->view());
    EXPECT_FALSE(tab->secondView()) << "only the bubble for the first 0.5 s";
    const QPointer<HDTipsView> bubble = tab->loadingTip();
    ASSERT_TRUE(bubble);
    advance(500);
    ASSERT_TRUE(tab->secondView());
    EXPECT_FALSE(bubble) << "the bubble goes once the page is built";
    EXPECT_EQ(tab->secondView()->cells().size(), 10);
    EXPECT_EQ(ConfigProtocol::getSingerIndex(), 0) << "an index outside the tabs selects the first";
    advance(300);
    HDSingerTableView* table = tab->contentController()->tableAt(0);
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->singerResponer());
    EXPECT_EQ(table->singerResponer()->titleArry.value(0), QStringLiteral("热"));
    EXPECT_GT(table->tableView()->numberOfSections(), 1);
    savePng(QStringLiteral("singer-tab"));

    // Another category: slot 6 for "日韩男歌手", class 4.
    tab->SecondTagViewHD_cellDidSelected(tab->secondView(), nullptr, 3);
    advance(300);
    EXPECT_EQ(HDSingerListData::initNewSingerListsData()->currentClassId(), QStringLiteral("4"));
    ASSERT_TRUE(tab->contentController()->tableAt(6));
    EXPECT_TRUE(table->view()->isHidden());
    EXPECT_EQ(ConfigProtocol::getSingerIndex(), 3);
    tab->SecondTagViewHD_cellDidSelected(tab->secondView(), nullptr, 0);
    advance(100);

    // Each singer button names its section and its place in the row.
    SingerListTableViewCellItem* plain = firstTile(table->tableView(), {1, 0});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->itemBtnOne()->section(), 1);
    EXPECT_EQ(plain->itemBtnOne()->tag(), 0);
    SingerListTableViewCellItem* hot = firstTile(table->tableView(), {0, 0});
    ASSERT_TRUE(hot);
    EXPECT_EQ(hot->itemBtnOne()->section(), 0);
    const QString singerName = hot->titleLabel()->text();
    tap(hot->itemBtnOne());
    ASSERT_EQ(pushed.size(), 1u);
    auto singer = lastPushed<HDRazOdezoListViewController>();
    ASSERT_TRUE(singer && singer->isSingerView());
    tap(hot->itemBtnOne());
    EXPECT_EQ(pushed.size(), 1u) << "the singer gate holds until the tab is on top again";
    advance(300);
    ASSERT_TRUE(singer->songBtn());
    EXPECT_GT(singer->tableView()->cellInfos().size(), 0);
    EXPECT_TRUE(singer->collectBtn()->isHidden());
    // The singer's introduction, asked for when the page built its views, fills the header.
    ui::Label* introduction = singer->headerPanel()->explainLabel();
    ASSERT_TRUE(processEventsUntil([&] { return !introduction->text().isEmpty(); }, 10000));
    EXPECT_EQ(introduction->text(), singerName + QStringLiteral(" sings the demo's tones."));
    EXPECT_EQ(singer->headerPanel()->titleLabel()->text(), singerName);
    savePng(QStringLiteral("singer-songs"));

    singer->buttonClick(1);
    advance(300);
    auto* albums = dynamic_cast<HDAlbumViewController*>(singer->albumViewController());
    ASSERT_TRUE(albums);
    ASSERT_TRUE(albums->albums());
    ASSERT_FALSE(albums->albums()->albums.isEmpty());
    EXPECT_TRUE(albums->albums()->albums[0]->albumName.startsWith(singerName));
    savePng(QStringLiteral("singer-albums"));
    singer->buttonClick(1);
    EXPECT_EQ(singer->albumViewController(), albums) << "the album page is made once";

    albums->clickBtn(0);
    ASSERT_EQ(pushed.size(), 2u);
    auto album = lastPushed<HDRazOdezoListViewController>();
    advance(300);
    ASSERT_GT(album->tableView()->cellInfos().size(), 0);
    album->didClickRow(0, album->tableView()->cellInfos()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.plays().isEmpty(); }));
    EXPECT_EQ(PlayQueueMgr::playQueueMgr()->curPlayQueue()->songs().size(), album->tableView()->cellInfos().size());
}

// A singer's page opens on the picture the singer table holds, and nothing else: its header's
// name and introduction, and the singer's own picture, come as the page loads them.
TEST_F(SingerAndRadio, ASingerPageOpensWithOnlyThePictureTheTableHolds)
{
    serveDemo();
    auto tab = std::make_shared<HDSingerTabView>();
    page = tab;
    root()->addSubview(tab->view());
    advance(800);
    HDSingerTableView* table = tab->contentController()->tableAt(0);
    ASSERT_TRUE(table);
    ASSERT_TRUE(processEventsUntil([&] { return table->singerResponer() != nullptr; }));
    table->refreshNow();
    SingerListTableViewCellItem* hot = firstTile(table->tableView(), {0, 0});
    ASSERT_TRUE(hot);
    // The hot tile's picture arrives from the service and is then held by the table.
    ASSERT_TRUE(processEventsUntil([&] { return !hot->itemBtnOne()->backgroundImageForState(0).isNull(); }, 10000));
    const QImage held = hot->itemBtnOne()->backgroundImageForState(0);

    const struct {
        const char* name;
        ui::IndexPath tile;
        bool pictureHeld;
    } cases[] = {
        {"a hot singer, whose picture the table holds", {0, 0}, true},
        {"a singer of a later section, shown without a picture", {1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HDSingerListViewController::SingerCanClick = true;
        SingerListTableViewCellItem* tile = firstTile(table->tableView(), c.tile);
        ASSERT_TRUE(tile);
        const size_t before = pushed.size();
        tap(tile->itemBtnOne());
        ASSERT_EQ(pushed.size(), before + 1);
        auto singer = lastPushed<HDRazOdezoListViewController>();
        ASSERT_TRUE(singer && singer->headerPanel());
        EXPECT_TRUE(singer->headerPanel()->titleLabel()->text().isEmpty())
            << "the name comes with the singer's introduction";
        EXPECT_EQ(singer->headerPanel()->headImageView()->image() == held, c.pictureHeld);
        singer->view()->removeFromSuperview();
    }
}

// A singer table whose list cannot be had, let go by its page while the failure is being told,
// ends on the main thread with its page's views, never on the worker that met the failure.
TEST_F(SingerAndRadio, ASingerTableLetGoWhileItsFailureIsToldEndsOnTheMainThread)
{
    auto holding = std::make_shared<HoldingEnvironment>();
    ServiceEnvironment::setInstance(holding);
    FakeService service;
    std::atomic<int> asked{0};
    service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
    // The CDN and then the origin fail, each asked twice; the first worker to ask for the network
    // after the last answer is held.
    service.route("GET", QStringLiteral("/new/app/i/singer.php"), [&](const FakeService::Request&) {
        if (++asked == 4)
            holding->armed = true;
        return FakeService::Reply::text("busy", 500);
    });
    ServiceHost::setOverride(service.baseUrl());
    struct Release {
        const HoldingEnvironment& held;
        ~Release() { held.release(); }
    } release{*holding};

    auto tab = std::make_shared<HDSingerTabView>();
    root()->addSubview(tab->view());
    pump(800);
    ASSERT_TRUE(tab->contentController());
    QPointer<HDSingerTableView> table = tab->contentController()->tableAt(0);
    ASSERT_TRUE(table);
    std::atomic<QThread*> endedOn{nullptr};
    QObject::connect(table, &QObject::destroyed, [&endedOn] { endedOn = QThread::currentThread(); });
    ASSERT_TRUE(processEventsUntil([&] {
        return holding->isHolding() || (table->noNetAlert() && !table->noNetAlert()->isHidden());
    }));

    tab->view()->removeFromSuperview();
    tab.reset();
    holding->release();
    ASSERT_TRUE(processEventsUntil([&] { return endedOn.load() != nullptr; }));
    EXPECT_EQ(endedOn.load(), QCoreApplication::instance()->thread());
}

// The root's stacks take their pages' views with them at the quit, before the pages go: a singer
// table whose error view went so is left no pointer to it, and ends without touching it.
TEST_F(SingerAndRadio, ASingerTableOutlivingItsViewsLetsGoOfItsErrorView)
{
    FakeService service;
    service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
    service.route("GET", QStringLiteral("/new/app/i/singer.php"), FakeService::Reply::text("busy", 500));
    ServiceHost::setOverride(service.baseUrl());
    auto tab = std::make_shared<HDSingerTabView>();
    root()->addSubview(tab->view());
    pump(800);
    ASSERT_TRUE(tab->contentController());
    HDSingerTableView* table = tab->contentController()->tableAt(0);
    ASSERT_TRUE(table);
    ASSERT_TRUE(processEventsUntil([&] { return table->noNetAlert() != nullptr; }));

    delete tab->view();
    EXPECT_EQ(table->noNetAlert(), nullptr);
    tab.reset();
}

// The radio tab lists the classes, shows a class's stations and plays one.
TEST_F(SingerAndRadio, RadioTabPlaysAStation)
{
    serveDemo();
    auto player = std::make_shared<RecordingRadioPlayer>();
    RadioData::setRadioPlayer(player);
    auto radio = std::make_shared<RadioStationViewControllerHD>();
    page = radio;
    root()->addSubview(radio->view());
    EXPECT_EQ(radio->contentController()->tipView()->tipContent(), QStringLiteral("正在加载"));
    RadioStationListViewController* grid = radio->contentController();
    ASSERT_TRUE(processEventsUntil([&] { return grid->normalCells().size() == 18; }, 10000));
    pump(600);
    QStringList classes;
    for (SecondTagViewHDCell* cell : radio->secondView()->cells())
        classes.append(cell->labelTxt()->text());
    EXPECT_EQ(classes.first(), QStringLiteral("全部"));
    EXPECT_TRUE(classes.contains(QStringLiteral("Moods")));
    EXPECT_EQ(classes.last(), QStringLiteral("最近"));
    EXPECT_EQ(grid->normalCells().size(), 18);
    EXPECT_TRUE(grid->isShowRecommend());
    savePng(QStringLiteral("radio-tab"));
    EXPECT_EQ(engine.readied, 0) << "stations on screen ready nothing until one is tapped";

    tap(grid->normalCells()[2]);
    EXPECT_EQ(engine.readied, 1) << "the engine readies while the station's songs are fetched";
    const auto station = grid->normalCells()[2]->radioInfo();
    EXPECT_EQ(radio->radioData()->curRadio(), station);
    EXPECT_EQ(g_playListType, PlayListRadio);
    // The engine, stopped, waits online for the station's songs and knows the station's list.
    EXPECT_TRUE(engine.calls().contains(QStringLiteral("stop")));
    EXPECT_TRUE(engine.IsPlayOnline());
    EXPECT_EQ(engine.casualListName(), QString::number(station->radioID));
    ASSERT_TRUE(processEventsUntil(
        [&] {
            std::lock_guard lock(player->mutex);
            return !player->built.isEmpty();
        },
        10000));
    {
        std::lock_guard lock(player->mutex);
        ASSERT_EQ(player->built.size(), 1) << "the station's songs were asked for and handed to the queue";
        EXPECT_EQ(player->built[0].first, QString::number(station->radioID));
        EXPECT_GT(player->songs, 0);
    }
    ASSERT_FALSE(radio->radioData()->recentlyRadios().isEmpty());
    EXPECT_EQ(radio->radioData()->recentlyRadios()[0]->radioID, station->radioID) << "recorded as recently played";

    // The station's radio queue plays: its tile, and only its, carries the wave.
    QString radioName;
    {
        std::lock_guard lock(player->mutex);
        radioName = player->built[0].second;
    }
    auto queue = std::static_pointer_cast<RadioSongPlayQueue>(
        PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeRadio));
    queue->setCurRadioName(radioName);
    PlayQueueMgr::playQueueMgr()->notifyQueueContentChanged();
    QCoreApplication::processEvents();
    for (int i = 0; i < grid->normalCells().size(); ++i)
        EXPECT_EQ(grid->normalCells()[i]->isOnPlay(), i == 2) << "tile " << i;

    // A recommended tile: a round icon on its backdrop takes the taps, the name lies below it.
    ASSERT_TRUE(processEventsUntil([&] { return !grid->recommendCells().isEmpty(); }));
    RadioStationListViewControllerNormalCell* recommended = grid->recommendCells()[0];
    ui::Button* icon = recommended->tapTarget();
    ASSERT_NE(icon, recommended);
    EXPECT_EQ(icon->frame().size(), QSizeF(150, 150));
    EXPECT_GE(recommended->labelText()->frame().top(), icon->frame().bottom());
    EXPECT_EQ(recommended->labelText()->backgroundColor().alpha(), 0);
    const QImage round = recommended->stationImage();
    ASSERT_FALSE(round.isNull());
    EXPECT_EQ(qAlpha(round.pixel(1, 1)), 0) << "the corners are cut off";
    EXPECT_EQ(qAlpha(round.pixel(round.width() / 2, round.height() / 2)), 255);
    savePng(QStringLiteral("radio-tab-playing"));
    RadioData::setRadioPlayer(nullptr);

    // With both lists shown no view holds the tip: it goes with the page.
    const QPointer<HDTipsView> tip = grid->tipView();
    ASSERT_TRUE(tip);
    EXPECT_FALSE(tip->superview());
    radio.reset();
    page.reset();
    EXPECT_FALSE(tip);
}

// A station tile of the radio tab pauses or resumes the station that plays only when the grid
// started it last, from the same source; any other tap goes on with the station's next fetched
// song, whose length the engine is given before it plays, or, with none left, asks for more
// without announcing a change of the play queue.
TEST_F(SingerAndRadio, TheStationGridTogglesOnlyTheStationItStartedLast)
{
    serveDemo();
    auto player = std::make_shared<RecordingRadioPlayer>();
    RadioData::setRadioPlayer(player);
    int queueChanges = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("play_queue_content_changed"), this,
        [&queueChanges](const QString&, const QVariantMap&) { ++queueChanges; });
    const std::shared_ptr<void> restore(nullptr, [this](void*) {
        settleWork();
        RadioData::setRadioPlayer(nullptr);
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        CasualSongListArray::reset();
    });
    auto grid = std::make_shared<RadioStationListViewController>();
    page = grid;
    root()->addSubview(grid->view());
    const auto normal = RadioData::create();
    const auto recommended = RadioData::create();
    grid->setRadioData(normal);
    grid->setRecommendRadioData(recommended);
    const auto station = [](qint32 id) {
        auto radio = std::make_shared<RadioInfo>();
        radio->radioID = id;
        radio->name = QStringLiteral("Station %1").arg(id);
        return radio;
    };
    const RadioInfoPtr a = station(901), b = station(902), fresh = station(903);
    // Songs already fetched for a and b, with addresses of their own.
    for (qint32 id : {901, 902}) {
        auto list = std::make_shared<CasualSongList>();
        list->setSongListName(QString::number(id));
        for (int i = 0; i < 4; ++i) {
            auto song = std::make_shared<SongInfo>();
            song->setFileName(QStringLiteral("%1 - song %2").arg(id).arg(i));
            song->setSongURL(QStringLiteral("http://127.0.0.1:9/%1-%2.mp3").arg(id).arg(i));
            song->setSongURLCheckTime(QDateTime::fromMSecsSinceEpoch(clock->nowMs()));
            song->setDuration(100 + 10 * i + id % 10);
            list->addSong(song);
        }
        list->setStartIndex(4);
        list->setCurPlayIndex(-1);
        CasualSongListArray::casualSongListArray()->addCasualSongList(list);
    }

    const struct {
        const char* name;
        RadioInfoPtr radio;
        std::shared_ptr<RadioData> source;
        int listType; // the kind of list that plays before the tap
        bool toggled;
    } taps[] = {
        {"a first start", a, normal, PlayListOnline, false},
        {"the station started last, tapped again", a, normal, PlayListRadio, true},
        {"a station of the recommended row", b, recommended, PlayListRadio, false},
        {"the first station, its source no longer the one started last", a, normal, PlayListRadio, false},
        {"that station again", a, normal, PlayListRadio, true},
        {"that station, once another list took over", a, normal, PlayListOnline, false},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.name);
        g_playListType = t.listType;
        // The engine plays nothing here: its toggle plays on.
        const qsizetype toggles = engine.calls().count(QStringLiteral("play"));
        const qsizetype plays = engine.plays().size();
        grid->PlayRadio(t.radio, t.source);
        EXPECT_EQ(engine.calls().count(QStringLiteral("play")) - toggles, t.toggled ? 1 : 0);
        if (t.toggled) {
            EXPECT_EQ(engine.plays().size(), plays);
            continue;
        }
        ASSERT_TRUE(processEventsUntil([&] { return engine.plays().size() == plays + 1; }));
        const SongInfoPtr song = engine.plays().last().song;
        const auto list = CasualSongListArray::casualSongListArray()->songListForName(QString::number(t.radio->radioID));
        EXPECT_EQ(song, list->songInfoForIndex(list->curPlayIndex())) << "the station's next fetched song";
        EXPECT_EQ(engine.duration.load(), song->duration());
    }

    // A station with no song fetched yet asks for its songs; the queue stays as it is until
    // they come.
    const int changes = queueChanges;
    grid->PlayRadio(fresh, normal);
    EXPECT_EQ(queueChanges, changes);
    EXPECT_EQ(normal->curRadio(), fresh);
    ASSERT_TRUE(processEventsUntil([&] {
        std::lock_guard lock(player->mutex);
        return !player->built.isEmpty();
    }));
}

// A station tile writes the station's name in the label's own face: 18 pt white on the square
// tiles, 20 pt dark under the round ones.
TEST_F(SingerAndRadio, StationTilesWriteTheNameInTheLabelsOwnFace)
{
    const struct {
        const char* name;
        bool recommended;
        qreal size;
        QColor colour;
    } tiles[] = {
        {"a square tile", false, 18, Qt::white},
        {"a recommended tile", true, 20, QColor(0x33, 0x33, 0x33)},
    };
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.name);
        RadioStationListViewControllerNormalCell tile(QRectF(0, 0, 150, t.recommended ? 195 : 150), t.recommended);
        EXPECT_EQ(tile.labelText()->font(), ui::Font::systemFont(t.size));
        EXPECT_EQ(tile.labelText()->textColor(), t.colour);
    }
}

// The grid operations of the singer table and the album screen: the frame and content size of
// their table, their table's delegate taken back, and the album table shown again.
TEST_F(SingerAndRadio, SingerAndAlbumGridsKeepTheirTable)
{
    serveDemo();
    auto tab = std::make_shared<HDSingerTabView>();
    page = tab;
    root()->addSubview(tab->view());
    advance(800);
    HDSingerTableView* singers = tab->contentController()->tableAt(0);
    ASSERT_TRUE(singers);
    EXPECT_EQ(singers->pageSize(), 20);
    // The list comes from the service's thread: waited for, not timed.
    ASSERT_TRUE(processEventsUntil([&] { return singers->singerResponer() != nullptr; }));
    const int singerId = singers->singerResponer()->sectionSingerInfoArry.value(0).value(0)->singerId.toInt();

    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(QStringLiteral("%1albums").arg(singerId), 14, nullptr);
    registry->setTID(singerId, QString(), 0);
    auto albums = HDNetListMainControllerBase::make<HDAlbumViewController>(QStringLiteral("Singer"), singerId);
    root()->addSubview(albums->view());
    advance(300);
    ASSERT_TRUE(processEventsUntil([&] { return albums->albums() != nullptr; }));
    albums->setMXFrame(QRectF(5, 210, 573, 400));
    EXPECT_EQ(albums->view()->frame(), QRectF(5, 210, 573, 400));
    EXPECT_EQ(albums->tableView()->frame(), QRectF(5, 0, 573, 400));

    ui::TableViewDelegate stranger;
    ui::TableViewDataSource* none = nullptr;
    const struct {
        const char* name;
        ui::TableView* table;
        std::function<void(const QSizeF&)> contentSize;
        std::function<void()> simpleDelegate;
        ui::TableViewDelegate* own;
    } grids[] = {
        {"singers", singers->tableView(), [&](const QSizeF& s) { singers->setMXcontentSize(s); },
         [&] { singers->SimpleDelegate(); }, singers},
        {"albums", albums->tableView(), [&](const QSizeF& s) { albums->setMXcontentSize(s); },
         [&] { albums->SimpleDelegate(); }, albums.get()},
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.name);
        g.contentSize(QSizeF(500, 3000));
        EXPECT_EQ(g.table->contentSize(), QSizeF(500, 3000));
        g.table->setDelegate(&stranger);
        g.table->setDataSource(none);
        g.simpleDelegate();
        EXPECT_EQ(g.table->delegate(), g.own);
        EXPECT_NE(g.table->dataSource(), nullptr);
    }

    albums->tableView()->setHidden(true);
    albums->refreshViewOnMianUIThread();
    EXPECT_FALSE(albums->tableView()->isHidden());
    EXPECT_GT(albums->tableView()->numberOfRowsInSection(0), 0);
    albums->view()->removeFromSuperview();
}

// Either station list asked for again, and tip views of the caller's over the rows.
TEST_F(SingerAndRadio, RadioListsReloadOneByOneAndTipsGoWhereTheyAreAsked)
{
    serveDemo();
    auto radio = std::make_shared<RadioStationViewControllerHD>();
    page = radio;
    root()->addSubview(radio->view());
    RadioStationListViewController* grid = radio->contentController();
    ASSERT_TRUE(processEventsUntil([&] { return !grid->normalRadioOnLoad() && !grid->recommendRadioOnLoad(); }));

    const struct {
        const char* name;
        std::function<void()> reload;
        std::function<std::shared_ptr<RadioData>()> source;
        std::function<bool()> loading, otherLoading;
    } lists[] = {
        {"stations", [&] { radio->ClickReloadRadioNormal(); }, [&] { return radio->radioData(); },
         [&] { return grid->normalRadioOnLoad(); }, [&] { return grid->recommendRadioOnLoad(); }},
        {"recommended", [&] { radio->ClickReloadRadioRecommend(); }, [&] { return radio->recommendRadioData(); },
         [&] { return grid->recommendRadioOnLoad(); }, [&] { return grid->normalRadioOnLoad(); }},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        const auto before = l.source();
        l.reload();
        EXPECT_NE(l.source(), before) << "a new request";
        EXPECT_TRUE(l.loading());
        EXPECT_FALSE(l.otherLoading()) << "the other list is not asked";
        EXPECT_TRUE(processEventsUntil([&] { return !l.loading(); }));
    }

    grid->setArrRadio({});
    ASSERT_TRUE(grid->tipView()->superview()) << "the reload tip over the empty rows";
    grid->HiddenTipView();
    EXPECT_EQ(grid->tipView()->superview(), nullptr);

    auto* first = new ui::View(QRectF(0, 0, 100, 20));
    grid->SetTipViewWithNormalRadio(first);
    ASSERT_TRUE(first->superview());
    EXPECT_EQ(first->frame().y(), 150);
    EXPECT_DOUBLE_EQ(first->center().x(), first->superview()->bounds().center().x());
    const QPointer<ui::View> replaced(first);
    auto* second = new ui::View(QRectF(0, 0, 60, 20));
    grid->SetTipViewWithNormalRadio(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(replaced) << "the earlier tip is dropped";
    EXPECT_EQ(grid->tipNormalView(), second);

    auto* recommended = new ui::View(QRectF(0, 0, 80, 30));
    grid->SetTipViewWithRecommendRadio(recommended);
    ASSERT_TRUE(recommended->superview());
    EXPECT_EQ(recommended->center(), recommended->superview()->bounds().center());
    EXPECT_NE(recommended->superview(), second->superview());
}

// The radio page's station icons come through the station icon loader: while a radio queue
// plays, each arrival is announced to the play-queue list, and every tile gets its icon.
TEST_F(SingerAndRadio, StationIconsArrivingWhileARadioPlaysAreAnnounced)
{
    serveDemo();
    RadioQueuePlayer::install();
    const std::shared_ptr<void> uninstall(nullptr, [](void*) { RadioQueuePlayer::uninstall(); });
    PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeRadio);
    int announced = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("Radio_Icon_DownLoad_Finish"), this,
        [&announced](const QString&, const QVariantMap&) { ++announced; });
    const std::shared_ptr<void> forget(
        nullptr, [this](void*) { platform::NotificationCenter::defaultCenter()->removeObserver(this); });
    auto radio = std::make_shared<RadioStationViewControllerHD>();
    page = radio;
    root()->addSubview(radio->view());
    RadioStationListViewController* grid = radio->contentController();
    ASSERT_TRUE(processEventsUntil([&] { return grid->normalCells().size() == 18; }));
    pump(600);
    const auto allIconsShown = [grid] {
        for (auto* cell : grid->normalCells())
            if (cell->radioInfo()->radioIcon.isNull())
                return false;
        return true;
    };
    ASSERT_TRUE(processEventsUntil(allIconsShown));
    EXPECT_GE(announced, 1);
}

// The radio queue took its station's picture when it was built, before the icon came: when the
// icon arrives, the play-queue list shows it beside the station's name.
TEST_F(SingerAndRadio, AStationIconArrivingAfterItsQueueWasBuiltReachesThePlayQueueList)
{
    serveDemo();
    RadioQueuePlayer::install();
    const std::shared_ptr<void> uninstall(nullptr, [](void*) { RadioQueuePlayer::uninstall(); });
    const QString stationId = QString::number(HomeRoutes::kFirstStation);
    auto stationSongs = std::make_shared<CasualSongList>();
    stationSongs->setSongListName(stationId);
    auto queue = std::static_pointer_cast<RadioSongPlayQueue>(
        PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeRadio));
    queue->setCurRadioSongList(stationSongs);
    queue->setCurRadioName(QStringLiteral("Calm FM电台"));
    PlayListViewHD playList(QRectF(0, 0, 1024, 768));
    playList.RefreshView();
    ASSERT_TRUE(playList.radioIconView()->image().isNull());

    auto radio = std::make_shared<RadioStationViewControllerHD>();
    page = radio;
    root()->addSubview(radio->view());
    RadioStationListViewController* grid = radio->contentController();
    ASSERT_TRUE(processEventsUntil([&] { return grid->normalCells().size() == 18; }));
    RadioInfoPtr playing;
    for (auto* cell : grid->normalCells())
        if (cell->radioInfo()->radioID == HomeRoutes::kFirstStation)
            playing = cell->radioInfo();
    ASSERT_TRUE(playing);
    pump(600);
    ASSERT_TRUE(processEventsUntil([&] { return !playing->radioIcon.isNull(); }));
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(playList.radioLabel()->text(), QStringLiteral("正在播放:Calm FM电台"));
    EXPECT_FALSE(playList.radioIconView()->image().isNull());
    EXPECT_EQ(playList.radioIconView()->image(), playing->radioIcon);
}
