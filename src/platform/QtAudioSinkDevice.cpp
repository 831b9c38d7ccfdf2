#include "platform/QtAudioSinkDevice.h"

#include "platform/AudioDevices.h"
#include "platform/AudioSink.h"
#include "platform/AudioStream.h"
#include "platform/AudioThread.h"
#include "platform/OutputQueue.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTimer>

#include <mutex>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kLookMs = 250;
constexpr auto kRetry = std::chrono::seconds(1);
// How long the output may stay away before the application is told.
constexpr auto kLostAfter = std::chrono::seconds(5);

// Qt's errors of a stream that plays no more: it could not open, lost its server, or failed.
// An underrun (3) is only a stream waiting for sound.
bool streamFailed(int error) { return error == 1 || error == 2 || error == 4; }

// The device pulls from here on the audio thread.
class Feed : public QIODevice {
public:
    explicit Feed(std::shared_ptr<OutputQueue> queue)
        : m_queue(std::move(queue))
    {
    }

protected:
    qint64 readData(char* data, qint64 maxBytes) override { return m_queue->pull(data, maxBytes); }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

private:
    std::shared_ptr<OutputQueue> m_queue;
};

} // namespace

QtAudioSinkDevice::QtAudioSinkDevice(std::shared_ptr<OutputQueue> queue)
    : m_queue(std::move(queue))
    , m_watch(new QTimer(this))
{
    m_watch->setInterval(kLookMs);
    connect(m_watch, &QTimer::timeout, this, [this] { look(); });
}

// Qt's sound stream handles the thread's events while it stops, so the watch's look or a sink's
// queued call may reach this device meanwhile: once ending it starts nothing, and the stream goes
// before the feed it reads from.
QtAudioSinkDevice::~QtAudioSinkDevice()
{
    m_ending = true;
    // A deletion already asked for (goLater) would otherwise be delivered by those events, outside
    // the thread's loop, and delete this a second time.
    QCoreApplication::removePostedEvents(this);
    m_watch->stop();
    closeStream();
}

// The stream is stopped before the feed it reads goes; while it stops, a look that comes
// meanwhile starts no other (it would replace the feed under the stopping stream).
void QtAudioSinkDevice::closeStream()
{
    m_closing = true;
    std::unique_ptr<AudioStream> stream = std::move(m_stream);
    std::unique_ptr<QIODevice> feed = std::move(m_feed);
    stream.reset();
    feed.reset();
    m_closing = false;
}

void QtAudioSinkDevice::start(const PcmFormat& format)
{
    if (m_ending)
        return;
    if (!parent())
        setParent(AudioThread::context());
    m_format = format;
    m_nextTry = Steady::now();
    m_watch->start();
    // Asked while the old stream stops: the watch's next look starts the new one.
    if (m_closing)
        return;
    closeStream();
    look();
}

void QtAudioSinkDevice::goLater()
{
    if (!m_ending)
        deleteLater();
}

void QtAudioSinkDevice::suspend()
{
    if (m_stream && !m_ending)
        m_stream->suspend();
}

void QtAudioSinkDevice::resume()
{
    if (m_stream && !m_ending)
        m_stream->resume();
}

void QtAudioSinkDevice::look()
{
    if (m_ending || m_closing)
        return;
    if (m_stream && streamFailed(m_stream->error()))
        dropStream("failed");
    const auto now = Steady::now();
    if (m_stream || now < m_nextTry)
        return;
    const bool started = tryStart();
    if (!started)
        m_nextTry = now + kRetry;
    noteStarted(started);
}

// Audio thread only.
void QtAudioSinkDevice::noteStarted(bool started)
{
    static bool down = false;
    static bool told = false;
    static Steady::time_point downSince;
    const auto now = Steady::now();
    if (started) {
        if (down)
            qCInfo(lcPlatform, "a sound output plays again");
        down = told = false;
        return;
    }
    if (!down) {
        down = true;
        downSince = now;
    } else if (!told && now - downSince >= kLostAfter) {
        told = true;
        qCWarning(lcPlatform, "no sound output for %lld s: the sound plays into nothing",
                  qint64(std::chrono::duration_cast<std::chrono::seconds>(kLostAfter).count()));
        AudioSink::tellOutputLost();
    }
}

bool QtAudioSinkDevice::tryStart()
{
    if (!m_format.isValid() || !AudioThread::devicesReady())
        return false;
    AudioDevices& devices = AudioDevices::instance();
    if (devices.defaultOutput().isEmpty())
        return false;
    m_feed = std::make_unique<Feed>(m_queue);
    m_feed->open(QIODevice::ReadOnly);
    m_stream = devices.startOutput(m_format, m_feed.get());
    if (!m_stream || streamFailed(m_stream->error())) {
        closeStream();
        return false;
    }
    if (m_queue->paused())
        m_stream->suspend();
    m_queue->setDeviceUp(true, m_stream->bufferSize());
    static std::once_flag firstStream;
    std::call_once(firstStream, [] { AudioThread::registerLateExitHandler(); });
    return true;
}

void QtAudioSinkDevice::dropStream(const char* why)
{
    qCWarning(lcPlatform, "the sound output %s (error %d): starting another", why, m_stream->error());
    closeStream();
    m_queue->setDeviceUp(false);
}

} // namespace platform
