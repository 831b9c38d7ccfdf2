/*
 * Turns the input's stream of PCM chunks into frames of kFrameSize bytes and passes each to the
 * setting through take() and inputBuffer(). Start, stop and pause are bracketed by the setting's
 * pre and on hooks. A pause keeps the input and the partial frame for the next start(), while a
 * stop drops both and makes the next start() initialise again.
 */
#include "screens/nowplaying/MXRecordSound.h"

#include "platform/AudioInput.h"
#include "platform/AudioSession.h"
#include "platform/AudioThread.h"
#include "screens/nowplaying/MXRecordSoundBaseSetting.h"
#include "screens/nowplaying/NowPlayingLog.h"

MXRecordSound::MXRecordSound()
    : m_setting(std::make_shared<MXRecordSoundBaseSetting>())
{
}

// The input stops on the audio thread, after the recorder has gone.
MXRecordSound::~MXRecordSound() { m_run = false; }

// The setting must not be null, as start(), stop(), pause() and each frame use it unchecked.
void MXRecordSound::setSetting(std::shared_ptr<MXRecordSoundBaseSetting> setting) { m_setting = std::move(setting); }

platform::PcmFormat MXRecordSound::dataFormat() { return platform::PcmFormat{8000, 1}; }

int MXRecordSound::audioQueueInit()
{
    platform::AudioSession::sharedInstance()->setCategory(QStringLiteral("AVAudioSessionCategoryRecord"));
    if (!platform::AudioThread::mayHaveDefaultInput()) {
        qCWarning(lcNowPlaying) << "no audio input to record from";
        return kNoInputDevice;
    }
    m_queueReady = true;
    m_pending.clear();
    m_run = false;
    m_setting->onAudioQueueInit(this);
    return kNoError;
}

int MXRecordSound::start()
{
    m_setting->preStartRecord(this);
    if (!m_queueReady) {
        // On failure m_queueReady stays false, so the next start() looks for an input again;
        // preStartRecord has run by then, onStartRecord does not.
        if (const int status = audioQueueInit(); status != kNoError)
            return status;
    }
    m_run = true;
    m_recordState = Recording;
    if (m_queue)
        m_queue->resume();
    else
        m_queue = std::make_unique<platform::AudioInput>(dataFormat(), 3 * kFrameSize,
                                                         [this](const QByteArray& pcm) { take(pcm); });
    m_setting->onStartRecord(this);
    return kNoError;
}

int MXRecordSound::stop()
{
    m_setting->preStopRecord(this);
    m_recordState = Stopping;
    // This already sets the state to Idle, so onStopRecord sees Idle, and Stopping lasts only
    // until the clearing is done.
    ClearaudioQueue();
    m_setting->onStopRecord(this);
    return kNoError;
}

int MXRecordSound::pause()
{
    m_setting->prePauseRecord(this);
    m_recordState = Paused;
    if (m_queue)
        m_queue->suspend();
    m_setting->onPauseRecord(this);
    return kNoError;
}

void MXRecordSound::ClearaudioQueue()
{
    m_run = false;
    m_queue.reset();
    m_queueReady = false;
    m_pending.clear();
    m_recordState = Idle;
    m_setting->onClearaudioQueue(this);
}

void MXRecordSound::take(const QByteArray& pcm)
{
    m_pending.append(pcm);
    // Chunks need not match the frame size: with 300 bytes pending, a chunk of 2500 makes 2800,
    // which gives two frames and leaves 800 for the next chunk.
    while (m_pending.size() >= kFrameSize) {
        inputBuffer(m_pending.left(kFrameSize));
        m_pending.remove(0, kFrameSize);
    }
}

void MXRecordSound::inputBuffer(const QByteArray& buffer)
{
    if (buffer.isEmpty())
        return;
    m_setting->AQInputCallback(this, buffer);
}

std::pair<float, float> MXRecordSound::getLeLevelMetering(int) const
{
    // One channel: every channel asked for, and the mean over all, is that channel.
    if (!m_setting->enableLevelMetering() || !m_run)
        return {0, 0};
    return m_setting->lastLevel();
}
