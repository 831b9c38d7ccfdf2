#include "QueueFixture.h"

#include "playback/BackPlayRegisView.h"
#include "playback/DriveByWire.h"
#include "platform/MprisService.h"
#include "platform/RemoteControlCenter.h"
#include "support/ProcessEvents.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>

using platform::RemoteControlCenter;

// A private session bus for the test, ended with it.
class SessionBus {
public:
    SessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(2000);
    }
    QDBusConnection connect(const QString& name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }
    bool ok() const { return !m_address.isEmpty(); }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

class RemoteControl : public QueueFixture {
protected:
    void SetUp() override
    {
        QueueFixture::SetUp();
        RemoteControlCenter::defaultCenter()->reset();
        DriveByWire::reset();
        g_isMVPlaying = false;
    }
    void TearDown() override
    {
        RemoteControlCenter::defaultCenter()->reset();
        DriveByWire::reset();
        QueueFixture::TearDown();
    }

    // Calls a method of the player over the bus and waits for the answer.
    static QDBusMessage call(QDBusConnection& bus, const QString& interface, const QString& method,
                             const QVariantList& args = {})
    {
        QDBusMessage msg = QDBusMessage::createMethodCall(QLatin1String(platform::MprisService::kServiceName),
                                                          QLatin1String(platform::MprisService::kObjectPath),
                                                          interface, method);
        msg.setArguments(args);
        QDBusPendingCall pending = bus.asyncCall(msg, 5000);
        processEventsUntil([&] { return pending.isFinished(); });
        return pending.reply();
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
    call(client, player, "Stop");
    EXPECT_EQ(engine.plays().size(), 2);

    // The metadata follows the song that a new-song state names.
    engine.setCurPlaySongInfo(list[1]);
    list[1]->setDuration(200.7);
    platform::NotificationCenter::defaultCenter()->post("PALY_STATE", {{"CurState", 1}, {"PreState", 3}});
    const QDBusMessage reply = call(client, "org.freedesktop.DBus.Properties", "Get", {player, "Metadata"});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QVariantMap meta = qdbus_cast<QVariantMap>(reply.arguments().value(0).value<QDBusVariant>().variant());
    EXPECT_EQ(meta.value("xesam:title").toString(), "s1");
    EXPECT_EQ(meta.value("mpris:length").toLongLong(), 200000000);

    // Given up while a video plays: events are dropped.
    BackPlayRegisView::resignBackPlay();
    g_isMVPlaying = true;
    BackPlayRegisView::initBackPlay();
    call(client, player, "Previous");
    EXPECT_EQ(engine.plays().size(), 2);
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
    platform::NotificationCenter::defaultCenter()->post("PALY_STATE", {{"CurState", 22}, {"PreState", 0}});
    EXPECT_EQ(RemoteControlCenter::defaultCenter()->nowPlayingInfo().value("title"), "before");

    struct Case { int state; QString status; };
    for (const Case& c : {Case{2, "Playing"}, Case{4, "Paused"}, Case{16, "Paused"}, Case{3, "Stopped"}}) {
        platform::NotificationCenter::defaultCenter()->post("PALY_STATE", {{"CurState", c.state}, {"PreState", 0}});
        EXPECT_EQ(RemoteControlCenter::defaultCenter()->playbackStatus(), c.status) << c.state;
    }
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
                               QLatin1String(platform::MprisService::kObjectPath),
                               "org.freedesktop.DBus.Properties", "PropertiesChanged", &counter,
                               SLOT(changed())));
    // A round trip makes sure the match rule is in place before the change.
    call(client, "org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", "PlaybackStatus"});

    RemoteControlCenter::defaultCenter()->setPlaybackStatus("Playing");
    ASSERT_TRUE(processEventsUntil([&] { return counter.count >= 1; }));
    call(client, "org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", "PlaybackStatus"});
    processEventsUntil([&] { return counter.count > 1; }, 200);
    EXPECT_EQ(counter.count, 1);
}

#include "RemoteControlTest.moc"
