/*
 * Processes each recorded frame in a fixed order: level, delegate, file. Bytes for the file gather
 * in m_buffData, which is emptied after each write and whenever the recorder initialises or clears
 * its queue.
 */
#include "screens/nowplaying/MXRecordSoundBaseSetting.h"

#include "screens/nowplaying/AudioLevel.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/MXRecordSoundBaseSettingDelegate.h"
#include "screens/nowplaying/NowPlayingLog.h"

#include <QFile>


void MXRecordSoundBaseSetting::AQInputCallback(MXRecordSound* recorder, const QByteArray& buffer)
{
    // Measured before the delegate is called, so a delegate that reads lastLevel() gets this
    // buffer's level.
    if (m_enableLevelMetering)
        measure(buffer);
    callInputDataDelegate(buffer, recorder);
    // Without a file nothing is kept: a long recording would otherwise grow without limit.
    if (m_savePatch.isEmpty())
        return;
    m_buffData.append(buffer);
    // With frames of 1000 bytes, ten (10000) are held back and the eleventh (11000) triggers the
    // write; outside the Recording state a buffer is written at once.
    if (m_buffData.size() <= kFlushBytes && recorder->recordState() == MXRecordSound::Recording)
        return;
    QFile file(m_savePatch);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        qCWarning(lcNowPlaying) << "cannot write the recording to" << m_savePatch << file.errorString();
    else if (file.write(m_buffData) != m_buffData.size())
        qCWarning(lcNowPlaying) << "recording not written whole to" << m_savePatch;
    m_buffData.clear();
}

void MXRecordSoundBaseSetting::callInputDataDelegate(const QByteArray& buffer, MXRecordSound* sender)
{
    if (m_delegate)
        m_delegate->MXRecordSoundInputData(sender, buffer);
}

void MXRecordSoundBaseSetting::onAudioQueueInit(MXRecordSound*) { m_buffData.clear(); }

void MXRecordSoundBaseSetting::onClearaudioQueue(MXRecordSound*) { m_buffData.clear(); }

void MXRecordSoundBaseSetting::measure(const QByteArray& buffer)
{
    const auto level = AudioLevel::measure(buffer);
    // Without a result the previous level stays.
    if (!level)
        return;
    std::lock_guard lock(m_levelMutex);
    m_level = *level;
}

std::pair<float, float> MXRecordSoundBaseSetting::lastLevel() const
{
    std::lock_guard lock(m_levelMutex);
    return m_level;
}
