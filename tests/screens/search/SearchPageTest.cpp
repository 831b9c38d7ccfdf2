#include "screens/shell/ShellService.h"
#include "settings/ServiceFixture.h"
#include "support/LogCapture.h"
#include "support/RenderOutput.h"
#include "support/SettleWork.h"
#include "support/WindowTap.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/SearchActivityInfo.h"
#include "catalogue/SearchPromptProtocol.h"
#include "catalogue/TestPicture.h"
#include "catalogue/VivirPicDataRead.h"
#include "commonview/HDSearchSimpleTableView.h"
#include "library/BookMarkManager.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "onlinelist/HDNetListData.h"
#include "platform/ManualClock.h"
#include "playback/FakePlayEngine.h"
#include "playback/PlayFlags.h"
#include "platform/NotificationCenter.h"
#include "screens/mv/MVArtwork.h"
#include "screens/search/HDClearAlertViewController.h"
#include "screens/search/HDSearchMusicViewController.h"
#include "screens/search/HDSearchViewController.h"
#include "screens/search/HDSearchMVViewController.h"
#include "screens/search/HDSearchViewIndex.h"
#include "screens/search/NetSearchDataDelegate.h"
#include "screens/search/SearchBoxControlClass.h"
#include "screens/search/SearchViewCellHD.h"
#include "screens/search/VivirSearchData.h"
#include "screens/search/ZoreSearchData.h"
#include "settings/HttpRequest.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Touch.h"
#include "ui/Window.h"

#include <QApplication>
#include <QPointer>

#include <functional>
#include <thread>

namespace {

// The search page on a shown window against a loopback keyword service: "?cmd=301" answers the
// hot keywords, "?cmd=302" suggests "<keyword> one" and "<keyword> two" ("ab" after a delay).
class SearchPageTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        CatalogueConfig::reset();
        CatalogueConfig::setServiceHost(service.baseUrl());
        const QString keywords = service.url(QStringLiteral("/k.php"));
        CatalogueConfig::setServerConfig({[] { return true; },
                                          [keywords](const QString& k) {
                                              return k == QLatin1String("topkeyword") ? keywords : QString();
                                          },
                                          [](const QString&) { return QString(); },
                                          [](const QString&) { return QString(); }});
        service.route("GET", "/k.php", keywordReply);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        page = std::make_shared<HDSearchViewController>(QStringLiteral("搜索"));
        window->rootView()->addSubview(page->view());
        ASSERT_TRUE(processEventsUntil([&] { return table()->numberOfRowsInSection(0) == 2; }));
    }
    void TearDown() override
    {
        HDSearchViewController::setActivitySource({});
        page.reset();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settleWork();
        VivirSearchData::reset();
        SearchBoxControlClass::reset();
        SearchPromptProtocol::sharedSearchPromptProtocol()->reset();
        HDNetListData::reset();
        DataPersistenceFactory::reset();
        CatalogueConfig::reset();
        ServiceTest::TearDown();
    }

    // Switches the activity banner on and has the activity source answer an activity whose
    // picture lies at imagePath of the service; pages made from now on show it.
    SearchActivityInfo announceActivity(const QString& imagePath)
    {
        SearchActivityInfo info;
        info.title = QStringLiteral("Activity");
        info.url = service.url(QStringLiteral("/activity"));
        info.imgurl = service.url(imagePath);
        CatalogueConfig::setServerConfig(
            {[] { return true; },
             [](const QString& k) { return k == QLatin1String("enableactivity") ? QStringLiteral("1") : QString(); },
             [](const QString&) { return QString(); }, [](const QString&) { return QString(); }});
        HDSearchViewController::setActivitySource([info] { return std::optional<SearchActivityInfo>(info); });
        return info;
    }

    static FakeService::Reply keywordReply(const FakeService::Request& r)
    {
        const QString k = r.query.value(QStringLiteral("keyword"));
        if (r.query.value(QStringLiteral("cmd")) == QLatin1String("301"))
            return FakeService::Reply::json(
                R"({"status": 1, "data": [{"keyword": "h1"}, {"keyword": "h2"}, {"keyword": "h3"},
                    {"keyword": "h4"}], "gamedata": []})");
        auto reply = FakeService::Reply::json(
            QStringLiteral(R"({"status": 1, "recordcount": 2, "data": [{"keyword": "%1 one"}, {"keyword": "%1 two"}]})")
                .arg(k)
                .toUtf8());
        reply.delayMs = k == QLatin1String("ab") ? 400 : 0;
        return reply;
    }

    ui::TextField* field() const { return page->searchTextField(); }
    ui::TableView* table() const { return page->searchTableView(); }
    int rows() const { return table()->numberOfRowsInSection(0); }
    void type(const QString& text)
    {
        field()->insertText(text);
        QApplication::processEvents();
    }
    void search(const QString& term)
    {
        field()->becomeFirstResponder();
        field()->setText(term);
        page->textFieldShouldReturn(field());
    }

    std::unique_ptr<ui::Window> window;
    std::shared_ptr<HDSearchViewController> page;
};

} // namespace

