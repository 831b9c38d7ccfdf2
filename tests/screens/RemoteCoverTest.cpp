#include "NowPlayingFixture.h"
#include "support/SettleWork.h"

#include "catalogue/ImageProtocol.h"
#include "platform/MprisPlayerAdaptor.h"
#include "platform/RemoteControlCenter.h"
#include "playback/DriveByWire.h"
#include "playback/PlayState.h"
#include "screens/nowplaying/SingerCoverLookup.h"

#include <QUrl>

#include <thread>

using platform::RemoteControlCenter;

namespace {

QByteArray png(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QImage filled(QColor colour)
{
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Remote controls' now-playing information with the application's cover lookup, over songs whose
// singers' pictures are stored, served by the service, or nowhere.
class RemoteCover : public NowPlayingTest {
protected:
    void SetUp() override
    {
        NowPlayingTest::SetUp();
        RemoteControlCenter::defaultCenter()->reset();
        DriveByWire::reset();
        SingerCoverLookup::install();
        DriveByWire::ShareInstance();
        ConfigProtocol::SetAutoDownHeadPic(true);
    }
    void TearDown() override
    {
        EXPECT_TRUE(settleWork());
        DriveByWire::reset();
        NowPlayingCoverLookup::install(nullptr);
        RemoteControlCenter::defaultCenter()->reset();
        NowPlayingTest::TearDown();
    }

    static SongInfoPtr song(const QString& singer)
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(singer + QStringLiteral(" - Tone"));
        s->setMusictitle(singer + QStringLiteral(" - Tone"));
        s->setStrFileHash(QStringLiteral("hash-") + singer);
        s->setStoreType(1);
        return s;
    }
    // The singer-image list names one picture of the singer on the service, which serves it.
    void servePicture(const QString& singer, const QImage& picture)
    {
        const QString list = QUrl(ImageProtocol::fullSingerImageRequestURLHD(singer)).path();
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Response><FileDir>"
            + service.url(QStringLiteral("/singerimg/")).toUtf8()
            + "</FileDir><ImageInfos><ImageInfo><FileName>abcdefgh1.png</FileName><SingerName>" + singer.toUtf8()
            + "</SingerName></ImageInfo></ImageInfos></Response>";
        service.route("GET", list, FakeService::Reply::text(xml));
        service.serveFile(QStringLiteral("/singerimg/softimage/abcdefgh/abcdefgh1.png"), png(picture), "image/png");
    }
    static void announce(int state)
    {
        platform::NotificationCenter::defaultCenter()->post(
            QStringLiteral("PALY_STATE"), {{QStringLiteral("CurState"), state}, {QStringLiteral("PreState"), 0}});
    }
    static QVariantMap info() { return RemoteControlCenter::defaultCenter()->nowPlayingInfo(); }
    static QImage cover() { return info().value(QLatin1String(RemoteControlCenter::kArtwork)).value<QImage>(); }
};

} // namespace

// A new song, and the remembered one restored on the restoring thread, take their singer's
// picture as the cover, stored or fetched; the bus metadata names it as a file.
TEST_F(RemoteCover, ANewOrRestoredSongTakesItsSingersPictureAsCover)
{
    ASSERT_FALSE(storeDemoBandPicture(filled(Qt::darkCyan)).isEmpty());
    servePicture(QStringLiteral("NetSinger"), filled(Qt::darkRed));
    QList<QVariantMap> infos;
    RemoteControlCenter::defaultCenter()->addListener([&] { infos << info(); });
    struct Case {
        const char* name;
        QString singer;
        int state;
        bool announcedOffMain;
        QColor colour;
    };
    const Case cases[] = {
        {"stored, new song", QStringLiteral("Demo Band"), PlayStateSongChosen, false, Qt::darkCyan},
        {"stored, restored song", QStringLiteral("Demo Band"), PlayStateRestored, true, Qt::darkCyan},
        {"fetched, new song", QStringLiteral("NetSinger"), PlayStateSongChosen, false, Qt::darkRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteControlCenter::defaultCenter()->setNowPlayingInfo({});
        infos.clear();
        const SongInfoPtr s = song(c.singer);
        auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
        queue->addSongs({s});
        queue->setCurPlayIndex(0);
        if (c.announcedOffMain)
            std::thread([&c] { announce(c.state); }).join();
        else
            announce(c.state);
        ASSERT_TRUE(processEventsUntil([] { return !cover().isNull(); }));
        EXPECT_EQ(info().value(QLatin1String(RemoteControlCenter::kTitle)).toString(), s->musictitle());
        EXPECT_EQ(cover().pixelColor(cover().width() / 2, cover().height() / 2), c.colour);
        EXPECT_LE(cover().width(), 512);
        // The title shows at once, without a cover, before the picture comes.
        ASSERT_FALSE(infos.isEmpty());
        EXPECT_FALSE(infos.first().contains(QLatin1String(RemoteControlCenter::kArtwork)));

        QObject owner;
        const platform::MprisPlayerAdaptor adaptor(&owner);
        const QString art = adaptor.metadata().value(QStringLiteral("mpris:artUrl")).toString();
        ASSERT_FALSE(art.isEmpty());
        EXPECT_EQ(QImage(QUrl(art).toLocalFile()).pixelColor(10, 10), c.colour);
    }
    EXPECT_EQ(service.requestCount(QStringLiteral("/singerimg/softimage/abcdefgh/abcdefgh1.png")), 1);
    ASSERT_TRUE(settleWork());
    RemoteControlCenter::defaultCenter()->reset(); // its listener goes with the list it fills
}

// A song left before its cover came: its lookup is cancelled, and its picture, fetched from the
// service after the next song's stored one is found, never takes that song's place.
TEST_F(RemoteCover, ASongLeftBeforeItsCoverCameGivesNoneOfIt)
{
    ASSERT_FALSE(storeDemoBandPicture(filled(Qt::darkCyan)).isEmpty());
    servePicture(QStringLiteral("NetSinger"), filled(Qt::darkRed));
    const SongInfoPtr left = song(QStringLiteral("NetSinger"));
    const SongInfoPtr next = song(QStringLiteral("Demo Band"));
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
    queue->addSongs({left, next});
    queue->setCurPlayIndex(0);
    announce(PlayStateSongChosen);
    queue->setCurPlayIndex(1);
    announce(PlayStateSongChosen);
    ASSERT_TRUE(processEventsUntil([] { return !cover().isNull(); }));
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(info().value(QLatin1String(RemoteControlCenter::kTitle)).toString(), next->musictitle());
    EXPECT_EQ(cover().pixelColor(cover().width() / 2, cover().height() / 2), QColor(Qt::darkCyan));
}
