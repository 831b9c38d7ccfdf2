/*
 * Records from the default input and hands each non-empty block of samples to a delivery callback.
 * openStream() yields a started stream or none, opened() ties its arriving data to read(), and
 * closing() reads once more for the remainder.
 */
#include "platform/AudioInputDevice.h"

#include "platform/AudioDevices.h"
#include "platform/AudioStream.h"
#include "platform/PlatformLog.h"

#include <QIODevice>

namespace platform {

AudioInputDevice::AudioInputDevice(const PcmFormat& format, qint64 bufferBytes, Delivery delivery)
    : m_format(format)
    , m_bufferBytes(bufferBytes)
    , m_delivery(std::move(delivery))
{
}

// Called here, while m_delivery and this class's overrides still exist; in the base destructor
// both would be gone.
AudioInputDevice::~AudioInputDevice() { end(); }

std::unique_ptr<AudioStream> AudioInputDevice::openStream()
{
    std::unique_ptr<AudioStream> stream = AudioDevices::instance().startInput(m_format, m_bufferBytes);
    if (stream && !stream->input()) {
        qCDebug(lcPlatform, "the sound input did not start: error %d", stream->error());
        return nullptr;
    }
    return stream;
}

void AudioInputDevice::opened(AudioStream& stream)
{
    QIODevice* input = stream.input();
    connect(input, &QIODevice::readyRead, this, [this, input] { read(input); });
}

void AudioInputDevice::closing(AudioStream& stream) { read(stream.input()); }

void AudioInputDevice::read(QIODevice* input)
{
    const QByteArray pcm = input->readAll();
    if (!pcm.isEmpty())
        m_delivery(pcm);
}

// Audio thread only.
void AudioInputDevice::noteStarted(bool started)
{
    // One absence shared by all inputs, so what it has noted outlives each of them.
    static Absence absence;
    if (absentTooLong(absence, started))
        qCWarning(lcPlatform, "no sound input for %lld s: nothing is recorded",
                  qint64(std::chrono::duration_cast<std::chrono::seconds>(kAbsentAfter).count()));
}

} // namespace platform
