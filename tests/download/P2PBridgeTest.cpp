#include "BridgeRig.h"
#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSDataMD5.h"
#include "platform/MainThread.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <zlib.h>

TEST(P2PBridgeTest, ARangeArrivesThroughTheBridgeAndReportsItsInclusiveEnd)
{
    BridgeRig rig(300 * 1024 + 11, Behaviour::Serve);
    auto mgr = P2PMgr::p2pMgr();
    EXPECT_EQ(P2PMgr::p2pMgr(), mgr);
    EXPECT_FALSE(mgr->addDownloadFile(rig.url, qint32(rig.file.size()), QString()));
    EXPECT_FALSE(mgr->addDownloadFile(rig.url, qint32(rig.file.size()), QStringLiteral("abc")));
    ASSERT_TRUE(mgr->addDownloadFile(rig.url, qint32(rig.file.size()), rig.hashText));
    EXPECT_EQ(mgr->getDownloadFileSize(rig.url), rig.file.size());
    ASSERT_TRUE(mgr->downloadSegment(rig.url, 0, int(rig.file.size()) - 1));
    EXPECT_EQ(rig.client->waitEnd(), (std::vector<int>{0, 0, int(rig.file.size()) - 1}));
    EXPECT_TRUE(rig.client->bytes == rig.file);
    EXPECT_TRUE(mgr->sendDownloadStatistics(rig.url));
    EXPECT_EQ(rig.client->statistics.size(), 7u);
    EXPECT_TRUE(mgr->removeDownloadSegment(rig.url, 0, int(rig.file.size()) - 1));
    EXPECT_FALSE(mgr->removeDownloadSegment(rig.url, 0, int(rig.file.size()) - 1));
    EXPECT_FALSE(mgr->downloadSegment(QStringLiteral("http://127.0.0.1:1/unknown"), 0, 65535));
    EXPECT_FALSE(mgr->sendDownloadStatistics(QStringLiteral("http://127.0.0.1:1/unknown")));
}

TEST(P2PBridgeTest, AFileThatDoesNotMatchItsHashNeverCompletes)
{
    BridgeRig rig(200 * 1024, Behaviour::Dead);
    rig.served[150000] = char(~rig.served[150000]); // the origin serves one wrong byte
    auto mgr = P2PMgr::p2pMgr();
    const int last = int(rig.file.size()) - 1;
    ASSERT_TRUE(mgr->addDownloadFile(rig.url, qint32(rig.file.size()), rig.hashText));
    ASSERT_TRUE(mgr->downloadSegment(rig.url, 65536, last));
    ASSERT_TRUE(rig.client->waitEnds(1).size() == 1u);
    ASSERT_TRUE(mgr->downloadSegment(rig.url, 0, 65535));
    const auto ends = rig.client->waitEnds(2);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], (std::vector<int>{0, 65536, last}));
    EXPECT_EQ(ends[1], (std::vector<int>{P2PMgr::kHashMismatch, 0, 65535})); // it made the file whole
}

TEST(P2PBridgeTest, AStoppedRangeReportsMinusOne)
{
    BridgeRig rig(2000 * 1024, Behaviour::Stall);
    auto mgr = P2PMgr::p2pMgr();
    ASSERT_TRUE(mgr->addDownloadFile(rig.url, qint32(rig.file.size()), rig.hashText));
    ASSERT_TRUE(mgr->downloadSegment(rig.url, 1900 * 1024, 1950 * 1024 - 1));
    mgr->stopDownload(rig.url);
    const std::vector<int> end = rig.client->waitEnd();
    ASSERT_EQ(end.size(), 3u);
    EXPECT_TRUE(end[0] == -1 || end[0] == 0);
    EXPECT_EQ(end[1], 1900 * 1024);
    EXPECT_EQ(end[2], 1950 * 1024 - 1);
}

