#include "screens/nowplaying/MXRecordSound.h"

#include "screens/nowplaying/MXRecordSoundBaseSetting.h"
#include "platform/AudioDevices.h"
#include "platform/AudioSession.h"
#include "screens/nowplaying/NowPlayingLog.h"

#include <QIODevice>

MXRecordSound::MXRecordSound()
    : m_setting(std::make_shared<MXRecordSoundBaseSetting>())
{
}

MXRecordSound::~MXRecordSound()
{
    m_run = false;
    if (m_queue)
        m_queue->stop();
}

void MXRecordSound::setSetting(std::shared_ptr<MXRecordSoundBaseSetting> setting) { m_setting = std::move(setting); }

platform::PcmFormat MXRecordSound::dataFormat() { return platform::PcmFormat{8000, 1}; }

int MXRecordSound::audioQueueInit()
{
    platform::AudioSession::sharedInstance()->setCategory(QStringLiteral("AVAudioSessionCategoryRecord"));
    if (!platform::AudioDevices::instance().hasDefaultInput()) {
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
        if (const int status = audioQueueInit(); status != kNoError)
            return status;
    }
    m_run = true;
    m_recordState = Recording;
    if (m_input) {
        m_queue->resume();
    } else {
        m_queue = platform::AudioDevices::instance().startInput(dataFormat(), 3 * kFrameSize);
        m_input = m_queue ? m_queue->input() : nullptr;
        if (!m_input) {
            qCWarning(lcNowPlaying) << "the audio input did not start: error" << (m_queue ? m_queue->error() : 0);
            ClearaudioQueue();
            return kStartFailed;
        }
        connect(m_input, &QIODevice::readyRead, this, &MXRecordSound::readAvailable);
    }
    m_setting->onStartRecord(this);
    return kNoError;
}

int MXRecordSound::stop()
{
    m_setting->preStopRecord(this);
    m_recordState = Stopping;
    if (m_queue)
        m_queue->stop();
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
    m_input = nullptr;
    m_queue.reset();
    m_queueReady = false;
    m_pending.clear();
    m_recordState = Idle;
    m_setting->onClearaudioQueue(this);
}

void MXRecordSound::readAvailable()
{
    if (!m_input)
        return;
    m_pending.append(m_input->readAll());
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
