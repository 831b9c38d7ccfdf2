#include "platform/QtAudioSink.h"

#include "platform/AudioDevices.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QIODevice>

#include <chrono>
#include <cstring>

namespace platform {

// The device pulls from here on the main thread.
class QtAudioSinkFeed : public QIODevice {
public:
    explicit QtAudioSinkFeed(QtAudioSink* owner)
        : m_owner(owner)
    {
    }

protected:
    qint64 readData(char* data, qint64 maxBytes) override { return m_owner->pull(data, maxBytes); }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

private:
    QtAudioSink* m_owner;
};

QtAudioSink::QtAudioSink()
    : m_mainContext(new QObject)
{
    if (auto* app = QCoreApplication::instance())
        m_mainContext->moveToThread(app->thread());
}

QtAudioSink::~QtAudioSink()
{
    reset();
    closeDevice();
    // Deleting the context on its own thread drops the device calls still queued for it.
    QObject* context = m_mainContext;
    performOnMain([context] { delete context; }, true);
}

void QtAudioSink::onMainSoon(std::function<void()> fn)
{
    if (isMainThread())
        fn();
    else
        QMetaObject::invokeMethod(m_mainContext, handOff(std::move(fn)), Qt::QueuedConnection);
}

bool QtAudioSink::deviceAvailable()
{
    bool available = false;
    performOnMain([&] { available = !AudioDevices::instance().defaultOutput().isEmpty(); }, true);
    return available;
}

bool QtAudioSink::open(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    closeDevice();
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_bytesPerFrame = qint64(channels) * 2;
        m_limitBytes = m_bytesPerFrame * sampleRate / 4;
        m_pending.clear();
        m_pulledFrames = 0;
    }
    bool ok = false;
    performOnMain(
        [&] {
            m_feed = new QtAudioSinkFeed(this);
            m_feed->open(QIODevice::ReadOnly);
            m_device = AudioDevices::instance().startOutput(PcmFormat{sampleRate, channels}, m_feed);
            if (!m_device)
                return;
            ok = m_device->error() == 0;
            std::lock_guard<std::mutex> l(m_mutex);
            m_sampleRate = sampleRate;
            m_deviceBufferBytes = m_device->bufferSize();
        },
        true);
    return ok;
}

qint64 QtAudioSink::pull(char* data, qint64 maxBytes)
{
    std::lock_guard<std::mutex> l(m_mutex);
    qint64 n = std::min<qint64>(maxBytes, m_pending.size());
    if (m_bytesPerFrame > 0)
        n -= n % m_bytesPerFrame;
    std::memcpy(data, m_pending.constData(), size_t(n));
    m_pending.remove(0, n);
    if (m_bytesPerFrame > 0)
        m_pulledFrames += n / m_bytesPerFrame;
    // The device pulls many times a second: the writer is woken once it has room, not at each
    // pull only to find that it has none yet.
    if (m_pending.size() <= m_limitBytes)
        m_space.notify_all();
    return n;
}

void QtAudioSink::write(const qint16* samples, qint64 frames)
{
    std::unique_lock<std::mutex> l(m_mutex);
    if (m_bytesPerFrame <= 0 || frames <= 0)
        return;
    const quint64 resets = m_resets;
    m_pending.append(reinterpret_cast<const char*>(samples), frames * m_bytesPerFrame);
    m_space.wait(l, [&] { return m_resets != resets || m_pending.size() <= m_limitBytes; });
}

// Waits without the main thread (which may be joining the writer): once the device has pulled
// the last bytes, for as long as its own buffer takes to play.
void QtAudioSink::drain()
{
    std::unique_lock<std::mutex> l(m_mutex);
    if (m_bytesPerFrame <= 0 || m_sampleRate <= 0)
        return;
    const quint64 resets = m_resets;
    m_space.wait(l, [&] { return m_resets != resets || m_pending.isEmpty(); });
    const auto us = m_deviceBufferBytes * 1000000 / (m_bytesPerFrame * m_sampleRate);
    m_space.wait_for(l, std::chrono::microseconds(us), [&] { return m_resets != resets; });
}

// The engine pauses and resumes under its queue's lock, which the main thread may be waiting
// for: these never wait for the main thread.
void QtAudioSink::pause()
{
    onMainSoon([this] {
        if (m_device)
            m_device->suspend();
    });
}

void QtAudioSink::resume()
{
    onMainSoon([this] {
        if (m_device)
            m_device->resume();
    });
}

void QtAudioSink::reset()
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_pending.clear();
    ++m_resets;
    m_space.notify_all();
}

qint64 QtAudioSink::framesPlayed() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_pulledFrames;
}

void QtAudioSink::closeDevice()
{
    performOnMain(
        [this] {
            m_device.reset();
            delete m_feed;
            m_feed = nullptr;
        },
        true);
}

} // namespace platform