TEST(P2PBridgeTest, TheDefaultServerListIsPackedGroupEighteenOnTwelvePorts)
{
    const QByteArray packed = QByteArray::fromHex(P2PMgr::defaultServerList().toLatin1());
    ASSERT_EQ(quint8(packed[0]), 0xFE);
    QByteArray text(4096, '\0');
    uLongf size = uLongf(text.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.constData() + 1), uLong(packed.size() - 1)),
              Z_OK);
    text.resize(int(size));
    EXPECT_TRUE(text.startsWith(";18:"));
    EXPECT_EQ(text.count(','), 11);
    EXPECT_TRUE(text.contains(":6610,") && text.endsWith(":6621"));
}

TEST(P2PBridgeTest, TheProxyServerGivesAnAddressAndTheCachedFraction)
{
    TempHome home;
    BridgeRig rig(500 * 1024, Behaviour::Serve);
    ASSERT_TRUE(MVProxyServer::initDownloadProxy(0));
    const QString hash = QStringLiteral("00112233445566778899aabbccddeeff");
    const QString save = home.file(hash + QStringLiteral(".mp4"));
    const QString address = MVProxyServer::getProxyURLForMV(rig.url, hash, qint32(rig.file.size()), QString(), save,
                                                            qint32(rig.file.size()) + 53529600);
    ASSERT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1")));
    EXPECT_FLOAT_EQ(MVProxyServer::GetDownloadProgressForMvHash(QStringLiteral("unknown")), -1.0f);
    // Unknown size: the player's free-space value is not enough.
    EXPECT_TRUE(MVProxyServer::getProxyURLForMV(rig.url, QStringLiteral("ffeeddccbbaa99887766554433221100"), 0,
                                                QString(), save + QStringLiteral("x"), 53529600)
                    .isNull());

    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(address)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(reply->readAll() == rig.file);
    reply->deleteLater();
    EXPECT_FLOAT_EQ(MVProxyServer::GetDownloadProgressForMvHash(hash), 1.0f);
    // Rebinding while the old proxy is still held by a caller frees nothing under it.
    ASSERT_TRUE(MVProxyServer::initDownloadProxy(0));
    EXPECT_EQ(MVProxyServer::getProxyURLForMV(rig.url, hash, qint32(rig.file.size()), QString(), save, 0), save);
}

// The video's origin is asked on connections of their own, each closed after its answer: a range
// request of the player goes out on a new connection, not on one kept from the range before.
TEST(P2PBridgeTest, TheVideosOriginIsAskedOnConnectionsNotKeptAlive)
{
    TempHome home;
    // The proxy and the manager it started go with the test, before its home: a manager left
    // running is the one a later test's start finds.
    struct ProxyEnd {
        ~ProxyEnd()
        {
            MVProxyServer::unbind();
            P2PMgr::shutdown();
        }
    } proxyEnd;
    QByteArray video = QByteArray("\0\0\0\x20", 4) + "ftypisom";
    video.resize(400 * 1024, 'v');
    FakeService origin;
    origin.serveFile(QStringLiteral("/v.mp4"), video);
    ASSERT_TRUE(MVProxyServer::initDownloadProxy(0));
    const QString hash = QStringLiteral("102132435465768798a9bacbdcedfe0f");
    const QString address = MVProxyServer::getProxyURLForMV(origin.url(QStringLiteral("/v.mp4")), hash,
                                                            qint32(video.size()), QString(),
                                                            home.file(hash + QStringLiteral(".mp4")), 0);
    ASSERT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1")));

    QNetworkAccessManager nam;
    const struct {
        QByteArray range;
        qsizetype from, length;
    } reads[] = {{"bytes=0-99999", 0, 100000}, {"bytes=300000-", 300000, -1}};
    for (const auto& read : reads) {
        // Each on a connection of its own to the proxy as well: two players of one video.
        QNetworkRequest request{QUrl(address)};
        request.setRawHeader("Range", read.range);
        request.setRawHeader("Connection", "close");
        QNetworkReply* reply = nam.get(request);
        ASSERT_TRUE(processEventsUntil([&] { return reply->isFinished(); })) << read.range.constData();
        EXPECT_EQ(reply->readAll(), video.mid(read.from, read.length));
        reply->deleteLater();
    }
    const QList<FakeService::Request> asked = origin.requestsTo(QStringLiteral("/v.mp4"));
    ASSERT_GE(asked.size(), 2);
    QSet<int> ports;
    for (const FakeService::Request& request : asked) {
        EXPECT_EQ(request.headers.value(QStringLiteral("connection")).toStdString(), "close");
        ports.insert(request.remotePort);
    }
    EXPECT_EQ(ports.size(), asked.size()) << "a connection of its own for each request";
}