TEST_F(SearchPageTest, HotKeywordsFillRowsOfThree)
{
    EXPECT_EQ(page->viewTag(), 0);
    EXPECT_EQ(rows(), 2);
    ASSERT_TRUE(window->savePng(renderPath(QStringLiteral("screens"), QStringLiteral("SearchHot.png"))));
}

// A hot keyword searches a hundredth of a second after its tap, as a hot keyword search (source
// 3); a button past the end of the keywords does nothing.
TEST_F(SearchPageTest, AHotKeywordSearchesAHundredthOfASecondAfterItsTap)
{
    const struct {
        const char* name;
        int row;
        int button;
        QString keyword; // empty: no search
    } taps[] = {
        {"the second keyword", 0, 1, QStringLiteral("h2")},
        {"a button of the last row past the keywords", 1, 1, QString()},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.name);
        auto clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setInstance(clock);
        const std::shared_ptr<void> restore(nullptr, [](void*) { platform::Clock::setInstance(nullptr); });
        page->cancelSearchView();
        auto* row = static_cast<SearchViewCellHD*>(table()->cellForRow(ui::IndexPath{0, t.row}));
        ASSERT_TRUE(row);
        page->clickControll(row->button(t.button));
        QApplication::processEvents();
        clock->advance(HDSearchViewController::kHotKeywordDelayMs - 1);
        EXPECT_FALSE(page->searchViewIndex()) << "not before its time";
        clock->advance(1);
        EXPECT_EQ(page->searchViewIndex() != nullptr, !t.keyword.isEmpty());
        if (t.keyword.isEmpty())
            continue;
        EXPECT_EQ(field()->text(), t.keyword);
        const HDDataItemPtr item = HDNetListData::shareNetListData()->curDataItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->tName, t.keyword);
        EXPECT_EQ(item->ctype, 3);
        settleWork();
    }
}

// A suggestion list for "ab" that arrives after the field reads "abc" is cached, never shown;
// typing back to "ab" shows it from the cache without asking again.
TEST_F(SearchPageTest, ALateSuggestionForAnOlderTextIsNotShown)
{
    field()->becomeFirstResponder();
    type(QStringLiteral("ab"));
    type(QStringLiteral("c"));
    ASSERT_TRUE(processEventsUntil([&] { return page->bookmark() == QStringList{"abc one", "abc two"}; }));
    auto box = SearchBoxControlClass::sharedSearchBoxControlClass();
    ASSERT_TRUE(processEventsUntil([&] {
        box->setKeyWord(QStringLiteral("ab"));
        return box->isHaveKeyWord();
    }));
    QApplication::processEvents();
    EXPECT_EQ(page->bookmark(), (QStringList{"abc one", "abc two"}));
    EXPECT_FALSE(page->isBookMark());

    const int asked = service.requestCount(QStringLiteral("/k.php"));
    field()->deleteBackward();
    EXPECT_EQ(page->bookmark(), (QStringList{"ab one", "ab two"}));
    EXPECT_EQ(service.requestCount(QStringLiteral("/k.php")), asked);
}

