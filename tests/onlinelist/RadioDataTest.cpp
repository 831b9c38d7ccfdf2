/*
 * Drives RadioData against a loopback service and checks its station classes, the playback and
 * screen calls it makes, and the stored recent stations. Player and Screen record calls as short
 * strings, so one list comparison checks content and order together. Tests of classes and songs
 * first load a station list over GET, then act on the stations it gave. Song requests are POSTs to
 * the same path, so their request counts include that earlier GET. The last test needs no service
 * and works on recentRadioData alone.
 */
#include "CatalogueServiceTest.h"
#include "support/SettleWork.h"

#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/SqliteDataPersistence.h"
#include "onlinelist/RadioData.h"
#include "onlinelist/RadioDataDelegate.h"
#include "onlinelist/RadioPlayer.h"
#include "onlinelist/RadioReporter.h"
#include "onlinelist/RecentRadioStore.h"
#include "onlinelist/recentRadioData.h"
#include "platform/ManualClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Records what the radio asks of the playback side, and the order of it.
struct Player : RadioPlayer {
    std::mutex lock;
    QStringList calls;
    QList<SongInfoPtr> songs;
    void buildRadioQueue(const QString& list, const QList<SongInfoPtr>& newSongs, const QImage& icon,
                         const QString& name) override
    {
        std::lock_guard l(lock);
        // The icon is reduced to present or absent and the songs to their number: eight songs for
        // station 12 named Jazz read "queue 12 8 Jazz电台 no icon".
        calls.append(QStringLiteral("queue %1 %2 %3 %4")
                         .arg(list)
                         .arg(newSongs.size())
                         .arg(name)
                         .arg(icon.isNull() ? "no icon" : "icon"));
        songs = newSongs;
    }
    void playFirstNewSong(const QString& list, const SongInfoPtr& first) override
    {
        std::lock_guard l(lock);
        calls.append(QStringLiteral("play %1 %2").arg(list, first->strFileHash()));
    }
    // Copies and empties the record under one lock, so a call arriving meanwhile is neither lost
    // nor handed out twice.
    QStringList taken()
    {
        std::lock_guard l(lock);
        return std::exchange(calls, {});
    }
    qsizetype count()
    {
        std::lock_guard l(lock);
        return calls.size();
    }
};

// The two netRadioErr overloads leave different marks, "err" and "err2", so a test sees that one
// failure reaches both, and in which order.
struct Screen : RadioDataDelegate {
    std::mutex lock;
    QStringList calls;
    void netRadioErr(const QString& reason) override { note("err " + reason); }
    void refreshRadio() override { note("refresh"); }
    void netRadioErr(RadioData*, const QString& reason) override { note("err2 " + reason); }
    void refreshRecentlyRadio() override { note("recent"); }
    void note(const QString& call)
    {
        std::lock_guard l(lock);
        calls.append(call);
    }
    QStringList taken()
    {
        std::lock_guard l(lock);
        return std::exchange(calls, {});
    }
    qsizetype count()
    {
        std::lock_guard l(lock);
        return calls.size();
    }
};

QJsonObject station(int id, const QString& className, const QString& name = {})
{
    return {{"fmid", id},
            {"fmname", name.isEmpty() ? QStringLiteral("FM %1").arg(id) : name},
            {"classname", className},
            {"fmtype", 1},
            {"imgurl", QStringLiteral("icon%1.png").arg(id)}};
}

