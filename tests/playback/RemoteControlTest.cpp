#include "EngineFixture.h"
#include "QueueFixture.h"

#include "foundation/fileengine.h"
#include "platform/AppHome.h"
#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisService.h"
#include "platform/RemoteControlCenter.h"
#include "platform/VolumeSink.h"
#include "playback/BackPlayRegisView.h"
#include "playback/DriveByWire.h"
#include "playback/EnginePlayControl.h"
#include "playback/LocalPlayback.h"
#include "playback/PlayState.h"
#include "support/OpenWatch.h"
#include "support/ProcessEvents.h"
#include "support/SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::RemoteControlCenter;

namespace {
// The waits for the disk of each thread (fsync, fdatasync), from Qt's files as from ours.
thread_local int t_diskWaits = 0;
template <typename Fn> Fn realCall(const char* name) { return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name)); }
} // namespace

extern "C" int fsync(int fd)
{
    ++t_diskWaits;
    static const auto real = realCall<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    ++t_diskWaits;
    static const auto real = realCall<int (*)(int)>("fdatasync");
    return real(fd);
}

namespace {
template <typename T> std::vector<T> asVector(const QList<T>& list) { return std::vector<T>(list.begin(), list.end()); }
} // namespace

// Calls a method of the player over the bus and waits for the answer.
static QDBusMessage callPlayer(QDBusConnection& bus, const QString& interface, const QString& method,
                               const QVariantList& args = {})
{
    QDBusMessage msg =
        QDBusMessage::createMethodCall(QLatin1String(platform::MprisService::kServiceName),
                                       QLatin1String(platform::MprisService::kObjectPath), interface, method);
    msg.setArguments(args);
    QDBusPendingCall pending = bus.asyncCall(msg, 5000);
    processEventsUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

class RemoteControl : public QueueFixture {
protected:
    void SetUp() override
    {
        QueueFixture::SetUp();
        RemoteControlCenter::defaultCenter()->reset();
        DriveByWire::reset();
        g_isplaymv = false;
    }
    void TearDown() override
    {
        RemoteControlCenter::defaultCenter()->reset();
        DriveByWire::reset();
        QueueFixture::TearDown();
    }

    static QDBusMessage call(QDBusConnection& bus, const QString& interface, const QString& method,
                             const QVariantList& args = {})
    {
        return callPlayer(bus, interface, method, args);
    }
};

TEST_F(RemoteControl, PlayPauseOverTheSessionBusPausesAndResumes)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok());
    platform::MprisService service;
    ASSERT_TRUE(service.start(bus.connect("player")));
    QDBusConnection client = bus.connect("client");
    BackPlayRegisView::initBackPlay();

    const auto list = songs(3);
    normalQueue(list, 0);
    engine.setCurPlaySongInfo(list[0]);
    engine.playing = true;
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    EXPECT_EQ(call(client, player, "PlayPause").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(engine.calls(), QStringList{"pause"});

    engine.playing = false;
    call(client, player, "PlayPause");
    ASSERT_EQ(engine.plays().size(), 1);
    EXPECT_EQ(engine.plays()[0].song, nullptr); // plays on with the song it holds

    call(client, player, "Next");
    EXPECT_EQ(nameOf(engine.plays().last().song), "s1");
    // Desktops send their stop key here: the song pauses, nothing new plays.
    engine.playing = true;
    call(client, player, "Stop");
    EXPECT_EQ(engine.calls().last(), "pause");
    EXPECT_EQ(engine.plays().size(), 2);
    engine.playing = false;

    // The metadata follows the song that a new-song state names.
    engine.setCurPlaySongInfo(list[1]);
    list[1]->setDuration(200.7);
    platform::NotificationCenter::defaultCenter()->post(
        "PALY_STATE", {{"CurState", PlayStateSongChosen}, {"PreState", PlayStateStopped}});
    const QDBusMessage reply = call(client, "org.freedesktop.DBus.Properties", "Get", {player, "Metadata"});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QVariantMap meta = qdbus_cast<QVariantMap>(reply.arguments().value(0).value<QDBusVariant>().variant());
    EXPECT_EQ(meta.value("xesam:title").toString(), "s1");
    EXPECT_EQ(meta.value("mpris:length").toLongLong(), 200000000);

    // Given up while a video plays: events are dropped.
    BackPlayRegisView::resignBackPlay();
    g_isplaymv = true;
    BackPlayRegisView::initBackPlay();
    call(client, player, "Previous");
    EXPECT_EQ(engine.plays().size(), 2);
}