// An edit that empties the field brings the search history back in place of the suggestions for
// what was typed. The clear button empties the field without an edit reaching the page, which
// leaves the list as it was.
TEST_F(SearchPageTest, AnEditThatEmptiesTheFieldBringsTheHistoryBack)
{
    search(QStringLiteral("abc"));
    const struct {
        const char* road;
        std::function<void()> empty;
        bool history;
    } roads[] = {
        {"deleting back to nothing",
         [&] {
             field()->deleteBackward();
             field()->deleteBackward();
         },
         true},
        {"deleting the whole text selected",
         [&] {
             field()->selectAll();
             field()->deleteBackward();
         },
         true},
        {"the clear button",
         [&] {
             ASSERT_TRUE(field()->isClearButtonShown());
             tapInWindow(*window, field()->convertRect(field()->clearButtonRect(), nullptr).center());
         },
         false},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        field()->becomeFirstResponder();
        field()->setText(QString());
        type(QStringLiteral("ab"));
        ASSERT_TRUE(processEventsUntil([&] { return page->bookmark() == QStringList{"ab one", "ab two"}; }));
        r.empty();
        EXPECT_EQ(field()->text(), QString());
        EXPECT_EQ(page->isBookMark(), r.history);
        if (r.history)
            EXPECT_TRUE(page->bookmark().contains(QStringLiteral("abc"))) << page->bookmark().join(',').toStdString();
        else
            EXPECT_EQ(page->bookmark(), (QStringList{"ab one", "ab two"}));
    }
}

// Searches go into the history, newest first with the clearing row last; Cancel in the dialog
// keeps it, OK empties the table and the store.
TEST_F(SearchPageTest, TheHistoryListsSearchesAndIsClearedOnlyOnOk)
{
    search(QStringLiteral("abc"));
    ASSERT_TRUE(page->searchViewIndex());
    EXPECT_EQ(g_searchKeyName, QStringLiteral("abc"));
    search(QStringLiteral("  Demo  "));
    EXPECT_EQ(g_searchKeyName, QStringLiteral("Demo"));
    search(QStringLiteral("abc"));

    page->cancelSearchView();
    EXPECT_EQ(page->viewTag(), 0);
    EXPECT_TRUE(field()->text().isEmpty());
    field()->becomeFirstResponder();
    EXPECT_EQ(page->viewTag(), 1);
    EXPECT_FALSE(page->searchViewIndex());
    EXPECT_EQ(page->bookmark(), (QStringList{"abc", "Demo"}));
    ASSERT_EQ(rows(), 3);

    page->didSelectRow(table(), ui::IndexPath{0, 2});
    ASSERT_TRUE(page->alertView());
    EXPECT_EQ(page->alertView()->headLable()->text(), QStringLiteral("删除提示"));
    EXPECT_EQ(page->alertView()->headLable()->font(), ui::Font::systemFont(18)) << "the system's font at 18 points";
    page->alertView()->CancelButton()->sendActionsForControlEvents(ui::Control::TouchUpInside);
    EXPECT_FALSE(page->alertView());
    EXPECT_EQ(rows(), 3);

    page->didSelectRow(table(), ui::IndexPath{0, 2});
    page->alertView()->OkButton()->sendActionsForControlEvents(ui::Control::TouchUpInside);
    EXPECT_FALSE(page->alertView());
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(BookMarkManager::SelectAllBookMarkORDERBYID().isEmpty());
}

