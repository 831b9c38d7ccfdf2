/*
 * Tests the older list loaders, RazOdezoListData for the levels of lists and NetSearchListData for
 * keyword searches, against a fake service whose addresses come from an installed configuration. A
 * request goes out, a worker handles the answer, and the outcome appears in static flags, in the
 * lists held, in the screen's calls and in the reporter's log. These do not all change at the same
 * moment, so the tests wait for the particular sign they need before they check. The loaders and
 * their flags are shared by the whole process, which is why the fixture installs everything before
 * a test and resets it afterwards.
 */
#include "CatalogueServiceTest.h"
#include "library/DataPersistenceFactory.h"
#include "onlinelist/NetSearchListData.h"
#include "onlinelist/NetSearchListDataDelegate.h"
#include "onlinelist/OlderListReporter.h"
#include "onlinelist/RazOdezoListData.h"
#include "onlinelist/RazOdezoListDataDelegate.h"
#include "onlinelist/RazOdezoListParser.h"
#include "platform/AppBundle.h"
#include "support/SettleWork.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <condition_variable>
#include <thread>

namespace {

// An icon of more than 100 bytes: smaller files count as unfinished.
QByteArray iconBytes()
{
    // The colours vary from pixel to pixel so that the PNG does not shrink to a few bytes, as a
    // plain area would.
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeService::Reply icon() { return FakeService::Reply{200, iconBytes(), "image/png", {}}; }

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Records what the loaders show and report, from any thread.
class OlderListReports : public OlderListReporter {
public:
    void overlay(Overlay request) override { add(QStringLiteral("overlay %1").arg(int(request))); }
    // The last argument is left out of the log, so entries hold only type and state, as in
    // "monitor 22 1", and can be compared exactly.
    void sendMonitor(int type, int state, qint64) override
    {
        add(QStringLiteral("monitor %1 %2").arg(type).arg(state));
    }
    void keySearchStarted(const QString& keyword) override { add("search " + keyword); }
    void keySearchResult(int result) override { add(QStringLiteral("result %1").arg(result)); }
    bool connectedToNetwork() override { return true; }
    // Returns a copy made under the lock, so the caller can search it while workers go on adding.
    QStringList all() const
    {
        std::lock_guard l(m_lock);
        return m_all;
    }
    bool has(const QString& entry) const { return all().contains(entry); }
    // Waits, without turning the main loop, until a worker has reported the entry.
    bool waitFor(const QString& entry) const
    {
        // The condition looks at the whole log, so an entry added before the wait began counts at
        // once and no wake-up can be missed.
        std::unique_lock l(m_lock);
        return m_added.wait_for(l, std::chrono::milliseconds(kPatientWaitMs), [&] { return m_all.contains(entry); });
    }

private:
    void add(const QString& entry)
    {
        {
            // The inner block frees the lock before the notification, so a woken waiter does not
            // run straight into a held lock.
            std::lock_guard l(m_lock);
            m_all.append(entry);
        }
        m_added.notify_all();
    }
    // Mutable because the const readers must lock and wait too.
    mutable std::mutex m_lock;
    mutable std::condition_variable m_added;
    QStringList m_all;
};

// Stands behind both loaders at once. The lists have no lock, unlike the reporter's, so they rely
// on the loaders calling on the main thread.
struct OlderListScreen : RazOdezoListDataDelegate, NetSearchListDataDelegate {
    QStringList calls;
    void NetListViewReData() override { calls.append("top"); }
    void RazOdezoErr(const QString& error) override { calls.append("error " + error); }
    void DataRe() override { calls.append("data"); }
    void SearchListErrReWithErrString(const QString& error) override { calls.append("search error " + error); }
};

// A screen that notes the thread it ends on.
struct EndingScreen : OlderListScreen {
    // The atomic belongs to the test and must outlive the screen, whose destructor writes to it.
    // It stays null for as long as the screen has not ended.
    explicit EndingScreen(std::atomic<QThread*>& endsOn)
        : endedOn(endsOn)
    {
    }
    ~EndingScreen() override { endedOn = QThread::currentThread(); }
    std::atomic<QThread*>& endedOn;
};

// An older list service: bill lists, song lists and singers on their own paths; the singer list
// address comes from the configuration's "cdn" attribute.
class OlderListTest : public CatalogueServiceTest {
protected:
    // The order counts: the base class brings up the service whose address the configuration
    // needs, and the reporter is in place before the loaders are created.
    void SetUp() override
    {
        CatalogueServiceTest::SetUp();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        const QString base = service.baseUrl();
        CatalogueConfig::setServerConfig({
            [] { return true; },
            [base](const QString& k) {
                // The value for singerlist is no address. Only the second lookup below, for the
                // "cdn" attribute, gives a usable one, so a loader reading the wrong source would
                // fail.
                const QMap<QString, QString> values{{"billlist", base + "/bill"},
                                                    {"songlist", base + "/songs"},
                                                    {"singerlist", "see cdn"},
                                                    {"singerimg", base + "/singerimg"},
                                                    {"songsinger", base + "/search"}};
                return values.value(k);
            },
            [base](const QString& k) { return k == "singerlist" ? base + "/singers" : QString(); },
            [](const QString&) { return QString(); },
        });
        OlderListReporter::install(reports);
        data = RazOdezoListData::initWith();
        data->setDelegate(screen);
        search = NetSearchListData::initNetSearchListData();
        search->setDelegate(screen);
        service.route("GET", "/img/72.png", icon());
    }
    // Drops the shared loaders before the reporter and the database they may use, and the base
    // class last, so the next test starts with new ones.
    void TearDown() override
    {
        RazOdezoListData::reset();
        NetSearchListData::reset();
        OlderListReporter::install(nullptr);
        DataPersistenceFactory::reset();
        CatalogueServiceTest::TearDown();
    }

    // A bill list reply with n entries named from a prefix.
    QByteArray billReply(int n, const QString& prefix = "List")
    {
        // Entry i gets cid 100 + i and a name such as "List 0". The {size} in the picture address
        // is for the loader to fill in; the fixture serves only size 72.
        QJsonArray entries;
        for (int i = 0; i < n; ++i)
            entries.append(QJsonObject{{"cid", 100 + i},
                                       {"cname", QStringLiteral("%1 %2").arg(prefix).arg(i)},
                                       {"cnum", 30},
                                       {"mtime", "m1"},
                                       {"imgurl", service.url("/img/{size}.png")}});
        return json({{"status", 1}, {"showtype", 2}, {"data", entries}});
    }
    // The total is independent of n, so a test can tell the count the service claims from the
    // number of songs that came.
    QByteArray songReply(int n, int total)
    {
        QJsonArray songs;
        for (int i = 0; i < n; ++i)
            songs.append(QJsonObject{
                {"filename", QStringLiteral("Song %1").arg(i)}, {"hash", "H"}, {"ower", 3}, {"timelength", 200}});
        return json({{"status", 1}, {"recordcount", total}, {"data", songs}});
    }

    static NetListInfoPtr entry(const QString& cid, const QString& cname, int stype = 1)
    {
        // cnum is 25 here while billReply() gives its entries 30, so a count read from the wrong
        // side shows up.
        auto e = std::make_shared<NetListInfo>();
        e->cid = cid;
        e->cname = cname;
        e->cnum = 25;
        e->stype = stype;
        return e;
    }

    // Waits for the running level request to end.
    static bool settled()
    {
        // isStartNetList tells only that no level request is running. Some reports and screen
        // calls come later and need waits of their own.
        return processEventsUntil([] { return !RazOdezoListData::isStartNetList; });
    }

    std::shared_ptr<OlderListReports> reports = std::make_shared<OlderListReports>();
    std::shared_ptr<OlderListScreen> screen = std::make_shared<OlderListScreen>();
    std::shared_ptr<RazOdezoListData> data;
    std::shared_ptr<NetSearchListData> search;
};

} // namespace

TEST_F(OlderListTest, TheTopListIsAskedOnceWithItsIconsThenServedFromMemory)
{
    QByteArray body = billReply(2);
    // The entry with this name must be left out of the list, so two entries served become one
    // held.
    body.replace("List 1", "手机必备");
    service.route("GET", "/bill", FakeService::Reply::json(body));
    service.route("GET", "/img/72.png", icon());

    data->HttpReNetList();
    // Waits for the answer to be taken in and then for the request to end; the second call further
    // down would otherwise meet one still running.
    ASSERT_TRUE(processEventsUntil([] { return RazOdezoListData::isMenuCallBack.load(); }));
    ASSERT_TRUE(settled());
    const auto asked = service.requestsTo("/bill");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query["cmd"], "100");
    EXPECT_EQ(asked[0].query["cid"], "-1");
    EXPECT_EQ(asked[0].query["page"], "1");
    EXPECT_EQ(asked[0].query["pagesize"], "10");

