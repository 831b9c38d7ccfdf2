#include "playback/PlaybackServices.h"

#include "platform/AudioSession.h"
#include "platform/MprisService.h"
#include "platform/VolumeSink.h"
#include "playback/AudioSessionControl.h"
#include "playback/BackPlayRegisView.h"
#include "playback/CloudSongListUpkeep.h"
#include "playback/DriveByWire.h"
#include "playback/EnginePlayControl.h"
#include "playback/LocalPlayback.h"
#include "playback/OutputDeviceWatch.h"
#include "playback/PlayFlags.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlayRecords.h"
#include "playback/PreCache.h"
#include "playback/RadioQueuePlayer.h"
#include "playback/QueueKeeper.h"
#include "playback/RemmenbPlayListTool.h"
#include "playback/musicplayengine.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The output volume outlives the process, as a device's volume does.
void restoreVolume()
{
    const QVariant stored = ConfigProtocol::LoadConfigValues().value(PlaybackServices::kVolumeKey);
    if (stored.isValid())
        platform::VolumeSink::setVolume(stored.toDouble());
}

} // namespace

PlaybackServices::PlaybackServices() = default;

PlaybackServices::~PlaybackServices() { shutdown(); }

void PlaybackServices::start()
{
    if (m_running)
        return;
    m_running = true;
    restoreVolume();
    EnginePlayControl::install();
    RadioQueuePlayer::install();
    CloudSongListUpkeep::install();
    m_audioSession = std::make_unique<AudioSessionControl>(*musicplayengine::CreateSingleton());
    m_audioSession->setAudioSession();
    m_audioSession->activeAudioSession(true);
    m_audioSession->callfor4_1();
    m_outputs = std::make_unique<OutputDeviceWatch>();
    m_outputs->start();
    DriveByWire::ShareInstance();
    PlayRecords::instance();
    m_mpris = std::make_unique<platform::MprisService>();
    m_mpris->start();
    BackPlayRegisView::initBackPlay();
    g_isFirstPlayLocalMusic = true;
    m_restoreDone = false;
    m_queueKeeper = std::make_unique<QueueKeeper>();
    m_restore = std::thread([this] {
        RemmenbPlayListTool::playLastSongThreadProc();
        // A remembered song waits on the play bar, one tap away.
        if (const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue(); queue && queue->songCount() > 0)
            musicplayengine::CreateSingleton()->prepareForFirstSong();
        m_queueKeeper->setRestored();
        m_restoreDone = true;
    });
}

void PlaybackServices::claimAudioSession()
{
    if (!m_audioSession)
        return;
    m_audioSession->setAudioSession();
    m_audioSession->activeAudioSession(true);
}

// The restore may wait for the main thread; the main loop keeps turning until it ends.
void PlaybackServices::waitForRestore()
{
    if (!m_restore.joinable())
        return;
    while (!m_restoreDone) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    m_restore.join();
}

void PlaybackServices::shutdown()
{
    if (!m_running)
        return;
    m_running = false;
    waitForRestore();
    // The last record is this one; the engine's stop below changes nothing stored.
    m_queueKeeper.reset();
    RemmenbPlayListTool::saveUserPlayList();
    ConfigProtocol::writeConfig(platform::VolumeSink::volume(), kVolumeKey);
    // Nothing new reaches the engine: remote control, the radio and the play controls let go.
    BackPlayRegisView::resignBackPlay();
    m_mpris.reset();
    RadioQueuePlayer::uninstall();
    EnginePlayControl::uninstall(); // also stops the download timer while the clock is there
    DriveByWire::reset();
    PlayRecords::reset();
    m_outputs.reset();
    platform::AudioSession::sharedInstance()->reset();
    m_audioSession.reset();
    // The engine's threads end first, since they start local players and pre-caches.
    musicplayengine::destroySingleton();
    PreCache::reset();
    LocalPlayback::reset();
    HttpSharedQueue::shutdown();
}
