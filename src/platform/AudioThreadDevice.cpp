#include "platform/AudioThreadDevice.h"

#include "platform/AudioStream.h"
#include "platform/AudioThread.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kLookMs = 250;
constexpr auto kRetry = std::chrono::seconds(1);

// Qt's errors of a stream that works no more: it could not open, lost its server, or failed.
// An underrun (3) is only an output waiting for sound.
bool streamFailed(int error) { return error == 1 || error == 2 || error == 4; }

} // namespace

AudioThreadDevice::AudioThreadDevice()
    : m_watch(new QTimer(this))
{
    m_watch->setInterval(kLookMs);
    connect(m_watch, &QTimer::timeout, this, [this] { look(); });
}

AudioThreadDevice::~AudioThreadDevice() { end(); }

// Qt's sound stream handles the thread's events while it stops, so the watch's look or a queued
// call may reach this device meanwhile: once ending it starts nothing, and the stream goes before
// what it reads from or writes to.
void AudioThreadDevice::end()
{
    if (m_ending)
        return;
    m_ending = true;
    // A deletion already asked for (goLater) would otherwise be delivered by those events, outside
    // the thread's loop, and delete this a second time.
    QCoreApplication::removePostedEvents(this);
    m_watch->stop();
    closeStream();
}

// While the stream stops, a look that comes meanwhile starts no other (it would replace what the
// stopping stream uses), and a deletion asked for meanwhile waits until it has stopped.
void AudioThreadDevice::closeStream()
{
    m_closing = true;
    std::unique_ptr<AudioStream> stream = std::move(m_stream);
    if (stream) {
        closing(*stream);
        stream.reset();
    }
    closed();
    m_closing = false;
    if (std::exchange(m_goAfterClosing, false) && !m_ending)
        deleteLater();
}

void AudioThreadDevice::start()
{
    if (m_ending || m_going)
        return;
    if (!parent())
        setParent(AudioThread::context());
    m_nextTry = Steady::now();
    m_watch->start();
    // Asked while the old stream stops: the watch's next look starts the new one.
    if (m_closing)
        return;
    closeStream();
    look();
}

// Asked from a call that the stopping stream's events delivered, the deletion would be delivered
// by those events too, and delete this under the calls that stop the stream (a look, a start):
// it is asked once the stream has stopped. A device that goes starts no other stream.
void AudioThreadDevice::goLater()
{
    if (m_ending || m_going)
        return;
    m_going = true;
    if (m_closing)
        m_goAfterClosing = true;
    else
        deleteLater();
}

// Kept for the streams still to come: one asked while none plays (it is starting, or one failed
// and another is looked for) would otherwise start playing or recording while it should not.
void AudioThreadDevice::suspend()
{
    m_suspended = true;
    if (m_stream && !m_ending)
        m_stream->suspend();
}

void AudioThreadDevice::resume()
{
    m_suspended = false;
    if (m_stream && !m_ending)
        m_stream->resume();
}

void AudioThreadDevice::look()
{
    if (m_ending || m_closing || m_going)
        return;
    if (m_stream && streamFailed(m_stream->error()))
        dropStream();
    if (m_going)
        return;
    const auto now = Steady::now();
    if (m_stream || now < m_nextTry)
        return;
    const bool started = tryStart();
    if (!started)
        m_nextTry = now + kRetry;
    noteStarted(started);
}

bool AudioThreadDevice::tryStart()
{
    if (!AudioThread::devicesReady())
        return false;
    m_stream = openStream();
    if (!m_stream || streamFailed(m_stream->error())) {
        closeStream();
        return false;
    }
    opened(*m_stream);
    if (m_suspended)
        m_stream->suspend();
    return true;
}

void AudioThreadDevice::dropStream()
{
    qCWarning(lcPlatform, "the sound %s failed (error %d): starting another", kind(), m_stream->error());
    closeStream();
    dropped();
}

bool AudioThreadDevice::absentTooLong(Absence& absence, bool started) const
{
    const auto now = Steady::now();
    if (started) {
        if (absence.down)
            qCInfo(lcPlatform, "a sound %s works again", kind());
        absence.down = absence.told = false;
        return false;
    }
    if (!absence.down) {
        absence.down = true;
        absence.since = now;
        return false;
    }
    if (absence.told || now - absence.since < kAbsentAfter)
        return false;
    absence.told = true;
    return true;
}

} // namespace platform