    const BillListsPtr top = data->billList(RazOdezoListData::kMainKey);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->showtype, 2);
    ASSERT_EQ(top->infos.size(), 1);
    const NetListInfo& first = *top->infos[0];
    EXPECT_EQ(first.cid, "100");
    // The {size} of the served address has become 72.
    EXPECT_EQ(first.imgurl, service.url("/img/72.png"));
    // The file name is the picture address plus the entry's mtime with all slashes removed, so an
    // icon with a new mtime gets a new file.
    EXPECT_EQ(first.iconpath, fileengine::netResourcePath() + "/" + QString(first.imgurl + "m1").remove('/'));
    QFile file(first.iconpath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), iconBytes());
    // The monitor report goes out on a worker after the request counts as ended.
    EXPECT_TRUE(processEventsUntil([&] { return reports->has("monitor 22 1"); }));

    // The list is held by now: the screen is told again, but the request count stays at one.
    data->HttpReNetList();
    ASSERT_TRUE(processEventsUntil([&] { return screen->calls.contains("top"); }));
    EXPECT_TRUE(RazOdezoListData::isMenuCallBack);
    EXPECT_EQ(service.requestCount("/bill"), 1);
}

// Follows one icon through three states: an answer that is no picture, a short stub already on
// disk, and a name that is not a usable file name.
TEST_F(OlderListTest, IconsThatAreNoPictureAreNeverKeptAndAskedAgain)
{
    // With 300 bytes the answer is above the 100-byte mark for unfinished files, so it has to be
    // refused for its content and not for its length.
    service.route("GET", "/img/72.png", FakeService::Reply::text(QByteArray(300, 'x')));
    const QString imgurl = service.url("/img/72.png");
    const QString name = QString(imgurl + "m").remove('/');
    const QString fallback = platform::AppBundle::resourcePath("ic_artist.png");

    QString path;
    // The call returns the finished path, with any download done inside it, so it runs off the
    // main thread.
    offMain([&] { path = RazOdezoListParser::entryIconPath(imgurl, "m"); });
    EXPECT_EQ(path, fallback);
    EXPECT_FALSE(QFile::exists(fileengine::netResourcePath() + "/" + name));

    // A stub of fewer than 100 bytes is fetched again.
    fileengine::writeFileToNetResourcePath(QByteArray(50, 'y'), name);
    service.route("GET", "/img/72.png", icon());
    offMain([&] { path = RazOdezoListParser::entryIconPath(imgurl, "m"); });
    EXPECT_EQ(path, fileengine::netResourcePath() + "/" + name);
    // One request for the refused answer and one for the stub: neither was taken as a finished
    // icon.
    EXPECT_EQ(service.requestCount("/img/72.png"), 2);

    // A name that would leave the folder is never used.
    offMain([&] { path = RazOdezoListParser::entryIconPath("..", ""); });
    EXPECT_EQ(path, fallback);
}

