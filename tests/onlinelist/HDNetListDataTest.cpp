/*
 * Drives the list registries against the loopback service and checks requests, paging, failures,
 * reports and lookup. A test registers a list with its screen, queues replies, asks for a page and
 * runs the event loop until the screen's counters move; then it reads the item's state. The newer
 * and the older registry run through the same fixture, which reaches them by a registry pointer
 * and a matching address function. Both registries are shared objects, so tear-down resets them.
 */
#include "CatalogueServiceTest.h"
#include "support/SettleWork.h"

#include "catalogue/KeySearchSingerInfo.h"
#include "catalogue/SongResponseInfo.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/NetListData.h"
#include "onlinelist/NetListReporter.h"
#include "onlinelist/NetListTypeTable.h"
#include "platform/MainThread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// The counters are what the tests wait on. offMain is only ever raised, so a single callback on a
// wrong thread stays visible to the end. onError runs after the error is stored and may start a
// new request from inside the callback.
struct ListScreen : HDNetListView {
    int replies = 0;
    QStringList errors;
    bool offMain = false;
    std::function<void(const QString&)> onError;
    void didReceiveData(HDDataItem*) override
    {
        offMain |= !platform::isMainThread();
        ++replies;
    }
    void didRequestDataError(const QString& error) override
    {
        offMain |= !platform::isMainThread();
        errors.append(error);
        if (onError)
            onError(error);
    }
};

// Turns each report into a line of text, so that a test can compare whole lists. The lock is
// needed because a job's thread may add a report while the test polls count().
struct Reports : NetListReporter {
    std::mutex lock;
    QStringList calls;
    void sendListMonitor(int state) override { note(QStringLiteral("monitor %1").arg(state)); }
    void sendBillListFail(int result) override { note(QStringLiteral("list %1").arg(result)); }
    void addKeySearchAction(const QString& keyword, const QString& result, qint32, qint32 type, qint32 code) override
    {
        // The unnamed number is left out of the record. A search for "key word" of type 2 with
        // code 1 reads "search key word 成功 2 1".
        note(QStringLiteral("search %1 %2 %3 %4").arg(keyword, result).arg(type).arg(code));
    }
    bool connectedToNetwork() override { return true; }
    void note(const QString& call)
    {
        std::lock_guard l(lock);
        calls.append(call);
    }
    qsizetype count()
    {
        std::lock_guard l(lock);
        return calls.size();
    }
    QStringList taken()
    {
        std::lock_guard l(lock);
        // Reads and empties under one lock, so no report falls between the two and the next count
        // starts from zero.
        return std::exchange(calls, {});
    }
};

