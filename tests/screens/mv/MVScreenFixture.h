#pragma once

#include "settings/ServiceFixture.h"
#include "support/RenderOutput.h"
#include "support/SettleWork.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/MVProtocol.h"
#include "commonview/NavigationBar.h"
#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "foundation/NSDataMD5.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/MVList.h"
#include "library/MVPersistence.h"
#include "onlinelist/HDNetListData.h"
#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "platform/Singleton.h"
#include "screens/mv/HDMovieViewController.h"
#include "ui/Window.h"

#include <QApplication>
#include <QFile>
#include <QUrl>

#include <chrono>
#include <future>

// The MV screens over a shown window: a fresh home and database, a loopback origin serving the
// test video, the video tracker's answer for it, the MV proxy bound, and sound captured in real
// time.
class MVScreenTest : public ServiceTest {
protected:
    static constexpr const char* kHash = "mvcatalogue1";

    void SetUp() override
    {
        ServiceTest::SetUp();
        CatalogueConfig::reset();
        CatalogueConfig::setServiceHost(service.baseUrl());
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture, 1.0));
        video = readMedia(QStringLiteral("mv_4s.mp4"));
        ASSERT_FALSE(video.isEmpty());
        videoHash = NSDataMD5::md5(video);
        serveVideo(0);
        answerTracker();
        ASSERT_TRUE(MVProxyServer::initDownloadProxy(0));
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (auto player = HDMovieViewController::presented())
            player->returnToMain();
        // A player made and dropped outside the screen's flow leaves the flag its creation set,
        // and the navigation bars of the tests after it would draw their skin image MV-wide.
        g_isplaymv = false;
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settleWork();
        MVProxyServer::unbind();
        P2PMgr::shutdown();
        platform::AudioSink::setFactory({});
        HDNetListData::reset();
        DataPersistenceFactory::reset();
        CatalogueConfig::reset();
        ServiceTest::TearDown();
    }

    static QByteArray readMedia(const QString& name)
    {
        QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/media/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The origin sends the video in 16 KiB pieces, pausing between them; the service cuts an
    // asked range out of the whole video itself.
    void serveVideo(int pauseMs)
    {
        FakeService::Reply reply;
        reply.contentType = "video/mp4";
        reply.headers.insert("Accept-Ranges", "bytes");
        reply.body = video;
        reply.chunkSize = pauseMs > 0 ? 16 * 1024 : 0;
        reply.chunkDelayMs = pauseMs;
        service.route(QStringLiteral("GET"), QStringLiteral("/v.mp4"), reply);
    }
    // The video tracker's answer; when a release is given, it is sent once the release comes.
    void answerTracker(std::shared_future<void> release = {})
    {
        const QString path = QUrl(MVProtocol::TrackerMvUrlWithHashStr(QLatin1String(kHash))).path();
        const QByteArray body = QStringLiteral(R"({"status": 1, "mvdata": {"sd": {"hash": "%1", "filesize": %2,
            "timelength": 4, "downurl": "%3"}}})")
                                    .arg(videoHash)
                                    .arg(video.size())
                                    .arg(service.url(QStringLiteral("/v.mp4")))
                                    .toUtf8();
        const FakeService::Reply reply = FakeService::Reply::json(body);
        service.route("GET", path, [reply, release](const FakeService::Request&) {
            if (release.valid())
                release.wait_for(std::chrono::milliseconds(kPatientWaitMs));
            return reply;
        });
    }
    MVList item() const
    {
        MVList v;
        v.singer = QStringLiteral("Demo Trio");
        v.filename = QStringLiteral("Colour Bars");
        v.hash = QLatin1String(kHash);
        v.description = QStringLiteral("the test video");
        return v;
    }
    int trackerRequests() const
    {
        return service.requestCount(QUrl(MVProtocol::TrackerMvUrlWithHashStr(QLatin1String(kHash))).path());
    }
    static QString output(const QString& name) { return renderPath(QStringLiteral("screens"), name); }

    QByteArray video;
    QString videoHash;
    std::shared_ptr<platform::CaptureAudioSink::Capture> capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    std::unique_ptr<ui::Window> window;
};