// Leaving the bus waits only briefly for a bus that stopped answering (here stopped by a signal):
// the release of the name held the quit for the whole time-out of a call, 25 s.
TEST_F(RemoteControl, StoppingWaitsBrieflyForABusThatDoesNotAnswer)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok());
    platform::MprisService service;
    ASSERT_TRUE(service.start(bus.connect("player")));
    ASSERT_EQ(::kill(pid_t(bus.daemonPid()), SIGSTOP), 0);
    auto stopped = std::async(std::launch::async, [&] { service.stop(); });
    const auto status = stopped.wait_for(std::chrono::seconds(10));
    ::kill(pid_t(bus.daemonPid()), SIGCONT);
    EXPECT_EQ(status, std::future_status::ready);
}

TEST_F(RemoteControl, EventsAndStatesMapToControlsAndInformation)
{
    const auto list = songs(4);
    normalQueue(list, 2);
    engine.setCurPlaySongInfo(list[2]);
    const auto wire = DriveByWire::ShareInstance();
    wire->remoteControlReceivedWithEvent(RemoteControlCenter::PreviousTrack);
    wire->remoteControlReceivedWithEvent(RemoteControlCenter::Stop);
    wire->remoteControlReceivedWithEvent(108);
    ASSERT_EQ(engine.plays().size(), 1);
    EXPECT_EQ(nameOf(engine.plays()[0].song), "s1");

    // A song without a title leaves the information as it was.
    wire->SetPlayViewTitle("before", QImage());
    list[1]->setMusictitle(QString());
    platform::NotificationCenter::defaultCenter()->post("PALY_STATE",
                                                        {{"CurState", PlayStateRestored}, {"PreState", PlayStateNone}});
    EXPECT_EQ(RemoteControlCenter::defaultCenter()->nowPlayingInfo().value("title"), "before");

    struct Case {
        int state;
        QString status;
    };
    for (const Case& c : {Case{PlayStatePlaying, "Playing"}, Case{PlayStatePaused, "Paused"},
                          Case{PlayStateBufferBegins, "Paused"}, Case{PlayStateStopped, "Stopped"}}) {
        platform::NotificationCenter::defaultCenter()->post("PALY_STATE", {{"CurState", c.state}, {"PreState", 0}});
        EXPECT_EQ(RemoteControlCenter::defaultCenter()->playbackStatus(), c.status) << c.state;
    }
}

