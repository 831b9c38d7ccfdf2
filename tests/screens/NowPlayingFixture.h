#pragma once

#include "support/ConnectedEnvironment.h"
#include "support/DemoLyricRoute.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/RenderOutput.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"

#include "DemoLyrics.h"
#include "catalogue/CatalogueConfig.h"
#include "catalogue/DownLoadUrlProtocol.h"
#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/SingerPicManager.h"
#include "library/SongInfo.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "lyrics/LyricFlags.h"
#include "lyrics/LyricShower.h"
#include "lyrics/SongLyricDownLoadLogic.h"
#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayQueueMgr.h"
#include "playback/ToneFiles.h"
#include "playback/musicplayengine.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "ui/Animator.h"
#include "ui/Window.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// Stores the picture as Demo Band's, where the singer-picture lookups find it; answers the file's
// name in the image folder (empty when the record could not be made).
inline QString storeDemoBandPicture(const QImage& picture, const QString& url = QStringLiteral("http://pics/demo-band.png"))
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    if (!SingerPicManager::createList(QStringLiteral("Demo Band"), url))
        return {};
    const QString file = SingerPicManager::LocalVerSion(QStringLiteral("Demo Band"));
    fileengine::writeFileToImagePath(png, file);
    return file;
}

// The first demo song as the lists hand it to the engine, of the given length.
inline SongInfoPtr demoSong(double seconds)
{
    auto song = std::make_shared<SongInfo>();
    song->setFileName(QStringLiteral("Demo Tone 1"));
    song->setMusictitle(QStringLiteral("Demo Band - Demo Tone 1"));
    song->setStrFileHash(QStringLiteral("0123456789abcdef0123456789abcdef"));
    song->setStoreType(1);
    song->setDuration(seconds);
    return song;
}

// Starts the song as a list does: a normal queue of that song alone, the title first, then the
// engine. Answers the queue.
inline auto startAsAListDoes(const SongInfoPtr& song)
{
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSong(song);
    queue->setCurPlayIndex(0);
    MXCommonTools::notifyShowCurrentSongTitle(song->musictitle());
    musicplayengine::CreateSingleton()->prePlay(song, true);
    return queue;
}

// Every song address the service is asked for leads to one tone of that many seconds (a length
// that ToneFiles makes).
inline void serveToneSong(FakeService& service, int seconds)
{
    service.serveFile(QStringLiteral("/songs/demo.mp3"), ToneFiles::mp3(seconds));
    service.route("GET", QStringLiteral("/i/"), [&service, seconds](const FakeService::Request&) {
        const QJsonObject o{{"status", 1},      {"url", service.url(QStringLiteral("/songs/demo.mp3"))},
                            {"fileSize", 1000}, {"bitRate", 128000},
                            {"extName", "mp3"}, {"timeLength", seconds}};
        return FakeService::Reply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
    });
}

inline void serveEightSecondSong(FakeService& service) { serveToneSong(service, 8); }

// The application's objects as main() makes them, a fake service answering the song tracker,
// the song and the lyric service as the demo service does, and a window to render into.
class NowPlayingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests of other screens may leave a queue, an engine or this screen behind: each test
        // here starts with no song.
        MusicPlayViewHD::resetInstance();
        musicplayengine::destroySingleton();
        PlayQueueMgr::reset();
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        ConfigProtocol::resetCache();
        ServiceEnvironment::setInstance(std::make_shared<ConnectedEnvironment>());
        ServiceHost::setOverride(service.baseUrl());
        CatalogueConfig::reset();
        CdnProtocol::reset();
        MXConfigure::reset();
        DownLoadUrlProtocol::installSongURLServices();
        platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture, 1.0));
        service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
        routeDemoLyrics(service, catalogue);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The screen's lyric views asked this test's engine for real-time positions when they were
        // made; the next test's engine is a new one, so no screen outlives the test.
        MusicPlayViewHD::resetInstance();
        window.reset();
        musicplayengine::destroySingleton();
        QCoreApplication::processEvents();
        g_isPlayView = false;
        ui::Animator::instance()->reset();
        // The screen's requests ask the region question on the global queue, which then reads
        // this test's settings.
        endWork();
        SongLyricDownLoadLogic::reset();
        SongImageLogic::reset();
        LyricShower::reset();
        PlayQueueMgr::reset();
        platform::AudioSink::setFactory({});
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        CatalogueConfig::reset();
        CdnProtocol::reset();
        MXConfigure::reset();
        DataPersistenceFactory::reset();
        ConfigProtocol::resetCache();
    }

    static QString output(const QString& name) { return renderPath(QStringLiteral("screens"), name); }

    TempHome home;
    const DemoCatalogue catalogue = DemoCatalogue::standard();
    FakeService service;
    std::shared_ptr<platform::CaptureAudioSink::Capture> capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    std::unique_ptr<ui::Window> window;
};