// One table covers the three ways to open a level. Each case opens a level afresh, checks the
// request and the list held, then asks for more and checks the page number and the growth.
TEST_F(OlderListTest, EachLevelAsksItsAddressAndTheNextPageAfterThoseHeld)
{
    struct Case {
        const char* name;
        // A member pointer, so the three methods, which share one signature, can run through the
        // same checks.
        void (RazOdezoListData::*open)(const NetListInfoPtr&, bool);
        NetListInfoPtr info;
        QString firstPath, morePath;
        int held;         // entries (songs) the first reply brings
        // Held entries divided by the page size, rounded up, plus one. With pages of 10, 15 held
        // entries fill two pages and the next is 3; 10 give 2 and none gives 1. Songs come 20 to a
        // page, so 25 also give 3.
        QString morePage; // the page a further request asks for
        QString cmd;
    };
    // Each case has its own cid, because a list already held would be served without a request.
    // The name 歌手列表 leads to the singer address through HttpReRazOdezoList, but to the bill
    // address through HttpReMidRazOdezoList. For songs, the further page is expected at the bill
    // address with cmd 101.
    const Case cases[] = {
        {"list, full page", &RazOdezoListData::HttpReRazOdezoList, entry("7", "Top"), "/bill", "/bill", 10, "2", "100"},
        {"list, partly filled page", &RazOdezoListData::HttpReRazOdezoList, entry("8", "Top"), "/bill", "/bill", 15,
         "3", "100"},
        {"list, nothing held", &RazOdezoListData::HttpReRazOdezoList, entry("9", "Top"), "/bill", "/bill", 0, "1",
         "100"},
        {"singer list", &RazOdezoListData::HttpReRazOdezoList, entry("4", "歌手列表"), "/singers", "/singers", 10, "2",
         "100"},
        {"middle list", &RazOdezoListData::HttpReMidRazOdezoList, entry("5", "歌手列表"), "/bill", "/bill", 10, "2",
         "100"},
        {"songs", &RazOdezoListData::HttpReRazOdezoListInfo, entry("6", "Hits"), "/songs", "/bill", 20, "2", "101"},
        {"songs, partly filled page", &RazOdezoListData::HttpReRazOdezoListInfo, entry("3", "Hits"), "/songs", "/bill",
         25, "3", "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool songs = c.cmd == "101";
        service.route("GET", c.firstPath, FakeService::Reply::json(songs ? songReply(c.held, 90) : billReply(c.held)));
        // Empties the log so that the counts below cover only this case's first request.
        service.clearLog();
        (data.get()->*c.open)(c.info, false);
        ASSERT_TRUE(settled());
        auto first = service.requestsTo(c.firstPath);
        ASSERT_EQ(first.size(), 1);
        EXPECT_EQ(first[0].query["cid"], c.info->cid);
        EXPECT_EQ(first[0].query["page"], "1");
        EXPECT_EQ(first[0].query["pagesize"], songs ? "20" : "10");
        EXPECT_EQ(first[0].query["cmd"], c.cmd);

        const BillListsPtr held = data->billList(c.info->cid);
        ASSERT_TRUE(held);
        EXPECT_EQ(songs ? held->songinfos.size() : held->infos.size(), c.held);
        // Comes from the cnum of the entry that was opened, not from the 30 its served children
        // carry.
        EXPECT_EQ(held->ccount, 25);
        EXPECT_EQ(held->info, c.info);
        if (songs) {
            // The total the service names, here 90, and not the number of songs that came with the
            // page.
            EXPECT_EQ(held->scount, 90);
            // The reply spells this field "ower"; the parser must read it under that spelling.
            EXPECT_EQ(held->songinfos.value(0)->owner, 3);
            EXPECT_EQ(data->netListInfoLast(), held);
            EXPECT_EQ(data->myNewMusicListId(), c.info->cid);
        }

        // One more entry is enough to see that the new page is added to those held and does not
        // replace them.
        service.route("GET", c.morePath, FakeService::Reply::json(songs ? songReply(1, 90) : billReply(1)));
        service.clearLog();
        (data.get()->*c.open)(c.info, true);
        ASSERT_TRUE(settled());
        auto more = service.requestsTo(c.morePath);
        ASSERT_EQ(more.size(), 1);
        EXPECT_EQ(more[0].query["page"], c.morePage);
        EXPECT_EQ(more[0].query["cid"], c.info->cid);
        const BillListsPtr grown = data->billList(c.info->cid);
        EXPECT_EQ(songs ? grown->songinfos.size() : grown->infos.size(), c.held + 1);
    }
}

// Two ways of not asking the service: the list is held already, or another level request is still
// running.
TEST_F(OlderListTest, AHeldListIsServedAtOnceAndARunningRequestDropsNewOnes)
{
    service.route("GET", "/bill", FakeService::Reply::json(billReply(3)));
    const NetListInfoPtr list = entry("7", "Top");
    data->HttpReRazOdezoList(list, false);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(RazOdezoListData::isListCallBack);

    service.clearLog();
    data->HttpReRazOdezoList(list, false);
    // Checked without turning the event loop, so the flag has to be set before the call returns.
    EXPECT_TRUE(RazOdezoListData::isListCallBack);
    EXPECT_EQ(data->razOdezoListLast(), data->billList("7"));
    EXPECT_EQ(service.requestCount(), 0);

    // A slow middle level runs; a song request meanwhile sends nothing but clears its flags.
    FakeService::Reply slow = FakeService::Reply::json(billReply(1));
    // The 300 ms keep the middle level running while the song request below is made.
    slow.delayMs = 300;
    service.route("GET", "/bill", slow);
    data->HttpReMidRazOdezoList(entry("8", "Mid"), false);
    // Both flags are raised by hand, so finding them false afterwards proves that the dropped call
    // cleared them.
    RazOdezoListData::isInfoCallBack = true;
    RazOdezoListData::isNetErro = true;
    data->HttpReRazOdezoListInfo(entry("9", "Hits"), false);
    EXPECT_FALSE(RazOdezoListData::isInfoCallBack);
    EXPECT_FALSE(RazOdezoListData::isNetErro);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(RazOdezoListData::isMidCallBack);
    EXPECT_EQ(service.requestCount("/songs"), 0);
    // The log was emptied before, so this one request is the middle level's. Neither the held list
    // nor the dropped song request added any.
    EXPECT_EQ(service.requestCount("/bill"), 1);
}

// Opening a singer class asks for its singers, then looks up a picture for each one by name. The
// list keeps the names as served; only the lookup uses the shortened form.
TEST_F(OlderListTest, MiddleSingersAreLookedUpByTheirTrimmedNames)
{
    QJsonArray singers;
    // The first two end in blanks and are looked up as Abc and Ann, while Whole Name, with no
    // blank at its end, stays whole. The last name is left out, with no lookup.
    for (const char* name : {"Abc  ", "Ann Lee ", "Whole Name", "手机必备"})
        singers.append(QJsonObject{{"singer", name}});
    service.route("GET", "/singers",
                  FakeService::Reply::json(json({{"status", 1}, {"recordcount", 44}, {"data", singers}})));
    const QString pic = service.url("/img/72.png");
    service.route("GET", "/singerimg", [pic](const FakeService::Request& r) {
        FakeService::Reply reply = FakeService::Reply::json(
            r.query["singer"] == "Whole Name" ? json({{"status", 0}}) : json({{"status", 1}, {"url", pic}}));
        // The picture lookup must be able to read a packed answer.
        reply.gzip = true;
        return reply;
    });

    // With stype 2 the cid is a singer class: -5 is sent as type 5 with cmd 103, to the singer
    // address.
    data->HttpReMidRazOdezoList(entry("-5", "Rock", 2), false);
    ASSERT_TRUE(settled());
    const auto asked = service.requestsTo("/singers");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query["cmd"], "103");
    EXPECT_EQ(asked[0].query["type"], "5");

    QStringList lookedUp;
    for (const auto& r : service.requestsTo("/singerimg")) {
        lookedUp.append(r.query["singer"]);
        EXPECT_EQ(r.query["size"], "80");
        EXPECT_EQ(r.query["type"], "softhead");
    }
    // Compares the order as well: lookups go out in the order of the served names.
    EXPECT_EQ(lookedUp, QStringList({"Abc", "Ann", "Whole Name"}));
    // The raw query shows that the value ends right after Ann, with no escaped blank behind it.
    EXPECT_TRUE(service.requestsTo("/singerimg").value(1).rawQuery().contains("singer=Ann&"));

    const BillListsPtr list = data->netMidListLast();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ccount, 44);
    ASSERT_EQ(list->infos.size(), 3);
    EXPECT_EQ(list->infos[0]->cid, "Abc  ");
    // The reply gives no count for a singer; the loader sets 10000 for each.
    EXPECT_EQ(list->infos[0]->cnum, 10000);
    EXPECT_EQ(list->infos[0]->stype, 2);
    EXPECT_EQ(list->infos[0]->imgurl, pic);
    // The lookup for Whole Name was refused. The singer stays in the list, only without a picture
    // address.
    EXPECT_EQ(list->infos[2]->imgurl, "");
    EXPECT_TRUE(RazOdezoListData::isMidCallBack);
}

