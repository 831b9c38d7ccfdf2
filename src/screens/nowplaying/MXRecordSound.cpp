#include "screens/nowplaying/MXRecordSound.h"

#include "screens/nowplaying/MXRecordSoundBaseSetting.h"
#include "platform/AudioSession.h"
#include "screens/nowplaying/NowPlayingLog.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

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

QAudioFormat MXRecordSound::dataFormat()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

int MXRecordSound::audioQueueInit()
{
    platform::AudioSession::sharedInstance()->setCategory(QStringLiteral("AVAudioSessionCategoryRecord"));
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        qCWarning(lcNowPlaying) << "no audio input to record from";
        return kNoInputDevice;
    }
    m_queue = std::make_unique<QAudioSource>(device, dataFormat());
    m_queue->setBufferSize(3 * kFrameSize);
    m_pending.clear();
    m_run = false;
    m_setting->onAudioQueueInit(this);
    return kNoError;
}

int MXRecordSound::start()
{
    m_setting->preStartRecord(this);
    if (!m_queue) {
        if (const int status = audioQueueInit(); status != kNoError)
            return status;
    }
    m_run = true;
    m_recordState = Recording;
    if (m_input) {
        m_queue->resume();
    } else {
        m_input = m_queue->start();
        if (!m_input) {
            qCWarning(lcNowPlaying) << "the audio input did not start:" << m_queue->error();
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
