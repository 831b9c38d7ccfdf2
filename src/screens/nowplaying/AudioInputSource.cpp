/*
 * Offers the system's default input as a recording source in the recorder's sample format. The
 * input object exists only between start() and stop(), and a second start() replaces it, even when
 * no device is found.
 */
#include "screens/nowplaying/AudioInputSource.h"

#include "platform/AudioInput.h"
#include "platform/AudioThread.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/NowPlayingLog.h"

AudioInputSource::AudioInputSource() = default;

AudioInputSource::~AudioInputSource() = default;

bool AudioInputSource::start(Consumer consumer)
{
    stop();
    if (!platform::AudioThread::mayHaveDefaultInput()) {
        qCWarning(lcNowPlaying) << "no audio input to record from";
        return false;
    }
    m_input = std::make_unique<platform::AudioInput>(MXRecordSound::dataFormat(), 0, std::move(consumer));
    return true;
}

void AudioInputSource::stop() { m_input.reset(); }