// A history row searches its term as the user typed it before, and a keyword typed with a quote
// reaches the service escaped and the history bound.
TEST_F(SearchPageTest, AHistoryRowSearchesItsTermAndQuotesAreSafe)
{
    search(QStringLiteral("it's & more"));
    page->cancelSearchView();
    field()->becomeFirstResponder();
    ASSERT_EQ(page->bookmark(), QStringList{QStringLiteral("it's & more")});
    page->didSelectRow(table(), ui::IndexPath{0, 0});
    EXPECT_EQ(field()->text(), QStringLiteral("it's & more"));
    ASSERT_TRUE(page->searchViewIndex());
    EXPECT_EQ(HDNetListData::shareNetListData()->curUniqueCode(), HDSearchViewIndex::songCode(QStringLiteral("it's & more")));
}

// A result the page cannot read is a failed search, as a refused connection is: the page offers
// its retry instead of an empty result with nothing to tap.
TEST_F(SearchPageTest, AnUnreadableResultShowsTheFailureAndItsRetry)
{
    const QString path = QStringLiteral("/new/app/i/search.php");
    service.route("GET", path, FakeService::Reply::json(R"({"status":1,"songdata":[{"filename":)"));
    search(QStringLiteral("Tune"));
    ASSERT_TRUE(page->searchViewIndex());
    HDSearchMusicViewController* songs = page->searchViewIndex()->musicViewControl();
    ASSERT_TRUE(songs);
    ASSERT_TRUE(processEventsUntil([&] { return songs->errorView() && !songs->errorView()->isHidden(); }))
        << "the failure view is shown";
    EXPECT_TRUE(songs->errorView()->superview());

    service.route("GET", path,
                  FakeService::Reply::json(R"({"status":1,"error":"","recordcount":1,"songdata":[{"filename":)"
                                           R"("A - Tune","hash":"0123456789abcdef0123456789abcdef","size":1,)"
                                           R"("bitrate":128,"extname":"mp3","timelength":10}]})"));
    songs->didViewClick(ui::Touch{});
    ASSERT_TRUE(processEventsUntil([&] { return songs->result() && songs->result()->songs.size() == 1; }))
        << "the retry fills the result";
}

