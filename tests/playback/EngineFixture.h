#pragma once

#include "ToneFiles.h"

#include "catalogue/DownLoadUrlProtocol.h"
#include "library/SongInfo.h"
#include "platform/CaptureAudioSink.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/LocalPlayback.h"
#include "playback/PreCache.h"
#include "playback/musicplayengine.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceHost.h"
#include "statistic/RealtimeMonitor.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"
#include "support/Unshared.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>
#include <mutex>

// An engine playing into a capture sink, a fake service with the song tracker at "/i/", and a
// record of the play states and positions the engine announces.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceHost::setOverride(service.baseUrl());
        CdnProtocol::reset();
        ConfigProtocol::resetCache();
        ConfigProtocol::setUserTryListenQualityInWIFI(1);
        ConfigProtocol::setUserTryListenQualityIn3G(1);
        DownLoadUrlProtocol::installSongURLServices();
        platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture, speed()));
        const auto center = platform::NotificationCenter::defaultCenter();
        center->addObserver(QStringLiteral("PALY_STATE"), this, [this](const QString&, const QVariantMap& info) {
            std::lock_guard<std::mutex> l(mutex);
            states.append(info.value(QStringLiteral("CurState")).toInt());
        });
        center->addObserver(QStringLiteral("PLAY_PROGRSS"), this, [this](const QString&, const QVariantMap& info) {
            std::lock_guard<std::mutex> l(mutex);
            positions.append(info.value(QStringLiteral("CurDuration")).toDouble());
            if (!platform::isMainThread())
                ++offMainPositions;
        });
        center->addObserver(QStringLiteral("PALY_INFO"), this, [this](const QString&, const QVariantMap& info) {
            std::lock_guard<std::mutex> l(mutex);
            infos.append(info.value(QStringLiteral("object")).toInt());
        });
        engine = musicplayengine::CreateSingleton();
        engine->setSendProgressRealTime(true);
        // A stream that breaks off is asked again without the pauses a lost connection gets.
        musicplayengine::setResumePause(1);
    }

    void TearDown() override
    {
        engine.reset();
        musicplayengine::destroySingleton();
        QCoreApplication::processEvents(); // posts the engine queued on its way out
        // Their threads end with them, as at the application's end.
        PreCache::reset();
        LocalPlayback::reset();
        // What the engine handed to the global queue ends before the home goes: a stream's first
        // report makes the monitor there, which reads the server configuration, copying the
        // bundle's into the home, and would otherwise do so while the home is being removed
        // (leaving it behind) or after. The monitor made for this test goes with it.
        EXPECT_TRUE(endWork());
        RealtimeMonitor::resetInstance();
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        platform::AudioSink::setFactory({});
        platform::Clock::setInstance(nullptr);
        musicplayengine::setResumePause(0);
        ServiceHost::setOverride(QString());
    }

    // Pace of the capture sink, in multiples of real time.
    virtual double speed() const { return 10; }

    // Where a song's file is and how long it lasts, as the tracker tells it.
    struct TrackedSong {
        QString url;
        double seconds = 0;
    };
    // The tracker answers every lookup with this address and the song's length.
    void routeTracker(const QString& url, double seconds, int status = 1, qint64 fileSize = 1000)
    {
        routeTracker([=](const FakeService::Request&) { return TrackedSong{url, seconds}; }, status, fileSize);
    }
    // The tracker answers each lookup with the song the lookup's request picks.
    void routeTracker(std::function<TrackedSong(const FakeService::Request&)> songFor, int status = 1,
                      qint64 fileSize = 1000)
    {
        service.route(QStringLiteral("GET"), QStringLiteral("/i/"), [=](const FakeService::Request& r) {
            const TrackedSong song = songFor(r);
            QJsonObject o{{"status", status},  {"url", song.url},  {"fileSize", fileSize},
                          {"bitRate", 128000}, {"extName", "mp3"}, {"timeLength", song.seconds}};
            FakeService::Reply reply = FakeService::Reply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
            reply.headers.insert("Connection", "close");
            return reply;
        });
    }

    static SongInfoPtr onlineSong(const QString& name, double seconds)
    {
        auto song = std::make_shared<SongInfo>();
        song->setFileName(name);
        song->setMusictitle(name);
        song->setStrFileHash(name + QStringLiteral("0123456789abcdef"));
        song->setStoreType(1);
        song->setDuration(seconds);
        return song;
    }

    QList<int> statesSeen() const
    {
        std::lock_guard<std::mutex> l(mutex);
        return unshared(states);
    }
    QList<double> positionsSeen() const
    {
        std::lock_guard<std::mutex> l(mutex);
        return unshared(positions);
    }
    QList<int> infosSeen() const
    {
        std::lock_guard<std::mutex> l(mutex);
        return unshared(infos);
    }
    // What a failed wait prints.
    std::string describe() const
    {
        QStringList s;
        for (int v : statesSeen())
            s << QString::number(v);
        return QStringLiteral("states %1, stream state %2, error %3, received %4 of %5, captured %6 s")
            .arg(s.join(QLatin1Char(' ')))
            .arg(engine->state())
            .arg(engine->errorCode())
            .arg(engine->curReceiveLength())
            .arg(engine->fileLength())
            .arg(capture->seconds())
            .toStdString();
    }
    bool sawState(int s) const { return statesSeen().contains(s); }
    bool waitForState(int s, int ms = kPatientWaitMs)
    {
        return processEventsUntil([&] { return sawState(s); }, ms);
    }
    // The states without the buffering reports (15), which come from other threads at any time.
    QList<int> mainStates() const
    {
        QList<int> out;
        for (int s : statesSeen())
            if (s != 15)
                out.append(s);
        return out;
    }

    TempHome home;
    FakeService service;
    std::shared_ptr<platform::CaptureAudioSink::Capture> capture =
        std::make_shared<platform::CaptureAudioSink::Capture>();
    std::shared_ptr<musicplayengine> engine;
    mutable std::mutex mutex;
    QList<int> states;
    QList<double> positions;
    int offMainPositions = 0; // positions posted from another thread than the main one
    QList<int> infos;
};