// A page of the reply shape of the type: n rows, the record count, the status.
QByteArray page(qint32 type, int n, int records, int status = 1)
{
    QJsonArray rows;
    // The numbering starts again on each page, so two pages of 20 carry the same hashes. The
    // paging test still expects 40 rows, which means that merging must not drop repeated songs.
    for (int i = 0; i < n; ++i)
        rows.append(QJsonObject{{"filename", QStringLiteral("Singer - Song %1").arg(i)},
                                {"hash", QStringLiteral("H%1").arg(i)},
                                {"singer", "Singer"}});
    QJsonObject body{{"status", status}};
    if (type == 18) {
        body["songcount"] = records;
        body["songdata"] = rows;
    } else if (type == 20) {
        body["data"] = QJsonObject{{"total", records}, {"info", rows}};
    } else if (type == 16) {
        // Rows are left out here; the reply carries nothing but the count and the status.
        body["data"] = QJsonObject{{"songcount", records}};
    } else {
        body["recordcount"] = records;
        body["data"] = rows;
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Registers lists on the shared registry and serves their pages from one queue. The CDN and origin
// addresses are split in set-up, and the reporter is a fresh one for each test.
class RegistryTest : public CatalogueServiceTest {
protected:
    void SetUp() override
    {
        CatalogueServiceTest::SetUp();
        splitCdnAndOrigin(service);
        registry->setReporter(reports);
    }
    void TearDown() override
    {
        HDNetListData::reset();
        CatalogueServiceTest::TearDown();
    }

    // Registers a list of the type with its own screen, as the list screens do.
    HDDataItemPtr add(const QString& code, qint32 type, qint32 pageSize, const std::shared_ptr<ListScreen>& screen)
    {
        // The order matters: setTID() leaves its values with the registry for the item that
        // addDataItem() then makes, while setPageSize() changes an existing item and would reach
        // nothing if called earlier.
        registry->setUinqueCode(code, type, screen);
        registry->setTID(5, "key word", 2);
        registry->addDataItem(screen);
        registry->setPageSize(pageSize);
        return registry->curDataItem();
    }

    // The path that the item's next page is asked at; pages are served from `replies`.
    QString serve(const HDDataItemPtr& item, bool cdn)
    {
        // The query is cut off, so a route answers whatever parameters the page request carries.
        // With the queue empty the answer is a 500, which is how tests provoke a failure.
        const QString path = QUrl(urlOf(*item, cdn)).path();
        service.route("GET", path, [this](const FakeService::Request&) {
            std::lock_guard l(repliesLock);
            return replies.isEmpty() ? FakeService::Reply::text("", 500) : replies.takeFirst();
        });
        return path;
    }

    // Replies go out in the order they were pushed, one for each request that reaches a served
    // path. The lock guards the queue against the route handler.
    void push(const FakeService::Reply& reply)
    {
        std::lock_guard l(repliesLock);
        replies.append(reply);
    }

    // Asks for the next page (CDN or origin) and waits for the screen to hear of it.
    void ask(const HDDataItemPtr& item, const ListScreen& screen, bool cdn = true)
    {
        // Replies and errors are added up, so the wait ends on either outcome and the caller
        // checks which one it was.
        const int before = screen.replies + int(screen.errors.size());
        serve(item, cdn);
        cdn ? registry->requestData() : registry->requestDataWithoutCDN();
        // The flag must be up as soon as the request call returns; the event loop has not run yet,
        // so no callback can have lowered it.
        EXPECT_TRUE(item->isLoading);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(processEventsUntil([&] { return screen.replies + int(screen.errors.size()) > before; }));
        EXPECT_FALSE(item->isLoading);
        EXPECT_FALSE(screen.offMain);
    }

    std::shared_ptr<NetListRegistry> registry = HDNetListData::shareNetListData();
    // Must belong to the same generation as the registry, or serve() would set up a path that the
    // registry does not ask for.
    QString (*urlOf)(const HDDataItem&, bool) = &NetListTypeTable::requestURL;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    std::mutex repliesLock;
    QList<FakeService::Reply> replies;
};

// Takes the part after the last dash: "a-b-Search" gives "Search". A header without a dash comes
// back whole.
QString agentTag(const FakeService::Request& r) { return r.headers.value("user-agent").section('-', -1); }

} // namespace

TEST_F(RegistryTest, EveryProtocolTypeAsksItsServiceWithItsTagAndParsesTheReply)
{
    // Types whose origin request is the CDN request again.
    const QList<int> sameAtOrigin = {11, 12, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26};
    // Runs one step past both ends of the table, so the values just outside it are tried as well.
    // Types 15 and 19 lie inside but send nothing either.
    for (qint32 type = -1; type <= NetListTypeTable::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        service.clearLog();
        auto screen = std::make_shared<ListScreen>();
        auto item = add(QStringLiteral("list_%1").arg(type), type, 10, screen);
        const bool sends = type >= 0 && type < NetListTypeTable::kTypeCount && type != 15 && type != 19;
        if (!sends) {
            registry->requestData();
            registry->requestDataWithoutCDN();
            EXPECT_FALSE(item->isLoading);
            // Pending work is let finish before the requests are counted; otherwise one sent late
            // would go unseen.
            EXPECT_TRUE(settleWork());
            EXPECT_EQ(service.requestCount(), 0);
            continue;
        }
        // A full page of 10 out of 25 must move the item on to page 2.
        push(FakeService::Reply::json(page(type, 10, 25)));
        ask(item, *screen);
        ASSERT_EQ(screen->replies, 1);
        ASSERT_TRUE(item->data);
        EXPECT_EQ(item->data->status(), 1);
        EXPECT_EQ(item->pageIndex, 2);
        const auto cdnRequest = service.requests().last();
        EXPECT_EQ(agentTag(cdnRequest), NetListTypeTable::userAgent(type, true));

        // A page of 3 rows where 10 fit must end the list, although 3 and the earlier 10 make 13
        // of the 25 records. Type 16 sends only its count and must end here too.
        push(FakeService::Reply::json(page(type, 3, 25)));
        ask(item, *screen, false);
        const auto originRequest = service.requests().last();
        // The origin request carries the same tag as the CDN one, with type 27 as the single
        // exception.
        EXPECT_EQ(agentTag(originRequest), type == 27 ? "Undefined" : NetListTypeTable::userAgent(type, true));
        // Since the two sides have different base paths, equal paths mean that the CDN address was
        // asked again.
        EXPECT_EQ(originRequest.path == cdnRequest.path, sameAtOrigin.contains(type));
        EXPECT_TRUE(item->isDataFinish);
    }
}

TEST_F(RegistryTest, PagesAreMergedAndTheEndOfTheListFoundByTheTypesRule)
{
    struct Page {
        // finished is the state expected after this page has been merged, not a property of the
        // reply itself.
        int rows, records;
        bool finished;
    };
    // With 40 records the second page of 20 reaches the count and ends the list; with 45 the
    // totals run 20, 40, 45 and the third page ends it. The ranking goes by page size: 10 rows of
    // 10 keep it open, 0 rows close it. For recommendations 4 rows close the list and a later full
    // page opens it again, while a video search that ended at 10 of 10 stays ended even when the
    // next reply counts 99.
    const struct {
        const char* name;
        qint32 type, pageSize;
        QList<Page> pages;
    } cases[] = {
        {"song list, 40 records", 4, 20, {{20, 40, false}, {20, 40, true}}},
        {"song list, 45 records", 4, 20, {{20, 45, false}, {20, 45, false}, {5, 45, true}}},
        {"ranking, full page stays open", 1, 10, {{10, 0, false}, {10, 0, false}, {0, 0, true}}},
        {"recommendations reopen on a full page", 0, 10, {{4, 0, true}, {10, 0, false}}},
        {"video search keeps the end once found", 20, 10, {{10, 10, true}, {10, 99, true}}},
        {"page size never set: only a count of 0 ends it", 4, 0, {{3, 9, false}, {0, 0, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<ListScreen>();
        auto item = add(c.name, c.type, c.pageSize, screen);
        int rows = 0;
        for (const Page& p : c.pages) {
            // The next page is asked for even when the list is finished, because requestData()
            // does not stop at that flag. The cases that reopen or stay closed depend on this.
            push(FakeService::Reply::json(page(c.type, p.rows, p.records)));
            ask(item, *screen);
            rows += p.rows;
            EXPECT_EQ(item->isDataFinish, p.finished) << "after " << rows << " rows";
            EXPECT_EQ(item->data->count(), rows);
        }
        // The index starts at 1 and moves on with each page of status 1, an empty one included:
        // three pages lead to 4.
        EXPECT_EQ(item->pageIndex, 1 + c.pages.size());
    }
}

// Goes through replies that arrive but hold nothing usable. Each must lower the loading flag and
// call didReceiveData(), or the screen would wait for ever; what is left on the item differs by
// type and by whether earlier pages exist.
TEST_F(RegistryTest, RepliesThatDoNotServeStillReachTheScreen)
{
    // A song list page with status 0 is kept and asks for the same page again.
    auto songs = std::make_shared<ListScreen>();
    auto list = add("songs", 4, 20, songs);
    push(FakeService::Reply::json(page(4, 0, 0, 0)));
    ask(list, *songs);
    EXPECT_EQ(songs->replies, 1);
    ASSERT_TRUE(list->data);
    EXPECT_EQ(list->data->status(), 0);
    EXPECT_EQ(list->pageIndex, 1);

    // A later page that does not parse marks the list failed and complete.
    push(FakeService::Reply::json(page(4, 20, 60)));
    ask(list, *songs);
    // The 20 rows of the page before stay in place; only the status falls to 0 and the list is
    // closed, so the screen keeps what it already shows.
    push(FakeService::Reply::json("not json"));
    ask(list, *songs);
    EXPECT_EQ(list->data->status(), 0);
    EXPECT_EQ(list->data->count(), 20);
    EXPECT_TRUE(list->isDataFinish);

    // A music video page with status 0 leaves the item without data.
    auto videos = std::make_shared<ListScreen>();
    auto mv = add("hdmv_1", 22, 10, videos);
    push(FakeService::Reply::json(page(22, 0, 0, 0)));
    ask(mv, *videos);
    EXPECT_EQ(videos->replies, 1);
    // Unlike the song list above, which keeps its data object with status 0.
    EXPECT_FALSE(mv->data);

    // A reply without bytes ends the loading state like one that does not parse.
    auto empty = std::make_shared<ListScreen>();
    auto quiet = add("empty", 1, 10, empty);
    push(FakeService::Reply::json(""));
    ask(quiet, *empty);
    EXPECT_EQ(empty->replies, 1);
    EXPECT_FALSE(quiet->data);
}

// Takes the screen away before the request. A good reply must still be merged, as the list can be
// shown again later, while a failure with nobody to tell removes the item from the registry.
TEST_F(RegistryTest, AListWhoseScreenWentAwayKeepsRepliesAndDropsOnFailure)
{
    auto screen = std::make_shared<ListScreen>();
    auto item = add("gone", 4, 20, screen);
    registry->zeroView(screen);
    registry->setCurView(nullptr);
    push(FakeService::Reply::json(page(4, 20, 100)));
    // Called directly, since ask() waits for a screen to hear of the reply and none will here.
    serve(item, true);
    // Makes this list the current one by its code alone, because requestData() acts on the current
    // item.
    registry->setCurUniqueCode("gone");
    registry->requestData();
    ASSERT_TRUE(processEventsUntil([&] { return !item->isLoading; }));
    EXPECT_EQ(screen->replies, 0);
    EXPECT_EQ(item->pageIndex, 2);
    EXPECT_EQ(item->data->count(), 20);
    EXPECT_EQ(registry->findDataItemWithView(screen), nullptr);

    registry->requestData(); // no reply left: the service fails
    // The test's own pointer keeps the item alive, so the wait looks at the registry and not at
    // the item.
    ASSERT_TRUE(processEventsUntil([&] { return !registry->findDataItem("gone"); }));
    EXPECT_TRUE(screen->errors.isEmpty());
}

TEST_F(RegistryTest, AFailedCdnRequestIsAskedOnceMoreAtTheOrigin)
{
    auto screen = std::make_shared<ListScreen>();
    auto item = add("album", 3, 20, screen);
    // What the list screens do: after a failure, one request at the origin.
    bool retried = false;
    screen->onError = [&](const QString&) {
        // exchange() returns the old value: false on the first failure, which goes on to the
        // origin, and true on any later one, which stops. Without it a failing origin would be
        // asked again and again.
        if (std::exchange(retried, true))
            return;
        registry->requestDataWithoutCDN();
    };
    const QString cdnPath = serve(item, true);
    const QString originPath = serve(item, false);
    // Must come after serve(), which had put the reply queue on the same path. Now only the origin
    // takes from the queue, so the one reply pushed is left for it.
    service.route("GET", cdnPath, FakeService::Reply::text("busy", 503));
    push(FakeService::Reply::json(page(3, 7, 7)));
    registry->requestData();
    ASSERT_TRUE(processEventsUntil([&] { return screen->replies == 1; }));
    EXPECT_EQ(screen->errors.size(), 1);
    EXPECT_EQ(service.requestCount(originPath), 1);
    EXPECT_LE(service.requestCount(cdnPath), 2); // the HTTP job's own single retry
    EXPECT_EQ(item->data->count(), 7);
    EXPECT_TRUE(item->isDataFinish);
}

TEST_F(RegistryTest, RepliesAndFailuresAreReported)
{
    // Runs one list and waits for the n reports it should make.
    const auto run = [&](const QString& code, qint32 type, const FakeService::Reply& reply, int n) {
        auto screen = std::make_shared<ListScreen>();
        auto item = add(code, type, 10, screen);
        push(reply);
        ask(item, *screen);
        // The job's thread reports after the screen heard of a reply; a failure may come later.
        processEventsUntil([&] { return n > 0 && reports->count() >= n; }, n > 0 ? kPatientWaitMs : 100);
        QStringList made = reports->taken();
        // Sorted because the reports of a failure may come in a different order from those of a
        // reply.
        made.sort();
        return made;
    };
    EXPECT_EQ(run("Singer__Uni_000", 11, FakeService::Reply::json(page(11, 3, 3)), 0), QStringList());
    EXPECT_EQ(run("hdmv_1", 21, FakeService::Reply::json(page(21, 3, 3)), 2), QStringList({"list 1", "monitor 1"}));
    // A search that succeeds but finds nothing is reported as failed with code 2. Rows give code
    // 1, and an HTTP error gives code 3 together with "list 2" and "monitor 0". The 2 before the
    // code is the type passed to setTID().
    EXPECT_EQ(run("search", 18, FakeService::Reply::json(page(18, 0, 0)), 3),
              QStringList({"list 1", "monitor 1", "search key word 失败 2 2"}));
    EXPECT_EQ(run("search", 18, FakeService::Reply::json(page(18, 2, 2)), 3),
              QStringList({"list 1", "monitor 1", "search key word 成功 2 1"}));
    EXPECT_EQ(run("search", 18, FakeService::Reply::text("", 500), 3),
              QStringList({"list 2", "monitor 0", "search key word 失败 2 3"}));
}

TEST_F(RegistryTest, RegistrationAndLookup)
{
    auto a = std::make_shared<ListScreen>();
    auto b = std::make_shared<ListScreen>();
    registry->setUinqueCode("first", 4, a);
    registry->setPageSize(20); // no item yet: reaches nothing
    // Unlike the page size, this takes effect before an item exists, since the registry holds the
    // values itself.
    registry->setTID(9, "name", 3);
    registry->addDataItem(a);
    registry->setUinqueCode("second", 1, b);
    registry->addDataItem(b);

    auto first = registry->findDataItem("first");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pageSize, 0);
    EXPECT_EQ(registry->findDataItemWithView(b)->uniqueCode, "second");
    // The second list never called setTID(), yet its description ends in 9 and "name": the values
    // stay with the registry until they are set again.
    EXPECT_EQ(registry->curDataItem()->debugDescription(), "second--first--1--0--1--9--name");
    EXPECT_EQ(registry->previousUniqueCode(), "first");

    registry->zeroView(a);
    EXPECT_EQ(registry->findDataItemWithView(a), nullptr);
    registry->setUinqueCode("second", 2, a);
    registry->addDataItem(a); // replaces the item of that code
    EXPECT_NE(registry->findDataItem("second"), nullptr);
    EXPECT_EQ(registry->findDataItem("second")->protocolType, 2);
    registry->removeDataItem("second");
    EXPECT_EQ(registry->findDataItem("second"), nullptr);
    EXPECT_EQ(registry->findDataItem(""), nullptr);
}

namespace {

// Runs the inherited helpers on the older registry. The pointer and the address function are
// swapped before the base set-up, because that installs the reporter on whichever registry is
// current.
class OlderRegistryTest : public RegistryTest {
protected:
    void SetUp() override
    {
        registry = NetListData::shareNetListData();
        urlOf = &NetListTypeTable::olderRequestURL;
        RegistryTest::SetUp();
    }
    void TearDown() override
    {
        NetListData::reset();
        RegistryTest::TearDown();
    }
};

// The reply shape of an older type is that of the newer type it stands for.
qint32 shapeOf(qint32 older) { return older == 17 ? 16 : older == 19 ? 18 : older == 21 ? 20 : 4; }

} // namespace

TEST_F(OlderRegistryTest, OlderTypesAskTheirServicesWithPagesOfTen)
{
    // Only these types have their tag checked; for the others it is enough that the reply is
    // parsed into data.
    const QMap<qint32, QString> tags = {{15, "Artist"}, {16, "Artist"}, {17, "Search"},  {19, "Search"},
                                        {21, "Search"}, {22, "MV"},     {28, "RazOdezo"}};
    for (qint32 type = -1; type <= NetListTypeTable::kOlderTypeCount; ++type) {
        SCOPED_TRACE(type);
        service.clearLog();
        auto screen = std::make_shared<ListScreen>();
        registry->setUinqueCode(QStringLiteral("old_%1").arg(type), type, screen);
        registry->addDataItem(screen);
        auto item = registry->curDataItem();
        // The size is there without a call to setPageSize(), whereas an item of the newer registry
        // starts at 0.
        EXPECT_EQ(item->pageSize, 10);
        // Type 20 lies inside the table but sends no request.
        if (type < 0 || type >= NetListTypeTable::kOlderTypeCount || type == 20) {
            registry->requestData();
            EXPECT_FALSE(item->isLoading);
            continue;
        }
        push(FakeService::Reply::json(page(shapeOf(type), 2, 2)));
        ask(item, *screen, false);
        if (tags.contains(type)) {
            EXPECT_EQ(agentTag(service.requests().last()), tags[type]);
        }
        EXPECT_TRUE(item->data);
    }
}

TEST_F(OlderRegistryTest, SongListsNeverReopenAndEveryListIsReported)
{
    auto screen = std::make_shared<ListScreen>();
    registry->setUinqueCode("Singer__Uni_000", 4, screen);
    registry->addDataItem(screen);
    auto item = registry->curDataItem();
    // The first page ends the list at 10 of 10. The second brings the total to 20 of 99, which the
    // newer song list rule would leave open, but here the end must stand.
    for (int records : {10, 99}) {
        push(FakeService::Reply::json(page(4, 10, records)));
        ask(item, *screen);
        EXPECT_TRUE(item->isDataFinish) << records;
    }
    // Two pages with two reports each make four. They are compared unsorted, so the monitor report
    // has to come before the list report.
    processEventsUntil([&] { return reports->count() >= 4; });
    EXPECT_EQ(reports->taken(), QStringList({"monitor 1", "list 1", "monitor 1", "list 1"}));

    // The song search hands its search type to the reply.
    std::static_pointer_cast<NetListData>(registry)->setSearchType(3);
    registry->setUinqueCode("songs", 19, screen);
    registry->addDataItem(screen);
    push(FakeService::Reply::json(page(18, 2, 2)));
    ask(registry->curDataItem(), *screen);
    EXPECT_EQ(registry->curDataItem()->data->as<KeySearchSingerInfo>()->searchType, 3u);
}