// The cover file clients read takes the place of whatever stands at its path, which is never
// opened: a FIFO there held the main thread in its open until a reader came (one that comes after
// a while stands in for it here).
TEST_F(RemoteControl, TheCoverFileTakesThePlaceOfAFifoUnopened)
{
    QImage cover(64, 32, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    const QString path = platform::AppHome::cachesPath() + QStringLiteral("/nowplaying-cover.png");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    OpenWatch watch(path);
    RemoteControlCenter::defaultCenter()->setNowPlayingInfo(
        {{QLatin1String(RemoteControlCenter::kTitle), QStringLiteral("song")},
         {QLatin1String(RemoteControlCenter::kArtwork), cover}});
    std::atomic<bool> answered{false};
    std::thread reader([&] {
        for (int waited = 0; waited < kPatientWaitMs && !answered; waited += 10)
            QThread::msleep(10);
        const int fd = answered ? -1 : ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        while (fd >= 0 && !answered)
            QThread::msleep(10);
        if (fd >= 0)
            ::close(fd);
    });
    QObject owner;
    const platform::MprisPlayerAdaptor adaptor(&owner);
    const QVariantMap metadata = adaptor.metadata();
    answered = true;
    reader.join();
    EXPECT_EQ(watch.opens(), 0) << "the FIFO was opened";
    EXPECT_EQ(QUrl(metadata.value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile(), path);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QImage(path).pixelColor(1, 1), QColor(Qt::darkCyan));
}

// Each build of the metadata asks for the cover file on the main thread: it is written only when
// the cover changed or its file went, and nothing there waits for the disk.
TEST_F(RemoteControl, TheCoverFileIsWrittenOnlyWhenItChangedWithoutWaitingForTheDisk)
{
    const QString folder = platform::AppHome::cachesPath();
    const QString path = folder + QStringLiteral("/nowplaying-cover.png");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(
        ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    // The files that came to stand at the path since the last call: made, written or renamed there.
    const auto written = [&] {
        int count = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                count += event->len && QString::fromUtf8(event->name) == QStringLiteral("nowplaying-cover.png");
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    };
    QObject owner;
    const platform::MprisPlayerAdaptor adaptor(&owner);
    const auto show = [&](const QImage& cover) {
        RemoteControlCenter::defaultCenter()->setNowPlayingInfo(
            {{QLatin1String(RemoteControlCenter::kTitle), QStringLiteral("song")},
             {QLatin1String(RemoteControlCenter::kArtwork), cover}});
        return QUrl(adaptor.metadata().value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile();
    };
    QImage cyan(64, 32, QImage::Format_RGB32);
    cyan.fill(Qt::darkCyan);
    QImage red = cyan;
    red.fill(Qt::red);
    t_diskWaits = 0;
    for (int build = 0; build < 5; ++build)
        EXPECT_EQ(show(cyan), path);
    EXPECT_EQ(show(cyan.copy()), path) << "the same picture in another image";
    EXPECT_EQ(written(), 1);
    EXPECT_EQ(show(red), path);
    EXPECT_EQ(written(), 1);
    EXPECT_EQ(QImage(path).pixelColor(1, 1), QColor(Qt::red));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(show(red), path);
    EXPECT_EQ(written(), 1) << "the file that went is written again";
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(t_diskWaits, 0) << "the main thread waited for the disk";
    ::close(watch);
}

// What a client hears of the Seeked signal.
class SeekedCounter : public QObject {
    Q_OBJECT
public:
    QList<qlonglong> positions;
public slots:
    void seeked(qlonglong position) { positions << position; }
};

// Seek and SetPosition against a song 10 s long that stands at 5 s.
TEST_F(RemoteControl, SeekAndSetPositionMoveWithinTheSongOrNotAtAll)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok());
    platform::MprisService service;
    ASSERT_TRUE(service.start(bus.connect("player")));
    QDBusConnection client = bus.connect("client");
    SeekedCounter seeked;
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    ASSERT_TRUE(client.connect(QLatin1String(platform::MprisService::kServiceName),
                               QLatin1String(platform::MprisService::kObjectPath), player, "Seeked", &seeked,
                               SLOT(seeked(qlonglong))));
    const auto center = RemoteControlCenter::defaultCenter();
    center->setNowPlayingInfo({{RemoteControlCenter::kTitle, "song"},
                               {RemoteControlCenter::kDuration, 10},
                               {RemoteControlCenter::kTrackId, "hash-song"}});
    QList<double> seeks;
    QList<int> events;
    bool canSeek = true;
    RemoteControlCenter::Transport transport;
    transport.position = [] { return 5.0; };
    transport.canSeek = [&] { return canSeek; };
    transport.seek = [&](double s) { seeks << s; };
    center->setTransport(transport);
    center->setReceiver([&](int subtype) { events << subtype; });
    const QVariant track = QVariant::fromValue(platform::MprisPlayerAdaptor::trackPath("hash-song"));
    const QVariant otherTrack = QVariant::fromValue(platform::MprisPlayerAdaptor::trackPath("hash-other"));

    struct Case {
        const char* name;
        QString method;
        QVariantList args;
        bool seekable;
        QList<double> seeks;
        QList<int> events;
    };
    const Case cases[] = {
        {"forward", "Seek", {qlonglong(2000000)}, true, {7.0}, {}},
        {"back past the start", "Seek", {qlonglong(-60000000)}, true, {0.0}, {}},
        {"past the end", "Seek", {qlonglong(6000000)}, true, {}, {RemoteControlCenter::NextTrack}},
        {"cannot seek", "Seek", {qlonglong(1000000)}, false, {}, {}},
        {"to a position", "SetPosition", {track, qlonglong(2500000)}, true, {2.5}, {}},
        {"another track", "SetPosition", {otherTrack, qlonglong(2500000)}, true, {}, {}},
        {"past the end", "SetPosition", {track, qlonglong(11000000)}, true, {}, {}},
        {"before the start", "SetPosition", {track, qlonglong(-1)}, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seeks.clear();
        events.clear();
        seeked.positions.clear();
        canSeek = c.seekable;
        EXPECT_EQ(call(client, player, c.method, c.args).type(), QDBusMessage::ReplyMessage);
        // Compared as standard vectors: Qt's comparison of two empty lists of numbers passes a null
        // pointer to memcmp, which the undefined-behaviour sanitizer stops at.
        EXPECT_EQ(asVector(seeks), asVector(c.seeks));
        EXPECT_EQ(asVector(events), asVector(c.events));
        // A round trip lets a Seeked signal arrive before it is counted.
        call(client, "org.freedesktop.DBus.Properties", "Get", {player, "Position"});
        QList<qlonglong> expected;
        for (double s : c.seeks)
            expected << qlonglong(s * 1000000);
        processEventsUntil([&] { return seeked.positions.size() >= expected.size(); });
        EXPECT_EQ(asVector(seeked.positions), asVector(expected));
    }
    canSeek = true;
    const QDBusMessage position = call(client, "org.freedesktop.DBus.Properties", "Get", {player, "Position"});
    EXPECT_EQ(position.arguments().value(0).value<QDBusVariant>().variant().toLongLong(), 5000000);
}

// Counts the property-change signals a client receives.
class ChangeCounter : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    void changed() { ++count; }
};

TEST_F(RemoteControl, RestartedServiceAnnouncesEachChangeOnce)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok());
    platform::MprisService service;
    QDBusConnection server = bus.connect("player");
    ASSERT_TRUE(service.start(server));
    ASSERT_TRUE(service.start(server));
    QDBusConnection client = bus.connect("client");
    ChangeCounter counter;
    ASSERT_TRUE(client.connect(QLatin1String(platform::MprisService::kServiceName),
                               QLatin1String(platform::MprisService::kObjectPath), "org.freedesktop.DBus.Properties",
                               "PropertiesChanged", &counter, SLOT(changed())));
    // A round trip makes sure the match rule is in place before the change.
    call(client, "org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", "PlaybackStatus"});

    RemoteControlCenter::defaultCenter()->setPlaybackStatus("Playing");
    ASSERT_TRUE(processEventsUntil([&] { return counter.count >= 1; }));
    call(client, "org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", "PlaybackStatus"});
    processEventsUntil([&] { return counter.count > 1; }, 200);
    EXPECT_EQ(counter.count, 1);
}

