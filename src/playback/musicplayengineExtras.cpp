// Operations of the engine that belong to its interface though nothing in the application calls
// them yet: a second next-song timer, an older progress timer, stream fields and flags.
#include "playback/musicplayengine.h"

#include "foundation/MXCommonTools.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/AudioFileStream.h"
#include "playback/HttpReadStream.h"
#include "playback/LocalPlayback.h"
#include "playback/PlayManager.h"
#include "playback/PlaybackLog.h"

namespace {
constexpr qint64 kBetaNextSongMs = 2000;
constexpr qint64 kIpodProgressMs = 10;
} // namespace

void musicplayengine::threadToPlayNextBeta()
{
    platform::Clock::shared()->schedule(kBetaNextSongMs, &m_timerContext,
                                        [this] { m_playerMgr->changeStateNotify(PlayStateSongOver); });
}

void musicplayengine::tellToNextSong()
{
    spawn([this] { m_playerMgr->changeStateNotify(PlayStateSongOver); });
}

void musicplayengine::mainThreadStateNotification()
{
    platform::NotificationCenter::defaultCenter()->post(
        QStringLiteral("ASStatusChangedNotification"),
        {{QStringLiteral("object"), QVariant::fromValue(static_cast<void*>(this))}});
}

void musicplayengine::closeStreamPlayComponent()
{
    // The network and decode threads use the three objects without holding the engine lock:
    // while either runs, the stream is stopped (its threads end) before they are closed.
    if (m_networkRunning || m_decodeState != 0) {
        qCInfo(lcPlayback, "Closing the stream components stops the stream under way");
        stop();
    }
    closeStreamObjects();
}

void musicplayengine::closeStreamObjects()
{
    std::unique_ptr<HttpReadStream> stream;
    std::unique_ptr<AudioFileStream> parser;
    std::unique_ptr<AudioQueue> queue;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        stream = std::move(m_stream);
        parser = std::move(m_audioFileStream);
        queue = std::move(m_audioQueue);
    }
    // Closed outside the engine lock: a queue that still runs reports its end to the listener,
    // which takes the lock.
    stream.reset();
    parser.reset();
    queue.reset();
}

void musicplayengine::startPlayLocal(const SongInfoPtr& song) { LocalPlayback::shared()->ipodPlay(*this, song); }

void musicplayengine::releaseAudio() { LocalPlayback::shared()->releasePlayer(); }

void musicplayengine::setAudioVolume(float volume) { m_playerMgr->setVolume(volume); }

QString musicplayengine::cacheMusicName(const QString& name) { return MXCommonTools::cacheFilePath(name); }

void musicplayengine::startIpodMusicProgressTimer()
{
    platform::performOnMain([this] {
        if (!m_ipodProgressTimer)
            scheduleIpodProgressTick();
    });
}

// Each tick schedules the next; the timer and its stop both live on the main thread, so a
// stopped timer has no tick left to run.
void musicplayengine::scheduleIpodProgressTick()
{
    m_ipodProgressTimer = platform::Clock::shared()->schedule(kIpodProgressMs, &m_timerContext, [this] {
        sendPlayProgress();
        scheduleIpodProgressTick();
    });
}

void musicplayengine::stopMusicProgresssTimer()
{
    platform::performOnMain([this] {
        if (m_ipodProgressTimer)
            platform::Clock::shared()->cancel(m_ipodProgressTimer);
        m_ipodProgressTimer = 0;
    });
}

void musicplayengine::avPlayerProgressProc()
{
    platform::performOnMain([this] { sendPlayProgress(); }, false);
}

void musicplayengine::avPlayerProgressProcToUI(double position) { sendProgress(position, m_musicDuration); }

bool musicplayengine::isWaiting() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    const int st = m_state;
    return isFinishing() || st == AS_STARTING_FILE_THREAD || st == AS_WAITING_FOR_DATA
        || st == AS_WAITING_FOR_QUEUE_TO_START || st == AS_BUFFERING;
}

quint32 musicplayengine::bufferSize() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_packetBufferSize;
}

quint32 musicplayengine::bufferFilledSize() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_bytesFilled;
}

int musicplayengine::seekBytesOffset() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_seekByteOffset;
}

QMap<QByteArray, QByteArray> musicplayengine::httpHeaders() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_httpHeaders;
}

quint32 musicplayengine::bitRate() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_bitRate;
}

void musicplayengine::setBitRate(quint32 bitRate)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_bitRate = bitRate;
}

void musicplayengine::setCasualListName(const QString& name)
{
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    m_casualListName = name.isNull() ? QStringLiteral("") : name;
}

QString musicplayengine::casualListName() const
{
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    return m_casualListName;
}