// Names and ids are data from a service and may hold characters that have a meaning in an address.
// Each must arrive as one value.
TEST_F(OlderListTest, ValuesInAddressesAreEscaped)
{
    service.route("GET", "/search", FakeService::Reply::json(songReply(2, 2)));
    const QString name = "Tom & Jerry?page=9";
    // An entry with cid -1 and stype 2 is opened as a keyword search for its name, sent to the
    // search address with cmd 300.
    data->HttpReRazOdezoListInfo(entry("-1", name, 2), false);
    ASSERT_TRUE(settled());
    const auto asked = service.requestsTo("/search");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query["keyword"], name);
    // The name itself contains page=9. Without escaping, that part could be read as a parameter of
    // its own.
    EXPECT_EQ(asked[0].query["page"], "1");
    EXPECT_EQ(asked[0].query["pagesize"], "20");
    EXPECT_EQ(asked[0].query["cmd"], "300");
    EXPECT_EQ(data->netListInfoLast()->songinfos.size(), 2);

    service.route("GET", "/bill", FakeService::Reply::json(billReply(1)));
    data->HttpReRazOdezoList(entry("1&cid=2", "Top"), false);
    ASSERT_TRUE(settled());
    // Unescaped, this id would have split into cid=1 and a second cid of 2.
    EXPECT_EQ(service.requestsTo("/bill").value(0).query["cid"], "1&cid=2");
}