// recordcount is given apart from the list, so a reply can claim more stations than it carries,
// such as two stations with a count of 3.
QByteArray stations(const QList<QJsonObject>& list, int recordcount, int status = 1)
{
    QJsonArray data;
    for (const auto& s : list)
        data.append(s);
    return QJsonDocument(QJsonObject{{"status", status}, {"recordcount", recordcount}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// The songs and their hashes are numbered upwards from `from`: songs(12, 8, 8) carries H8 to H15,
// so batches can be told apart by their first hash.
QByteArray songs(int fmid, int from, int n)
{
    QJsonArray list;
    for (int i = from; i < from + n; ++i)
        list.append(QJsonObject{{"filename", QStringLiteral("Singer - Song %1").arg(i)},
                                {"hash", QStringLiteral("H%1").arg(i)},
                                {"time", 200}});
    QJsonObject group{{"fmid", fmid}, {"fmtype", 1}, {"offset", 0}, {"songs", list}};
    return QJsonDocument(QJsonObject{{"status", 1}, {"data", QJsonArray{group}}}).toJson(QJsonDocument::Compact);
}

class RadioTest : public CatalogueServiceTest {
protected:
    void SetUp() override
    {
        CatalogueServiceTest::SetUp();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        const QString base = service.baseUrl();
        // Only the key "radio" gets addresses, one under /fm/src/ and one under /fm/cdn/, so the
        // request path tells which was asked. base is captured by value because the functions
        // outlive SetUp.
        CatalogueConfig::setServerConfig({
            [] { return true; },
            [base](const QString& k) { return k == "radio" ? base + "/fm/src/" : QString(); },
            [base](const QString& k) { return k == "radio" ? base + "/fm/cdn/" : QString(); },
            [](const QString&) { return QString(); },
        });
        RadioData::setRadioPlayer(player);
        data = RadioData::create();
        data->setViewDelegate(screen);
    }
    void TearDown() override
    {
        // The fixture lets go of the RadioData first, while the player and the database are still
        // in place. Clock, player and reporter are static settings that would otherwise carry over
        // into the next test.
        data.reset();
        platform::Clock::setInstance(nullptr);
        RadioData::setRadioPlayer(nullptr);
        RadioData::setReporter(nullptr);
        DataPersistenceFactory::reset();
        CatalogueServiceTest::TearDown();
    }

    // Waits until the service was asked n times at the path and the reply was handled: until
    // `handled` holds, or a short while when nothing shows it.
    void settle(const QString& path, int n, const std::function<bool()>& handled = {})
    {
        // A failed ASSERT leaves only this function, so the calling test runs on. Reaching n says
        // only that the service was asked, hence the second wait for the reply's effect.
        ASSERT_TRUE(processEventsUntil([&] { return service.requestCount(path) >= n; }));
        if (handled)
            ASSERT_TRUE(processEventsUntil(handled));
        else
            EXPECT_TRUE(settleWork());
    }

    void loadStations(const QByteArray& body, const std::function<bool()>& handled = {})
    {
        service.clearLog();
        service.route("GET", "/fm/src/", FakeService::Reply::json(body));
        data->requestRadioListForSRC();
        settle("/fm/src/", 1, handled);
    }
    std::function<bool()> classesSet()
    {
        // Reads the member at each call, so it follows a RadioData put in later. A refused list
        // leaves the classes empty, so this can only be waited for with a list that is accepted.
        return [this] { return !data->allRadioClass().isEmpty(); };
    }

    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<RadioData> data;
};

} // namespace

TEST_F(RadioTest, StationsAreGroupedByClassWithAllAndRecent)
{
    auto recent = std::make_shared<RadioInfo>();
    recent->radioID = 99;
    recent->radioIDStr = "99";
    // The apostrophe would end a quoted SQL text early if the name were pasted in as it is.
    recent->name = "It's late";
    RecentRadioStore::saveRadio(*recent);

    loadStations(stations({station(1, "B"), station(2, "A"), station(3, "B"), station(4, "C")}, 4), classesSet());
    EXPECT_EQ(data->allRadioClass(), QStringList({"全部", "B", "A", "C", "最近"}));
    QStringList all;
    const auto allClass = data->radiosForClass("全部").value_or(QList<RadioInfoPtr>());
    for (const auto& r : allClass)
        all.append(r->radioIDStr);
    // Stations follow the class order, and classes stand in order of first appearance: a reply
    // listing 1, 2, 3, 4 with classes B, A, B, C gives 1, 3 for B, then 2, then 4.
    EXPECT_EQ(all, QStringList({"1", "3", "2", "4"}));
    ASSERT_EQ(data->radiosCountForClass("最近"), 1);
    EXPECT_EQ(data->radiosForClass("最近")->first()->name, "It's late");
    EXPECT_FALSE(data->radiosForClass("D"));
    EXPECT_EQ(data->radioForId("3")->name, "FM 3");
    EXPECT_EQ(data->radioForId("x"), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return screen->count() > 0; }));
    EXPECT_EQ(screen->taken(), QStringList({"refresh"}));
    EXPECT_EQ(service.requestCount("/fm/cdn/"), 0);

    // An empty list: only the recent class, and no stations.
    DataPersistenceFactory::dataPersistence()->executeUpdate("DELETE FROM RencentRadio");
    // A new object starts without classes. With the old one classesSet() would hold at once,
    // before the empty reply was handled.
    data = RadioData::create();
    loadStations(stations({}, 0), classesSet());
    EXPECT_EQ(data->allRadioClass(), QStringList({"最近"}));
}