// A tap on the song that plays pauses or resumes it through the engine's own toggle, once a song
// has been asked for since the start; any other tap plays the song through the list.
TEST_F(SearchPageTest, TheSongThatPlaysIsToggledOnTheEngine)
{
    InstalledFakePlayEngine engine;
    service.route("GET", QStringLiteral("/new/app/i/search.php"),
                  FakeService::Reply::json(R"({"status":1,"error":"","recordcount":2,"songdata":[)"
                                           R"({"filename":"A - One","hash":"0123456789abcdef0123456789abcdef",)"
                                           R"("size":1,"bitrate":128,"extname":"mp3","timelength":10},)"
                                           R"({"filename":"A - Two","hash":"fedcba9876543210fedcba9876543210",)"
                                           R"("size":1,"bitrate":128,"extname":"mp3","timelength":10}]})"));
    search(QStringLiteral("Tune"));
    ASSERT_TRUE(page->searchViewIndex());
    HDSearchMusicViewController* songs = page->searchViewIndex()->musicViewControl();
    ASSERT_TRUE(songs);
    ASSERT_TRUE(processEventsUntil([&] { return songs->tableView()->cellInfos().size() == 2; }));
    const QList<CellInfoPtr> rows = songs->tableView()->cellInfos();
    const SongInfoPtr playing = std::get<SongInfoPtr>(rows[0]->m_object());

    const struct {
        const char* name;
        int row;
        bool firstPlay;
        bool toggled;
    } cases[] = {
        {"the song that plays", 0, false, true},
        {"the song that plays, before any song was asked for", 0, true, false},
        {"another song", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settleWork();
        engine.setCurPlaySongInfo(playing);
        g_playListType = PlayListOnline;
        g_isFirstPlayLocalMusic = c.firstPlay;
        // The engine plays nothing here: its toggle plays on.
        const qsizetype toggles = engine.calls().count(QStringLiteral("play"));
        const qsizetype plays = engine.plays().size();
        songs->didClickRow(c.row, rows[c.row]);
        EXPECT_EQ(engine.calls().count(QStringLiteral("play")) - toggles, c.toggled ? 1 : 0);
        // A song played through the list reaches the engine from a thread of its own.
        if (!c.toggled) {
            EXPECT_TRUE(processEventsUntil([&] { return engine.plays().size() == plays + 1; }));
        }
        EXPECT_EQ(engine.plays().size(), c.toggled ? plays : plays + 1);
        EXPECT_FALSE(g_isFirstPlayLocalMusic);
        EXPECT_EQ(g_playListType, PlayListOnline);
    }
}

// The activity banner's picture is kept in the image cache and never fetched again once there,
// so only a picture is kept: an error page stored once would hide the banner on every later visit.
TEST_F(SearchPageTest, TheActivityBannerKeepsOnlyAPicture)
{
    const QByteArray picture = pngBytes(6, Qt::darkCyan);
    const SearchActivityInfo info = announceActivity(QStringLiteral("/activity.png"));
    const auto bannerShown = [&] {
        LogCapture log("mubix.screens.search");
        auto shown = std::make_shared<HDSearchViewController>(QStringLiteral("搜索"));
        window->rootView()->addSubview(shown->view());
        const auto visible = [&] { return shown->activityBtn() && !shown->activityBtn()->isHidden(); };
        // The picture is fetched by the HTTP client; the page ends in a banner or in its word
        // that no picture came.
        EXPECT_TRUE(processEventsUntil([&] { return visible() || !log.linesWith({"no picture"}).isEmpty(); }))
            << "the banner's picture was never fetched";
        const bool shownThen = visible();
        shown->view()->removeFromSuperview();
        return shownThen;
    };

    service.route("GET", QStringLiteral("/activity.png"), FakeService::Reply::text("<html>busy</html>"));
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(VivirPicDataRead::isImageFileExist(info.imgurl)) << "no picture, nothing kept";
    service.clearLog();
    service.route("GET", QStringLiteral("/activity.png"), FakeService::Reply{200, picture, "image/png", {}});
    EXPECT_TRUE(bannerShown()) << "the picture is fetched once the service sends one";
}

// The result pages put a fresh loading bubble up on the main loop's next turn; the keyword
// source's own store stays empty.
TEST_F(SearchPageTest, ResultPagesPutUpABubbleOnTheNextTurn)
{
    EXPECT_TRUE(VivirSearchData::initNetSearchData()->getAllRip().isEmpty());
    service.route("GET", QStringLiteral("/new/app/i/search.php"), FakeService::Reply::json(R"({"status":0})"));
    search(QStringLiteral("Tune"));
    ASSERT_TRUE(page->searchViewIndex());
    page->searchViewIndex()->switchView(1);
    HDSearchMusicViewController* songs = page->searchViewIndex()->musicViewControl();
    HDSearchMVViewController* videos = page->searchViewIndex()->mvViewControl();
    ASSERT_TRUE(songs && videos);
    const auto shown = [](HDTipsView* tip) { return tip && !tip->isHidden(); };
    ASSERT_TRUE(processEventsUntil([&] { return !shown(songs->loadingTip()) && !shown(videos->loadingTip()); }))
        << "the answers took the first bubbles away";
    const QPointer<HDTipsView> oldVideoTip = videos->loadingTip();
    songs->showTipsView();
    videos->showTipsView();
    EXPECT_FALSE(shown(songs->loadingTip())) << "not during the call";
    EXPECT_FALSE(shown(videos->loadingTip()));
    ASSERT_TRUE(processEventsUntil([&] { return shown(songs->loadingTip()) && shown(videos->loadingTip()); }));
    EXPECT_FALSE(oldVideoTip) << "a new bubble, not the old one shown again";
    EXPECT_EQ(songs->loadingTip()->superview(), songs->view());
    EXPECT_EQ(videos->loadingTip()->superview(), videos->view());
    EXPECT_EQ(videos->cellInfos(), videos->cellItems());
}

// The chosen result tab looks pressed in every state, its normal picture too; the other tab
// shows its plain picture.
TEST_F(SearchPageTest, TheChosenResultTabLooksPressedInEveryState)
{
    service.route("GET", QStringLiteral("/new/app/i/search.php"), FakeService::Reply::json(R"({"status":0})"));
    search(QStringLiteral("Tune"));
    HDSearchViewIndex* results = page->searchViewIndex();
    ASSERT_TRUE(results);
    const auto picture = [](const char* name) { return MVArtwork::image(QString::fromLatin1(name)); };
    const struct {
        int index;
        const char* music;
        const char* mv;
    } tabs[] = {
        {1, "musicBtn_normal.png", "MVBtn_click.png"},
        {0, "musicBtn_click.png", "MVBtn_normal.png"},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.index);
        results->switchView(t.index);
        EXPECT_EQ(results->musicBtn()->backgroundImageForState(ui::Control::Normal), picture(t.music));
        EXPECT_EQ(results->mvBtn()->backgroundImageForState(ui::Control::Normal), picture(t.mv));
        EXPECT_EQ(results->musicBtn()->isSelected(), t.index == 0);
    }
}