TEST_F(OlderListTest, LevelErrorsReachTheScreenAndTheFlags)
{
    struct Case {
        const char* name;
        FakeService::Reply reply;
        // Left empty where the wording is not fixed; the test then asks only that the screen was
        // told something.
        QString told;
        bool netError;
    };
    // The refusal has to come first. The reporter's log is not emptied between cases, so a failure
    // noted earlier would break the check that a refusal reports none.
    const Case cases[] = {
        {"refused list", FakeService::Reply::json(json({{"status", 0}, {"error", "no such"}})), "error no such", false},
        {"server failure", FakeService::Reply::text("down", 503), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->calls.clear();
        service.route("GET", "/bill", c.reply);
        data->HttpReRazOdezoList(entry("7", "Top"), false);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(processEventsUntil([&] { return !screen->calls.isEmpty(); }));
        if (!c.told.isEmpty()) {
            EXPECT_EQ(screen->calls, QStringList({c.told}));
        }
        EXPECT_FALSE(RazOdezoListData::isListCallBack);
        // The error flag and the monitor report follow the screen's error, on the worker.
        if (c.netError) {
            EXPECT_TRUE(processEventsUntil([&] { return reports->has("monitor 22 0"); }));
        } else {
            EXPECT_FALSE(reports->has("monitor 22 0"));
        }
        // The flag marks a failure to get an answer. A refusal by a service that did answer leaves
        // it false.
        EXPECT_EQ(RazOdezoListData::isNetErro.load(), c.netError);
        EXPECT_LE(service.requestCount("/bill"), 2); // one silent retry at most
        service.clearLog();
    }
}

// A screen let go while a worker's word for it is on its way ends then, with its page, on the
// main thread: the word on its way does not keep it. The main loop does not turn meanwhile, as at
// the application's end, or while it is busy with other work.
TEST_F(OlderListTest, AScreenLetGoWhileAWordForItIsOnItsWayEndsAtOnce)
{
    service.route("GET", "/search", FakeService::Reply::json(songReply(2, 2)));
    struct Case {
        const char* name;
        // Runs on a thread of its own, so that the loader has to hand its word over to the main
        // thread.
        std::function<void()> ask; // on a worker; what it asks of the service is refused there
        QString reportedAfterTheWord;
    };
    const Case cases[] = {
        {"level refused", [this] { data->HttpReRazOdezoList(entry("7", "Top"), false); }, "monitor 22 0"},
        {"search results again", [this] { search->seatchMusic("Sun", 20, 1, 0); }, "overlay 3"},
        {"search refused", [this] { search->seatchMusic("Rain", 20, 1, 0); }, "monitor 17 0"},
    };
    // This first search runs with the network on, so that results for Sun are held. The second
    // case then repeats them without a request.
    search->seatchMusic("Sun", 20, 1, 0);
    ASSERT_TRUE(processEventsUntil([&] { return screen->calls.contains("data"); }));
    ASSERT_TRUE(settleWork());
    // From here on requests fail without the service, so the worker gets to its error report
    // quickly.
    env->connected = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case: an entry left by the one before would end the wait below too
        // early.
        reports = std::make_shared<OlderListReports>();
        OlderListReporter::install(reports);
        std::atomic<QThread*> endedOn{nullptr};
        auto page = std::make_shared<EndingScreen>(endedOn);
        data->setDelegate(page);
        search->setDelegate(page);

        // Joining blocks the main thread and turns no event loop, so a word posted to it stays in
        // the queue.
        std::thread(c.ask).join();
        // Reported after the word was sent to the main thread.
        ASSERT_TRUE(reports->waitFor(c.reportedAfterTheWord));
        // Gives up the only reference the test holds. Had a loader or the queued word kept
        // another, the screen would live on and endedOn would still be null.
        page.reset();
        EXPECT_EQ(endedOn.load(), QThread::currentThread());
        // Now the queued word is delivered, and must cope with a screen that has gone.
        ASSERT_TRUE(settleWork());
    }
}