// The player on the bus in front of the real engine, driven as a desktop media client drives it.
class RemoteControlOnTheEngine : public EngineFixture {
protected:
    // Real time, so that the song still plays while a busy machine runs the steps.
    double speed() const override { return 1; }

    void SetUp() override
    {
        EngineFixture::SetUp();
        fileengine::InitPath();
        PlayQueueMgr::reset();
        PlayMgr::reset();
        g_isplaymv = false;
        RemoteControlCenter::defaultCenter()->reset();
        DriveByWire::reset();
        EnginePlayControl::install();
        DriveByWire::ShareInstance();
    }
    void TearDown() override
    {
        BackPlayRegisView::resignBackPlay();
        platform::VolumeSink::setVolume(1.0);
        RemoteControlCenter::defaultCenter()->reset();
        DriveByWire::reset();
        PlayQueueMgr::reset();
        PlayMgr::reset();
        EnginePlayControl::uninstall();
        LocalPlayback::reset();
        EngineFixture::TearDown();
    }

    // Serves each song's tone and answers the tracker with the address of the song asked for.
    void serve(const QList<std::pair<QString, double>>& tones)
    {
        QMap<QString, std::pair<QString, double>> byHash;
        for (const auto& [name, seconds] : tones) {
            const QString path = QStringLiteral("/songs/%1.mp3").arg(name);
            service.serveFile(path, ToneFiles::mp3(int(seconds)), "audio/mpeg");
            byHash.insert(onlineSong(name, seconds)->strFileHash(), {service.url(path), seconds});
        }
        service.route(QStringLiteral("GET"), QStringLiteral("/i/"), [byHash](const FakeService::Request& r) {
            const auto song = byHash.value(r.query.value(QStringLiteral("hash")));
            QJsonObject o{{"status", 1},       {"url", song.first}, {"fileSize", 1000},
                          {"bitRate", 128000}, {"extName", "mp3"},  {"timeLength", song.second}};
            FakeService::Reply reply = FakeService::Reply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
            reply.headers.insert("Connection", "close");
            return reply;
        });
    }

