#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace platform {

// Where decoded sound goes: interleaved signed 16-bit samples at the stream's own rate.
// One writer thread; pause, resume, reset and framesPlayed may be called from any thread.
class AudioSink {
public:
    using Factory = std::function<std::unique_ptr<AudioSink>()>;

    virtual ~AudioSink() = default;

    virtual bool open(int sampleRate, int channels) = 0;
    // Returns once the samples are accepted; a sink that plays in real time blocks while it is
    // full. reset() makes a blocked write return at once, dropping what it held.
    virtual void write(const qint16* samples, qint64 frames) = 0;
    virtual void pause() {}
    virtual void resume() {}
    // Drops whatever waits to be played.
    virtual void reset() = 0;
    // Returns once what was written has been played (a paused sink holds it), or at once after a
    // reset(): the end of a song is heard before the sink goes. One writer thread, like write().
    virtual void drain() {}
    // Frames that have left the sink (been heard) since open().
    virtual qint64 framesPlayed() const = 0;

    // The system's audio output, or a sink that plays into nothing in real time when no sound
    // server listens (asked anew for each sink: a server started later plays the next song);
    // either at the output volume (VolumeSink).
    static std::unique_ptr<AudioSink> create();
    // Tests replace what create() makes; an empty factory restores the default.
    static void setFactory(Factory factory);
    // Who is told, on the audio thread, that a sink's output stayed away for some seconds (its
    // sound server went and did not come back): the application, which says so in the window.
    static void setOutputLostReceiver(std::function<void()> receiver);
    static void tellOutputLost();

private:
    // The sink that create() puts behind the output volume.
    static std::unique_ptr<AudioSink> createOutput();
};

} // namespace platform