// Three searches for one keyword: a first one that asks the service, a repeat served from memory,
// and one with isMore set that asks for the next page.
TEST_F(OlderListTest, AKeywordSearchPagesOnlyWhenAskedForMore)
{
    service.route("GET", "/search", FakeService::Reply::json(songReply(3, 3)));
    // Page 5 is given, but a new keyword starts at page 1, as the request shows.
    search->seatchMusic("Blue Sky", 30, 5, 0);
    ASSERT_TRUE(processEventsUntil([&] { return screen->calls.contains("data"); }));
    auto asked = service.requestsTo("/search");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query["keyword"], "Blue Sky");
    EXPECT_EQ(asked[0].query["page"], "1");
    EXPECT_EQ(asked[0].query["pagesize"], "30");
    // The blank must be sent as %20; the parsed query above could not tell that from a plus sign.
    EXPECT_TRUE(asked[0].rawQuery().contains("keyword=Blue%20Sky"));
    const auto songs = search->searchList();
    ASSERT_EQ(songs.size(), 3);
    EXPECT_EQ(songs[0]->musictitle(), "Song 0");
    EXPECT_EQ(songs[0]->storeType(), 1);
    EXPECT_EQ(songs[0]->ownerCount(), 3u);
    EXPECT_EQ(NetSearchListData::SearchKey(), "Blue Sky");
    EXPECT_EQ(NetSearchListData::listdatapageindex, 1);
    EXPECT_FALSE(NetSearchListData::isSend);
    for (const char* r : {"search Blue Sky", "monitor 17 1", "result 1"})
        EXPECT_TRUE(reports->has(r)) << r;

    // The same keyword without a request for more: no request, the results once more.
    screen->calls.clear();
    // The given page 2 has no effect while isMore is false.
    search->seatchMusic("Blue Sky", 30, 2, 0);
    ASSERT_TRUE(processEventsUntil([&] { return screen->calls.contains("data"); }));
    EXPECT_EQ(service.requestCount("/search"), 1);

    // More: the given page; a page without songs is noted.
    service.route("GET", "/search", FakeService::Reply::json(songReply(0, 3)));
    screen->calls.clear();
    // The caller raises this shared flag before the search; the loader lowers it again when the
    // page is done.
    NetSearchListData::isMore = true;
    search->seatchMusic("Blue Sky", 30, 2, 0);
    ASSERT_TRUE(processEventsUntil([&] { return screen->calls.contains("data"); }));
    EXPECT_EQ(service.requestsTo("/search").value(1).query["page"], "2");
    // Set by a page that brought no songs; after the first page, with its three songs, it was
    // false.
    EXPECT_TRUE(NetSearchListData::isSend);
    EXPECT_TRUE(processEventsUntil([] { return !NetSearchListData::isMore; })); // cleared after the screen is told
    // The empty page adds nothing and removes nothing: the three songs of the first page remain.
    EXPECT_EQ(search->searchList().size(), 3);
}