TEST_F(RadioTest, AnUnusableListIsAskedOnceAtTheAlternativeAddress)
{
    // Both lists are refused because their count disagrees with what they carry: one station
    // against 9 here, two against 3 at the first address. The second refusal ends it, with no
    // further request.
    service.route("GET", "/fm/cdn/", FakeService::Reply::json(stations({station(5, "A")}, 9)));
    loadStations(stations({station(1, "B"), station(2, "A")}, 3));
    settle("/fm/cdn/", 1);
    // The dictionary follows the reply, the class list does not.
    EXPECT_TRUE(data->allRadioClass().isEmpty());
    EXPECT_TRUE(data->hasRadioList());
    EXPECT_EQ(service.requestCount("/fm/cdn/"), 1);
    ASSERT_TRUE(processEventsUntil([&] { return screen->count() >= 2; }));
    EXPECT_EQ(screen->taken(), QStringList({"err 服务数据错误", "err2 服务数据错误"}));

    // A failing primary request with status 0 tells the screen at once.
    service.clearLog();
    // The count of 0 matches the empty list, so only the status marks this reply as failed.
    loadStations(stations({}, 0, 0));
    EXPECT_EQ(service.requestCount("/fm/cdn/"), 0);
    ASSERT_TRUE(processEventsUntil([&] { return screen->count() >= 2; }));
    EXPECT_EQ(screen->taken(), QStringList({"err 服务数据错误", "err2 服务数据错误"}));
}

TEST_F(RadioTest, ArrivingSongsBuildTheRadioQueueAndPlayTheFirstNewOne)
{
    loadStations(stations({station(12, "A", "Jazz")}, 1), classesSet());
    auto disabled = observe("play_mode_disable");
    data->setCurRadio(data->radioForId("12"));
    int asked = 0;
    // The second round serves H8 to H15, so the song to play is H8, the first of the new batch.
    for (int from : {0, 8}) {
        service.route("POST", "/fm/src/", FakeService::Reply::json(songs(12, from, 8)));
        player->taken();
        data->requestCasualSongs();
        // The station list was request 1 at this path, so the two batches are requests 2 and 3.
        // Two recorded calls mean that both the queue and the play call have come.
        settle("/fm/src/", ++asked + 1, [&] { return player->count() >= 2; });
        EXPECT_EQ(player->taken(),
                  QStringList({"queue 12 8 Jazz电台 no icon", QStringLiteral("play 12 H%1").arg(from)}));
        EXPECT_EQ(player->songs.first()->fromPageID(), 8);
        EXPECT_EQ(disabled->size(), asked);
    }
    const auto request = service.requestsTo("/fm/src/").last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.query.value("fmid0"), "12");
    EXPECT_EQ(request.query.value("size"), "8");
    EXPECT_EQ(request.headers.value("user-agent").section('-', -1), "Radio");

    // The play controls ask for more through the notification.
    platform::NotificationCenter::defaultCenter()->post("CASUAL_SONG_REQUEST");
    // asked is 2 here, so this waits for request 4: the station list, two batches and this one.
    settle("/fm/src/", asked + 2, [&] { return player->count() >= 2; });
    EXPECT_EQ(player->taken().size(), 2);
}

TEST_F(RadioTest, SongFailuresTellThePlayBarEveryOtherTime)
{
    loadStations(stations({station(12, "A")}, 1), classesSet());
    data->setCurRadio(data->radioForId("12"));
    auto failed = observe("radio_song_request_fail");
    auto empty = observe("radio_songs_empty");
    service.route("POST", "/fm/src/", FakeService::Reply::json(R"({"status":0,"error":"x"})"));
    // Failures 1, 3 and 5 post the notification, 2 and 4 do not, so the running total reads 1, 1,
    // 2, 2, 3.
    const QList<int> expected = {1, 1, 2, 2, 3};
    for (int i = 0; i < expected.size(); ++i) {
        data->requestCasualSongs();
        // No condition is passed, as every second failure posts nothing to wait for. The station
        // list came first, so failure 1 (i = 0) is request 2.
        settle("/fm/src/", i + 2);
        EXPECT_EQ(failed->size(), expected[i]) << "after failure " << i + 1;
    }
    // Connected: the third marked failure also says the songs keep failing.
    EXPECT_EQ(data->retryTimes(), 3);
    EXPECT_EQ(empty->size(), 1);
    EXPECT_TRUE(player->taken().isEmpty());
}

