#include "platform/QtAudioSink.h"

#include "platform/AudioThread.h"
#include "platform/OutputQueue.h"
#include "platform/QtAudioSinkDevice.h"

#include <QPointer>

namespace platform {

// The sink's device; it goes with the audio thread's context when that thread ends first.
struct QtAudioSinkSlot {
    QPointer<QtAudioSinkDevice> device;
};

QtAudioSink::QtAudioSink()
    : m_queue(std::make_shared<OutputQueue>())
    , m_slot(std::make_shared<QtAudioSinkSlot>())
{
}

// The device is stopped on the audio thread, after this sink has gone; a thread that ended
// took it along already.
QtAudioSink::~QtAudioSink()
{
    m_queue->reset();
    AudioThread::post([slot = m_slot] { delete slot->device.data(); }, false);
}

bool QtAudioSink::open(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    m_queue->configure(sampleRate, channels);
    AudioThread::post([slot = m_slot, queue = m_queue, format = PcmFormat{sampleRate, channels}] {
        if (!slot->device)
            slot->device = new QtAudioSinkDevice(queue, AudioThread::context());
        slot->device->start(format);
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
    AudioThread::post(
        [slot = m_slot] {
            if (slot->device)
                slot->device->suspend();
        },
        false);
}

void QtAudioSink::resume()
{
    m_queue->setPaused(false);
    AudioThread::post(
        [slot = m_slot] {
            if (slot->device)
                slot->device->resume();
        },
        false);
}

void QtAudioSink::reset() { m_queue->reset(); }

qint64 QtAudioSink::framesPlayed() const { return m_queue->framesPlayed(); }

} // namespace platform