// The older keyword source: an instance of its own that asks the same service and tells its
// delegate the same way, having taken the network loading view away first.
TEST_F(SearchPageTest, TheOlderKeywordSourceTakesTheLoadingViewAwayBeforeItTells)
{
    struct Delegate : NetSearchDataDelegate {
        QStringList events;
        void DataRe() override { events << QStringLiteral("DataRe"); }
        void SearchErrReWithErrString(const QString& error) override { events << error; }
    } delegate;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("REMOVE_NETLOAD_VIEW"), &delegate,
        [&](const QString&, const QVariantMap&) { delegate.events << QStringLiteral("removed"); });
    const auto source = ZoreSearchData::initNetSearchData();
    EXPECT_EQ(source, ZoreSearchData::initNetSearchData());
    EXPECT_NE(static_cast<VivirSearchData*>(source.get()), VivirSearchData::initNetSearchData().get());

    source->setDelegate(&delegate);
    source->HttpAllrip();
    EXPECT_TRUE(processEventsUntil([&] { return delegate.events.contains(QStringLiteral("DataRe")); }));
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("removed"), QStringLiteral("DataRe")}));
    EXPECT_EQ(source->allArray(), (QStringList{"h1", "h2", "h3", "h4"}));
    source->setDelegate(nullptr);
    platform::NotificationCenter::defaultCenter()->removeObserver(&delegate);
    ZoreSearchData::reset();
}

// Started while the service could not be reached, the page finds the keyword address in the
// application's own configuration and shows its failure; once the service answers, a retry shows
// the hot keywords, without a new start and without asking for the configuration again.
TEST_F(SearchPageTest, HotKeywordsComeOnceTheServiceAwayAtStartUpAnswers)
{
    CatalogueConfig::reset(); // the addresses now come from the server configuration
    service.route("GET", ServiceRoutes::kConfigPath, FakeService::Reply::text("", 503));
    const QString keywords = QStringLiteral("/new/app/i/search.php");
    service.route("GET", keywords, FakeService::Reply::text("", 503));
    ShellService::loadConfiguration();
    VivirSearchData::reset();
    auto shown = std::make_shared<HDSearchViewController>(QStringLiteral("搜索"));
    window->rootView()->addSubview(shown->view());
    ASSERT_TRUE(processEventsUntil([&] { return shown->errorView() != nullptr; }));

    service.route("GET", keywords, keywordReply);
    shown->didViewClick(ui::Touch{});
    EXPECT_TRUE(processEventsUntil([&] { return shown->searchTableView()->numberOfRowsInSection(0) == 2; }))
        << "the hot keywords show";
    EXPECT_FALSE(shown->errorView());
    EXPECT_EQ(ServiceRoutes::configRequests(service, "600"), 1);
    shown->view()->removeFromSuperview();
    CdnProtocol::reset();
}

