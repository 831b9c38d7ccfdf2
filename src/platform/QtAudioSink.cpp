#include "platform/QtAudioSink.h"

#include "platform/AudioThread.h"
#include "platform/OutputQueue.h"
#include "platform/QtAudioSinkDevice.h"


namespace platform {

QtAudioSink::QtAudioSink()
    : m_queue(std::make_shared<OutputQueue>())
{
}

// The device is stopped on its audio thread, after this sink has gone; a run of the thread that
// ended took it along already.
QtAudioSink::~QtAudioSink()
{
    m_queue->reset();
    if (m_made)
        // Later, from the thread's own loop: Qt's stream handles events while it stops, and a
        // device deleted there from inside one of its own calls would be used after it went.
        AudioThread::postTo(m_run, [device = m_device] {
            if (device)
                device->goLater();
        });
}

bool QtAudioSink::open(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    m_queue->configure(sampleRate, channels);
    if (!m_made) {
        auto* device = new QtAudioSinkDevice(m_queue);
        m_device = device;
        m_made = true;
        m_run = AudioThread::adopt(device);
    }
    AudioThread::postTo(m_run, [device = m_device, format = PcmFormat{sampleRate, channels}] {
        if (device)
            device->start(format);
    });
    return true;
}

void QtAudioSink::write(const qint16* samples, qint64 frames) { m_queue->write(samples, frames); }

void QtAudioSink::drain() { m_queue->drain(); }

// The engine pauses and resumes under its queue's lock, which the main thread may be waiting
// for: these never wait for the device.
void QtAudioSink::pause()
{
    m_queue->setPaused(true);
    if (m_made)
        AudioThread::postTo(m_run, [device = m_device] {
            if (device)
                device->suspend();
        });
}

void QtAudioSink::resume()
{
    m_queue->setPaused(false);
    if (m_made)
        AudioThread::postTo(m_run, [device = m_device] {
            if (device)
                device->resume();
        });
}

void QtAudioSink::reset() { m_queue->reset(); }

qint64 QtAudioSink::framesPlayed() const { return m_queue->framesPlayed(); }

} // namespace platform