// Quitting while the manager is still being configured (its server list is asked off the main
// thread at start) must neither halt a network still being made nor keep the new manager.
TEST(P2PBridgeTest, AShutdownWhileTheManagerStartsKeepsNone)
{
    struct SlowList : P2PMgrClient {
        QString serverList() override
        {
            std::unique_lock hold(lock);
            asked = true;
            changed.notify_all();
            changed.wait(hold, [this] { return released; });
            return QString();
        }
        void onReceiveBuffer(const QString&, const char*, int, int) override {}
        void onDownloadSuccessful(const QString&, int, int) override {}
        void onDownloadFailed(const QString&, int, int, int) override {}
        void sendP2pStatistic(int, int, int, int, int, int, int) override {}
        std::mutex lock;
        std::condition_variable changed;
        bool asked = false;
        bool released = false;
    };
    auto list = std::make_shared<SlowList>();
    P2PMgr::setClient(list);
    std::shared_ptr<P2PMgr> started;
    std::thread starting([&] { started = P2PMgr::p2pMgr(); });
    bool asked = false;
    {
        std::unique_lock hold(list->lock);
        asked = list->changed.wait_for(hold, std::chrono::seconds(30), [&] { return list->asked; });
    }
    P2PMgr::shutdown();
    {
        std::lock_guard hold(list->lock);
        list->released = true;
    }
    list->changed.notify_all();
    starting.join();
    ASSERT_TRUE(asked) << "the manager's start never asked for its server list (one already running?)";
    EXPECT_TRUE(started);
    EXPECT_FALSE(P2PMgr::current()) << "a manager started across the shutdown is not kept";
    P2PMgr::setClient(nullptr);
}

// The download manager withdraws itself as the bridge's client before it goes (its reset at the
// quit), while the engine's thread may be in a call into it: once the withdraw has returned, no
// such call may still be under way, even one that waits for the main thread the withdraw runs on.
TEST(P2PBridgeTest, NoCallIntoAWithdrawnClientIsUnderWayOnceTheWithdrawReturns)
{
    struct HeldClient : RecordingClient {
        using RecordingClient::RecordingClient;
        void onReceiveBuffer(const QString&, const char*, int, int) override
        {
            {
                std::lock_guard hold(lock);
                ++inside;
                entered = true;
            }
            changed.notify_all();
            platform::performOnMain([] {}, true);
            std::lock_guard hold(lock);
            --inside;
        }
        int insideNow()
        {
            std::lock_guard hold(lock);
            return inside;
        }
        int inside = 0;
        bool entered = false;
    };
    BridgeRig rig(300 * 1024, Behaviour::Serve);
    auto mgr = P2PMgr::p2pMgr();
    auto held = std::make_shared<HeldClient>(QString(), rig.file.size());
    P2PMgr::setClient(held);
    ASSERT_TRUE(mgr->addDownloadFile(rig.url, qint32(rig.file.size()), rig.hashText));
    ASSERT_TRUE(mgr->downloadSegment(rig.url, 0, int(rig.file.size()) - 1));
    {
        std::unique_lock hold(held->lock);
        ASSERT_TRUE(held->changed.wait_for(hold, std::chrono::seconds(60), [&] { return held->entered; }));
    }
    P2PMgr::setClient(nullptr);
    EXPECT_EQ(held->insideNow(), 0) << "the withdraw returned while the engine was still in a call into the client";
    // Where it did, the call goes on once the main thread takes it, before the engine stops.
    EXPECT_TRUE(processEventsUntil([&] { return held->insideNow() == 0; }));
}