// The page's loading bubble is put up on the main loop's next turn, asked from any thread, and
// replaces the one shown; a page gone before that turn puts up none.
TEST_F(SearchPageTest, TheLoadingBubbleComesOnTheNextTurnFromAnyThread)
{
    ASSERT_FALSE(page->loadingTip()) << "the hot keywords took the first bubble away";
    std::thread([&] { page->showTipsView(); }).join();
    EXPECT_FALSE(page->loadingTip()) << "not during the call";
    ASSERT_TRUE(processEventsUntil([&] { return page->loadingTip() != nullptr; }));
    EXPECT_EQ(page->loadingTip()->superview(), page->view());
    const QPointer<HDTipsView> first = page->loadingTip();
    page->showTipsView();
    ASSERT_TRUE(processEventsUntil([&] { return !first; }));
    ASSERT_TRUE(page->loadingTip());
    EXPECT_EQ(page->view()->subviews().count(page->loadingTip()), 1);

    auto gone = std::make_shared<HDSearchViewController>(QStringLiteral("搜索"));
    window->rootView()->addSubview(gone->view());
    gone->showTipsView();
    gone.reset();
    QApplication::processEvents();
}

// The banner's picture read stops for real when it is cancelled or the page goes: the service
// sees its answer abandoned long before the claimed length, nothing is kept and the banner stays
// hidden.
TEST_F(SearchPageTest, ACancelledBannerPictureReadStops)
{
    const SearchActivityInfo info = announceActivity(QStringLiteral("/slow.png"));
    // A picture of 3 MB that drips in 1 KB pieces: minutes to read.
    FakeService::Reply slow{200, pngBytes(6, Qt::darkCyan), "image/png", {}};
    slow.repeatTo = 3 * 1024 * 1024;
    slow.chunkSize = 1024;
    slow.chunkDelayMs = 20;
    service.route("GET", QStringLiteral("/slow.png"), slow);

    const struct {
        const char* way;
        std::function<void(std::shared_ptr<HDSearchViewController>&)> stop;
    } ways[] = {
        {"cancelDownload", [](std::shared_ptr<HDSearchViewController>& p) { p->cancelDownload(); }},
        {"the page goes", [](std::shared_ptr<HDSearchViewController>& p) { p.reset(); }},
    };
    for (int i = 0; i < 2; ++i) {
        const auto& way = ways[i];
        auto shown = std::make_shared<HDSearchViewController>(QStringLiteral("搜索"));
        window->rootView()->addSubview(shown->view());
        ASSERT_TRUE(processEventsUntil([&] { return service.requestCount(QStringLiteral("/slow.png")) == i + 1; }))
            << way.way;
        ASSERT_TRUE(shown->imageConnection()) << way.way;
        const std::weak_ptr<HttpRequest> read = shown->imageConnection();
        way.stop(shown);
        EXPECT_TRUE(processEventsUntil([&] { return service.abandonedAnswers(QStringLiteral("/slow.png")) == i + 1; }))
            << way.way << ": the read goes on";
        if (shown) {
            EXPECT_FALSE(shown->imageConnection()) << way.way;
            QApplication::processEvents();
            EXPECT_TRUE(shown->activityBtn()->isHidden()) << way.way;
            shown->view()->removeFromSuperview();
        }
        EXPECT_TRUE(processEventsUntil([&] { return read.expired(); })) << way.way << ": the request is let go";
    }
    EXPECT_FALSE(VivirPicDataRead::isImageFileExist(info.imgurl)) << "nothing kept";
}