    qsizetype capturedSamples() const
    {
        std::lock_guard<std::mutex> l(capture->mutex);
        return capture->samples.size();
    }
    int peak(qsizetype from, qsizetype to) const
    {
        std::lock_guard<std::mutex> l(capture->mutex);
        int most = 0;
        for (qsizetype i = from; i < to; ++i)
            most = std::max(most, std::abs(int(capture->samples[i])));
        return most;
    }

    QVariant get(QDBusConnection& bus, const QString& property)
    {
        const QDBusMessage reply =
            callPlayer(bus, QStringLiteral("org.freedesktop.DBus.Properties"), "Get", {kPlayer, property});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata(QDBusConnection& bus) { return qdbus_cast<QVariantMap>(get(bus, "Metadata")); }
    bool waitForStatus(QDBusConnection& bus, const QString& status)
    {
        return processEventsUntil([&] { return get(bus, "PlaybackStatus").toString() == status; }, 15000);
    }
    const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

    // The player on a private session bus with a client of it, taking the remote controls, and a
    // queue of the served songs with the first one chosen; null when the bus could not be had.
    struct OnBus {
        SessionBus bus;
        platform::MprisService mpris;
        QDBusConnection client{QStringLiteral("none")};
        QList<SongInfoPtr> songs;
    };
    std::unique_ptr<OnBus> playerOnBus(const QList<std::pair<QString, double>>& tones)
    {
        auto on = std::make_unique<OnBus>();
        if (!on->bus.ok() || !on->mpris.start(on->bus.connect("player")))
            return nullptr;
        on->client = on->bus.connect("client");
        BackPlayRegisView::initBackPlay();
        serve(tones);
        for (const auto& [name, seconds] : tones)
            on->songs << onlineSong(name, seconds);
        auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
        queue->addSongs(on->songs);
        queue->setCurPlayIndex(0);
        engine->setCurPlaySongInfo(on->songs[0]);
        return on;
    }
};

TEST_F(RemoteControlOnTheEngine, ClientPlaysPausesSeeksAndSkipsWhatTheEnginePlays)
{
    const auto on = playerOnBus({{"first", 8}, {"second", 4}});
    ASSERT_TRUE(on);
    QDBusConnection& client = on->client;
    const QList<SongInfoPtr>& list = on->songs;
    SeekedCounter seeked;
    ASSERT_TRUE(client.connect(QLatin1String(platform::MprisService::kServiceName),
                               QLatin1String(platform::MprisService::kObjectPath), kPlayer, "Seeked", &seeked,
                               SLOT(seeked(qlonglong))));
    EXPECT_EQ(get(client, "PlaybackStatus").toString(), "Stopped");
    EXPECT_EQ(get(client, "Rate").toDouble(), 1.0);
    EXPECT_EQ(get(client, "MinimumRate").toDouble(), 1.0);
    EXPECT_EQ(get(client, "MaximumRate").toDouble(), 1.0);
    EXPECT_EQ(get(client, "Volume").toDouble(), 1.0);

    callPlayer(client, kPlayer, "Play");
    ASSERT_TRUE(waitForStatus(client, "Playing")) << describe();
    QVariantMap meta = metadata(client);
    const QDBusObjectPath firstTrack = platform::MprisPlayerAdaptor::trackPath(list[0]->strFileHash());
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(meta.value("mpris:trackid")).path(), firstTrack.path());
    EXPECT_EQ(meta.value("xesam:title").toString(), "first");
    EXPECT_EQ(meta.value("mpris:length").toLongLong(), 8000000);
    ASSERT_TRUE(processEventsUntil([&] { return get(client, "Position").toLongLong() > 0; }));