// Covers a failed search, then two searches in quick succession whose answers come back in the
// wrong order.
TEST_F(OlderListTest, ASearchFailureIsToldAndALateReplyOfAnEarlierKeywordIsDropped)
{
    service.route("GET", "/search", FakeService::Reply::text("down", 500));
    search->seatchMusic("Rain", 20, 1, 0);
    ASSERT_TRUE(processEventsUntil([&] { return !screen->calls.isEmpty(); }));
    EXPECT_TRUE(screen->calls.value(0).startsWith("search error "));
    // The reports follow the screen's error, on the worker.
    EXPECT_TRUE(processEventsUntil([&] { return reports->has("monitor 17 0"); }));
    // A failed search reports result 2, where a successful one reports result 1.
    EXPECT_TRUE(reports->has("result 2"));

    service.route("GET", "/search", [this](const FakeService::Request& r) {
        // The two answers differ in length and delay: Old brings four songs after 300 ms, New
        // brings one at once. The number of songs held then tells whose answer was kept.
        const bool old = r.query["keyword"] == "Old";
        FakeService::Reply reply = FakeService::Reply::json(songReply(old ? 4 : 1, 1));
        reply.delayMs = old ? 300 : 0;
        return reply;
    });
    screen->calls.clear();
    search->seatchMusic("Old", 20, 1, 0);
    search->seatchMusic("New", 20, 1, 0);
    // The log still holds the request for Rain, so three means that Old and New have both been
    // asked.
    ASSERT_TRUE(processEventsUntil([&] { return service.requestCount("/search") >= 3; }));
    // Waits past the delayed answer; checking earlier would pass before the late reply had a
    // chance to do harm.
    EXPECT_TRUE(settleWork());
    EXPECT_EQ(search->getKey(), "New");
    EXPECT_EQ(search->searchList().size(), 1);
    // One call only: the dropped answer must neither fill the list nor wake the screen.
    EXPECT_EQ(screen->calls, QStringList({"data"}));
}