TEST_F(RadioTest, MakingTheRadioDataDoesNotWaitForABusyDatabase)
{
    // A fresh database without the table, its queue held as a slow disk holds it.
    data.reset();
    DataPersistenceFactory::dataPersistence()->executeUpdate("DROP TABLE IF EXISTS RencentRadio");
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, released = false, heldToItsEnd = false;
    std::thread holder([&] {
        DataPersistenceFactory::dataPersistence()->runOnQueue([&] {
            std::unique_lock hold(lock);
            holding = true;
            changed.notify_all();
            // Waiting gives up the mutex, so the test thread can set released while the queue
            // stays occupied. The result is false only when five seconds pass without that; the
            // limit also keeps a blocked create() from hanging the test for good.
            heldToItsEnd = !changed.wait_for(hold, std::chrono::seconds(5), [&] { return released; });
        });
    });
    {
        std::unique_lock hold(lock);
        // Without this wait create() could run before the queue is occupied, and the test would
        // pass without having tried anything.
        changed.wait(hold, [&] { return holding; });
    }
    data = RadioData::create();
    {
        std::lock_guard hold(lock);
        released = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_FALSE(heldToItsEnd) << "making the radio data waited for the database";
    // Once the queue is free the table is there for the first read.
    EXPECT_TRUE(RecentRadioStore::recentlyRadios().isEmpty());
    EXPECT_TRUE(DataPersistenceFactory::dataPersistence()->tableExists("RencentRadio"));
}

TEST_F(RadioTest, RecentStationsKeepTheSixteenStartedLast)
{
    loadStations(stations({station(1, "A")}, 1), classesSet());
    screen->taken();
    // Every save within one tick of the clock, as quick taps or a fast machine make them.
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    // Seventeen stations are one more than are kept, so station 1 falls out and 2 to 17 stay.
    for (int id = 1; id <= 17; ++id) {
        auto r = std::make_shared<RadioInfo>();
        r->radioID = id;
        r->radioIDStr = QString::number(id);
        r->name = QStringLiteral("O'Station %1").arg(id);
        data->saveRadioToDB(r);
    }
    auto again = std::make_shared<RadioInfo>();
    again->radioID = 5;
    again->radioIDStr = "5";
    again->name = "O'Station 5";
    // Station 5 is already among the sixteen, so saving it again must not push out station 2. With
    // the clock standing still, the time alone cannot place it before 17.
    data->saveRadioToDB(again);
    platform::Clock::setInstance(nullptr);

    QStringList stored;
    for (const auto& r : RecentRadioStore::recentlyRadios())
        stored.append(r->radioIDStr);
    EXPECT_EQ(RecentRadioStore::recentRadioCount(), 16);
    EXPECT_FALSE(stored.contains("1"));
    EXPECT_TRUE(stored.contains("2")); // a station saved again only moves to the front
    EXPECT_EQ(stored.first(), "5");
    EXPECT_EQ(stored.count("5"), 1);
    EXPECT_EQ(RecentRadioStore::recentlyRadios().first()->name, "O'Station 5");

    QStringList memory;
    const auto recentClass = data->radiosForClass("最近").value_or(QList<RadioInfoPtr>());
    for (const auto& r : recentClass)
        memory.append(r->radioIDStr);
    EXPECT_EQ(memory.size(), 16);
    EXPECT_EQ(memory.first(), "5");
    EXPECT_EQ(memory.count("5"), 1);
    // Seventeen first saves and one repeat, each telling the screen once.
    EXPECT_EQ(screen->taken().count("recent"), 18);

    // A row with station id 0 is dropped when read.
    DataPersistenceFactory::dataPersistence()->executeUpdate(
        "INSERT INTO RencentRadio(RadioID, InsertTime) VALUES(0, 1e12)");
    EXPECT_EQ(RecentRadioStore::recentlyRadios().size(), 16);
    EXPECT_EQ(RecentRadioStore::recentRadioCount(), 16);
}

TEST(RecentRadioListTest, KeepsFiveStationsByNameAndMovesATappedOneFirst)
{
    recentRadioData list;
    const auto named = [](const QString& name) {
        auto r = std::make_shared<RadioInfo>();
        r->name = name;
        return r;
    };
    const auto names = [&] {
        QStringList out;
        for (const auto& r : list.getAllRecentRadio())
            out.append(r->name);
        return out;
    };
    // The flag is static, so it is lowered first; a value left over from elsewhere could otherwise
    // satisfy the check below.
    recentRadioData::g_isRefreshRecentRadioTabelView = false;
    // The second a changes nothing: the list stays a, b. With c, d and e it holds five, and f then
    // pushes out a, the oldest.
    for (const char* name : {"a", "b", "a", "c", "d", "e", "f"})
        list.addRecentRadioItem(named(name));
    EXPECT_EQ(names(), QStringList({"b", "c", "d", "e", "f"}));
    EXPECT_TRUE(recentRadioData::g_isRefreshRecentRadioTabelView);

    // The argument is an index from 0: in b, c, d, e, f index 3 is e, which moves to the front
    // while the others keep their order.
    list.clickRecentTableSort(3);
    EXPECT_EQ(names(), QStringList({"e", "b", "c", "d", "f"}));
    // 5 is one past the last index, so like -1 it leaves the list as it was.
    list.clickRecentTableSort(5);
    list.clickRecentTableSort(-1);
    EXPECT_EQ(names(), QStringList({"e", "b", "c", "d", "f"}));
}