    // Play while playing goes on playing.
    callPlayer(client, kPlayer, "Play");
    EXPECT_EQ(get(client, "PlaybackStatus").toString(), "Playing");

    // The volume a client sets is heard in the samples written from then on.
    const qsizetype before = capturedSamples();
    const QDBusMessage set = callPlayer(client, QStringLiteral("org.freedesktop.DBus.Properties"), "Set",
                                        {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.25))});
    EXPECT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    EXPECT_EQ(get(client, "Volume").toDouble(), 0.25);
    const qsizetype after = capturedSamples();
    ASSERT_TRUE(processEventsUntil([&] { return capturedSamples() > after + 44100; })) << describe();
    ASSERT_GT(peak(0, before), 1000);
    EXPECT_NEAR(double(peak(after, capturedSamples())) / peak(0, before), 0.25, 0.02);

    callPlayer(client, kPlayer, "PlayPause");
    ASSERT_TRUE(waitForStatus(client, "Paused")) << describe();
    callPlayer(client, kPlayer, "Pause");
    EXPECT_EQ(get(client, "PlaybackStatus").toString(), "Paused");
    callPlayer(client, kPlayer, "PlayPause");
    ASSERT_TRUE(waitForStatus(client, "Playing")) << describe();

    callPlayer(client, kPlayer, "Next");
    ASSERT_TRUE(processEventsUntil(
        [&] {
            return qdbus_cast<QDBusObjectPath>(metadata(client).value("mpris:trackid")).path()
                == platform::MprisPlayerAdaptor::trackPath(list[1]->strFileHash()).path();
        },
        15000))
        << describe();
    ASSERT_TRUE(waitForStatus(client, "Playing")) << describe();
    EXPECT_EQ(metadata(client).value("xesam:title").toString(), "second");

    // Seeking, within the song that came in whole, comes last.
    ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); }));
    ASSERT_TRUE(processEventsUntil([&] { return get(client, "CanSeek").toBool(); }));
    const QDBusObjectPath secondTrack = platform::MprisPlayerAdaptor::trackPath(list[1]->strFileHash());
    callPlayer(client, kPlayer, "SetPosition", {QVariant::fromValue(firstTrack), qlonglong(1000000)});
    callPlayer(client, kPlayer, "SetPosition", {QVariant::fromValue(secondTrack), qlonglong(2000000)});
    ASSERT_TRUE(processEventsUntil([&] { return !seeked.positions.isEmpty(); }));
    EXPECT_EQ(seeked.positions, QList<qlonglong>{2000000}) << "the call for another track is ignored";
}