TEST_F(OlderListTest, AddressesComeFromTheConfigurationOrAreEmpty)
{
    const QString base = service.baseUrl();
    EXPECT_EQ(RazOdezoListData::BillListRequestURL(), base + "/bill");
    EXPECT_EQ(RazOdezoListData::songlistRequestURL(), base + "/songs");
    EXPECT_EQ(RazOdezoListData::singerlistRequestURL(), base + "/singers"); // from "cdn"
    EXPECT_EQ(RazOdezoListData::singerimgRequestURL(), base + "/singerimg");
    EXPECT_EQ(NetSearchListData::searchKeyURL(), base + "/search?cmd=300");

    // The first function now answers false. The lookups would still give addresses, so the empty
    // results below show that their values are not used.
    CatalogueConfig::setServerConfig({
        [] { return false; },
        [base](const QString&) { return base + "/never"; },
        [base](const QString&) { return base + "/never"; },
        [](const QString&) { return QString(); },
    });
    EXPECT_EQ(RazOdezoListData::BillListRequestURL(), "");
    // Empty but not null: a QString can be either, and isNull() tells them apart where a
    // comparison with "" does not.
    EXPECT_FALSE(RazOdezoListData::BillListRequestURL().isNull());
    // The fixed query is added even when there is no address in front of it.
    EXPECT_EQ(NetSearchListData::searchKeyURL(), "?cmd=300");
}
