#include "EngineFixture.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/TestPicture.h"
#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "onlinelist/IconDownloader.h"
#include "onlinelist/RadioData.h"
#include "playback/CasualSongListArray.h"
#include "playback/EnginePlayControl.h"
#include "playback/PlayMgr.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlayState.h"
#include "playback/RadioHistoryList.h"
#include "playback/RadioQueuePlayer.h"
#include "playback/StationAsks.h"
#include "settings/HttpSharedQueue.h"
#include "settings/ServiceFixture.h"

#include <QDeadlineTimer>
#include <QJsonArray>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QStringList hashes(const QList<SongInfoPtr>& songs)
{
    QStringList out;
    for (const auto& s : songs)
        out.append(s->strFileHash());
    return out;
}

// A radio station served by the fake service: its list, songs two at a time, a short tone for the
// first song and a long one for every later song; the end of the first song moves the play
// controls on, as the root screen does. The station's new songs start themselves: the end of the
// second song, which comes under load before they arrive, moved the controls on past them. A later
// song stays the current one once it ended, where the test looks for it.
class RadioPlayback : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        fileengine::InitPath();
        ServiceEnvironment::setInstance(std::make_shared<TestEnvironment>());
        MXConfigure::reset();
        ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":"1"})");
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        const QString base = service.baseUrl();
        CatalogueConfig::reset();
        CatalogueConfig::setServiceHost(base);
        CatalogueConfig::setServerConfig({
            [] { return true; },
            [base](const QString& k) { return k == "radio" ? base + "/fm/" : QString(); },
            [](const QString&) { return QString(); },
            [](const QString&) { return QString(); },
        });
        service.route("GET", "/fm/", FakeService::Reply::json(stationList()));
        service.route("POST", "/fm/", [this](const FakeService::Request&) { return songs(); });
        service.serveFile("/songs/first.mp3", ToneFiles::mp3(kFirstSeconds));
        service.serveFile("/songs/later.mp3", ToneFiles::mp3(kLaterSeconds));
        routeTracker([this](const FakeService::Request& r) {
            return r.query.value("hash") == "H0" ? TrackedSong{service.url("/songs/first.mp3"), kFirstSeconds}
                                                 : TrackedSong{service.url("/songs/later.mp3"), kLaterSeconds};
        });
        EnginePlayControl::install();
        RadioQueuePlayer::install();
        const auto center = platform::NotificationCenter::defaultCenter();
        center->addObserver("PALY_STATE", &advancing, [this](const QString&, const QVariantMap& info) {
            if (info.value("CurState").toInt() != PlayStateSongOver || playing() != "H0")
                return;
            std::lock_guard l(postsLock);
            workers.emplace_back([this] {
                PlayMgr::shareInstance()->playNextMusic(false);
                ++advanced;
            });
        });
        for (const char* name :
             {"CASUAL_SONG_REQUEST", "play_mode_disable", "play_queue_content_changed", "Radio_Icon_DownLoad_Finish"})
            center->addObserver(name, &counts, [this](const QString& n, const QVariantMap&) {
                std::lock_guard l(postsLock);
                ++counts[n];
            });
    }
    void TearDown() override
    {
        const auto center = platform::NotificationCenter::defaultCenter();
        center->removeObserver(&advancing);
        center->removeObserver(&counts);
        std::vector<std::thread> started;
        {
            std::lock_guard l(postsLock);
            started.swap(workers);
        }
        for (auto& w : started)
            w.join();
        RadioData::reset();
        RadioQueuePlayer::uninstall();
        EnginePlayControl::uninstall();
        PlayMgr::reset();
        PlayQueueMgr::reset();
        CasualSongListArray::reset();
        RadioHistoryList::reset();
        EngineFixture::TearDown();
        HttpSharedQueue::shutdown();
        DataPersistenceFactory::reset();
        CatalogueConfig::reset();
        ServiceEnvironment::setInstance(nullptr);
        MXConfigure::reset();
    }

    static QByteArray stationList()
    {
        QJsonObject jazz{{"fmid", 12}, {"fmname", "Jazz"}, {"classname", "A"}, {"fmtype", 1}};
        return QJsonDocument(QJsonObject{{"status", 1}, {"recordcount", 1}, {"data", QJsonArray{jazz}}})
            .toJson(QJsonDocument::Compact);
    }
    // The next two songs of the station at each request.
    FakeService::Reply songs()
    {
        QJsonArray list;
        for (int i = 0; i < 2; ++i, ++served)
            list.append(QJsonObject{{"filename", QStringLiteral("Singer - Song %1").arg(served.load())},
                                    {"hash", QStringLiteral("H%1").arg(served.load())},
                                    {"time", served == 0 ? kFirstSeconds : kLaterSeconds}});
        QJsonObject group{{"fmid", 12}, {"fmtype", 1}, {"offset", 0}, {"songs", list}};
        return FakeService::Reply::json(
            QJsonDocument(QJsonObject{{"status", 1}, {"data", QJsonArray{group}}}).toJson(QJsonDocument::Compact));
    }

    std::shared_ptr<RadioSongPlayQueue> radioQueue() const
    {
        return std::dynamic_pointer_cast<RadioSongPlayQueue>(PlayQueueMgr::playQueueMgr()->curPlayQueue());
    }
    QString playing() const
    {
        const SongInfoPtr song = engine->curPlaySongInfo();
        return song ? song->strFileHash() : QString();
    }
    int count(const char* name) const
    {
        std::lock_guard l(postsLock);
        return counts.value(name);
    }

    // The first song ends soon (0.2 s at the capture's pace); the later ones last until the
    // station's next songs have come, however long the machine takes to fetch them.
    static constexpr int kFirstSeconds = 2;
    static constexpr int kLaterSeconds = 30;
    std::atomic<int> served{0};
    int advancing = 0;
    std::atomic<int> advanced{0}; // advances that returned
    // Posts come on the reply, play and advancing threads.
    mutable std::mutex postsLock;
    QMap<QString, int> counts;
    std::vector<std::thread> workers;
};

} // namespace

