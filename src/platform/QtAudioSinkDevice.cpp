#include "platform/QtAudioSinkDevice.h"

#include "platform/AudioDevices.h"
#include "platform/AudioSink.h"
#include "platform/AudioStream.h"
#include "platform/AudioThread.h"
#include "platform/OutputSource.h"
#include "platform/PlatformLog.h"

#include <QIODevice>
#include <QTimer>

#include <mutex>

namespace platform {

namespace {

// How soon a stream that found nothing to play is told to ask again.
constexpr int kAskAgainMs = 20;

// The stream pulls from here on the audio thread. A stream that pulled nothing stops asking until
// its feed says it has something (readyRead): it is told so a moment later, and again after each
// empty pull, so a writer that fell behind (a decoder on a busy machine, a stream waiting for the
// network) is played again once its sound comes instead of the device staying silent for good.
class Feed : public QIODevice {
public:
    explicit Feed(std::shared_ptr<OutputSource> source)
        : m_source(std::move(source))
    {
        m_askAgain.setSingleShot(true);
        m_askAgain.setInterval(kAskAgainMs);
        QObject::connect(&m_askAgain, &QTimer::timeout, this, [this] { emit readyRead(); });
    }

protected:
    qint64 readData(char* data, qint64 maxBytes) override
    {
        const qint64 n = m_source->pull(data, maxBytes);
        if (n == 0 && !m_askAgain.isActive())
            m_askAgain.start();
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

private:
    std::shared_ptr<OutputSource> m_source;
    QTimer m_askAgain;
};

} // namespace

QtAudioSinkDevice::QtAudioSinkDevice(std::shared_ptr<OutputSource> source)
    : m_source(std::move(source))
{
}

QtAudioSinkDevice::~QtAudioSinkDevice() { end(); }

void QtAudioSinkDevice::start(const PcmFormat& format)
{
    m_format = format;
    AudioThreadDevice::start();
}

std::unique_ptr<AudioStream> QtAudioSinkDevice::openStream()
{
    if (!m_format.isValid())
        return nullptr;
    AudioDevices& devices = AudioDevices::instance();
    if (devices.defaultOutput().isEmpty())
        return nullptr;
    m_feed = std::make_unique<Feed>(m_source);
    m_feed->open(QIODevice::ReadOnly);
    return devices.startOutput(m_format, m_feed.get());
}

void QtAudioSinkDevice::opened(AudioStream& stream)
{
    if (m_source->paused())
        stream.suspend();
    m_source->setDeviceUp(true, stream.bufferSize());
    static std::once_flag firstStream;
    std::call_once(firstStream, [] { AudioThread::registerLateExitHandler(); });
}

// The stream has stopped: what it read from may go.
void QtAudioSinkDevice::closed() { m_feed.reset(); }

void QtAudioSinkDevice::dropped() { m_source->setDeviceUp(false); }

// Audio thread only.
void QtAudioSinkDevice::noteStarted(bool started)
{
    static Absence absence;
    if (!absentTooLong(absence, started))
        return;
    qCWarning(lcPlatform, "no sound output for %lld s: the sound plays into nothing",
              qint64(std::chrono::duration_cast<std::chrono::seconds>(kAbsentAfter).count()));
    AudioSink::tellOutputLost();
}

} // namespace platform