// A paused song that is moved stays paused, whoever moves it: the play bar and the lyrics (the
// engine's own seek), a client's Seek and its SetPosition. Stop leaves the song stopped at its
// start, and Play plays it from there.
TEST_F(RemoteControlOnTheEngine, ASeekWhilePausedStaysPausedAndStopStopsAtTheStart)
{
    const auto on = playerOnBus({{"long", 8}});
    ASSERT_TRUE(on);
    QDBusConnection& client = on->client;
    const QList<SongInfoPtr>& list = on->songs;
    callPlayer(client, kPlayer, "Play");
    ASSERT_TRUE(waitForStatus(client, "Playing")) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return engine->curReceiveLength() == engine->fileLength(); })) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return get(client, "CanSeek").toBool(); }));
    callPlayer(client, kPlayer, "Pause");
    ASSERT_TRUE(waitForStatus(client, "Paused")) << describe();
    const QDBusObjectPath track = platform::MprisPlayerAdaptor::trackPath(list[0]->strFileHash());

    // Settled once the engine stands paused at the place asked for. A paused song that is moved
    // passes through waiting for data and back to paused; a song that wrongly plays on never
    // settles, and the wait fails. The position is read first: it moves when the seek is carried
    // out, and the song is paused again only after that (read the other way round, the state of
    // the song paused before the seek could pass with the position after it).
    const auto settledAt = [&](double seconds) {
        return processEventsUntil(
            [&] {
                return std::abs(engine->audioCurrentTime() - seconds) < 0.5
                    && engine->state() == musicplayengine::AS_PAUSED;
            },
            15000);
    };
    struct Move {
        const char* by;
        std::function<void()> seek;
        double to;
    };
    const Move moves[] = {
        {"the play bar or the lyrics", [&] { engine->setAudioCurTime(4); }, 4},
        {"Seek", [&] { callPlayer(client, kPlayer, "Seek", {qlonglong(-2000000)}); }, 2},
        {"SetPosition",
         [&] {
             callPlayer(client, kPlayer, "SetPosition", {QVariant::fromValue(track), qlonglong(6000000)});
         },
         6},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.by);
        m.seek();
        ASSERT_TRUE(settledAt(m.to)) << describe();
        EXPECT_EQ(engine->state(), musicplayengine::AS_PAUSED) << describe();
        EXPECT_EQ(get(client, "PlaybackStatus").toString(), "Paused");
    }

    callPlayer(client, kPlayer, "Play");
    ASSERT_TRUE(waitForStatus(client, "Playing")) << describe();
    EXPECT_GE(engine->audioCurrentTime(), 5.5) << "it plays on from where it was moved to";

    callPlayer(client, kPlayer, "Stop");
    ASSERT_TRUE(settledAt(0)) << describe();
    EXPECT_EQ(engine->state(), musicplayengine::AS_PAUSED) << describe();
    EXPECT_EQ(get(client, "PlaybackStatus").toString(), "Stopped");
    EXPECT_LT(get(client, "Position").toLongLong(), 500000);

    callPlayer(client, kPlayer, "Play");
    ASSERT_TRUE(waitForStatus(client, "Playing")) << describe();
    EXPECT_LT(engine->audioCurrentTime(), 3) << "it plays from the start";
}

// In the last seconds of a song, when its end has been read and queued, as anywhere in it: Stop
// silences the song at once and leaves it stopped at its start, where it does not end on its own.
TEST_F(RemoteControlOnTheEngine, StopInTheLastSecondsOfASongSilencesIt)
{
    const auto on = playerOnBus({{"short", 3}});
    ASSERT_TRUE(on);
    QDBusConnection& client = on->client;
    callPlayer(client, kPlayer, "Play");
    ASSERT_TRUE(waitForStatus(client, "Playing")) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return engine->state() == musicplayengine::AS_STOPPING; })) << describe();

    callPlayer(client, kPlayer, "Stop");
    EXPECT_EQ(get(client, "PlaybackStatus").toString(), "Stopped");
    ASSERT_TRUE(processEventsUntil([&] {
        return engine->audioCurrentTime() < 0.5 && engine->state() == musicplayengine::AS_PAUSED;
    })) << describe();
    const qsizetype heard = capturedSamples();
    processEventsUntil([] { return false; }, 2500);
    EXPECT_EQ(capturedSamples(), heard);
    EXPECT_FALSE(sawState(PlayStateSongOver)) << describe();
    EXPECT_EQ(get(client, "PlaybackStatus").toString(), "Stopped");
}

#include "RemoteControlTest.moc"