TEST_F(RadioPlayback, AStationPlaysItsSongsAndFetchesMoreAsTheQueueRunsDown)
{
    auto radio = RadioData::radioData();
    radio->requestRadioListForSRC();
    ASSERT_TRUE(processEventsUntil([&] { return radio->radioForId("12") != nullptr; }));
    const RadioInfoPtr jazz = radio->radioForId("12");
    jazz->radioIcon = QImage(4, 4, QImage::Format_RGB32);
    jazz->radioIcon.fill(Qt::red);
    radio->setCurRadio(jazz);
    radio->requestCasualSongs();

    // The first two songs: a radio queue dressed as the station, the first one heard.
    ASSERT_TRUE(waitForState(PlayStatePlaying, 20000)) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return capture->seconds() > 0; })) << describe();
    auto queue = radioQueue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(hashes(queue->songs()), QStringList({"H0", "H1"}));
    EXPECT_EQ(queue->curPlayIndex(), 0);
    EXPECT_EQ(queue->curRadioName(), "Jazz电台");
    EXPECT_EQ(queue->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(service.requestsTo("/fm/").last().query.value("fmid0"), "12");
    EXPECT_EQ(count("play_mode_disable"), 1);
    EXPECT_GE(count("play_queue_content_changed"), 1);
    EXPECT_EQ(engine->casualListName(), "12") << "the engine knows the station's list";
    EXPECT_EQ(RadioHistoryList::radioHistoryList()->songCount(), 0);
    // While the radio queue plays, a station icon that arrives is announced to its screen.
    service.route("GET", "/fmlogo/12.png", FakeService::Reply{200, pngBytes(), "image/png", {}});
    auto logo = std::make_shared<RadioInfo>();
    logo->imageName = service.url("/fmlogo/12.png");
    auto icon = IconDownloader::create();
    icon->setAppRecord(logo);
    icon->startDownload();
    ASSERT_TRUE(processEventsUntil([&] { return !icon->isLoading(); }));
    EXPECT_EQ(count("Radio_Icon_DownLoad_Finish"), 1);

    // The first song ends and the second starts: one of the last two, so two more are fetched,
    // they join the station's list and the first of them plays at once.
    ASSERT_TRUE(processEventsUntil([&] { return count("CASUAL_SONG_REQUEST") >= 1; }, 20000)) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return playing() == "H2"; }, 20000)) << describe();
    queue = radioQueue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(hashes(queue->songs()), QStringList({"H0", "H1", "H2", "H3"}));
    EXPECT_EQ(queue->curPlayIndex(), 2);
    EXPECT_EQ(hashes(RadioHistoryList::radioHistoryList()->songs()), QStringList({"H1", "H0"}));
    const CasualSongListPtr station = CasualSongListArray::casualSongListArray()->songListForName("12");
    ASSERT_TRUE(station);
    EXPECT_EQ(station->startIndex(), 4);
    EXPECT_EQ(station->curPlayIndex(), 2);
    EXPECT_EQ(count("play_mode_disable"), 2);
    EXPECT_GE(service.requestCount("/fm/"), 3); // the list and two song requests
}

// The station's next songs can come before the song asked for with them has started (a quick reply
// on a loaded machine): the reply waits for it, then the first new song plays, and the earlier ask
// does not take its place.
TEST_F(RadioPlayback, NewSongsThatComeBeforeTheNextSongStartsKeepTheirPlace)
{
    auto radio = RadioData::radioData();
    radio->requestRadioListForSRC();
    ASSERT_TRUE(processEventsUntil([&] { return radio->radioForId("12") != nullptr; }));
    radio->setCurRadio(radio->radioForId("12"));
    // Whoever asks for more songs is held until their reply has come and waits: the widest window
    // a slow advance leaves.
    const auto center = platform::NotificationCenter::defaultCenter();
    std::atomic<bool> held{false};
    center->addObserver("CASUAL_SONG_REQUEST", &held, [&](const QString&, const QVariantMap&) {
        const QDeadlineTimer deadline(kPatientWaitMs);
        while (StationAsks::waitingReplies() == 0 && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        held = !deadline.hasExpired();
    });
    radio->requestCasualSongs();

    ASSERT_TRUE(waitForState(PlayStatePlaying, 20000)) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return advanced.load() == 1; }, 30000)) << describe();
    center->removeObserver(&held);
    EXPECT_TRUE(held.load());
    // The asked song went first; the reply, let go, starts the first new song after it.
    ASSERT_TRUE(processEventsUntil([&] { return playing() == "H2"; }, 30000)) << describe();
    const auto queue = radioQueue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(hashes(queue->songs()), QStringList({"H0", "H1", "H2", "H3"}));
    EXPECT_EQ(queue->curPlayIndex(), 2);
    const CasualSongListPtr station = CasualSongListArray::casualSongListArray()->songListForName("12");
    ASSERT_TRUE(station);
    EXPECT_EQ(station->curPlayIndex(), 2);
}
