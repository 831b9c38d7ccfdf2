#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QTimer;

namespace platform {

class AudioStream;

// A stream of the system's default output or input kept going on the audio thread (AudioThread):
// it watches its stream, drops one that fails (the sound server went away) and starts another
// once a second until one plays, so a server started again is found. Made without a parent on
// its owner's thread, then moved to the audio thread (AudioDeviceHandle); its first start makes
// it a child of that thread's context, to go with it. Audio thread only from then on.
class AudioThreadDevice : public QObject {
public:
    AudioThreadDevice();
    ~AudioThreadDevice() override;

    // Starts a stream anew.
    void start();
    // Deletes the device from the thread's loop, unless it is going already.
    void goLater();
    // Holds the stream, and every stream started after, until resume().
    void suspend();
    void resume();

protected:
    // How long a device may fail to start before it says so.
    static constexpr auto kAbsentAfter = std::chrono::seconds(5);
    // Whether streams of a kind start again, over every device of that kind.
    struct Absence {
        bool down = false;
        bool told = false;
        std::chrono::steady_clock::time_point since;
    };

    // "output" or "input", for the log.
    virtual const char* kind() const = 0;
    // A stream started on the default device; none (or one in error) when none can start now.
    virtual std::unique_ptr<AudioStream> openStream() = 0;
    // The stream that openStream gave plays.
    virtual void opened(AudioStream& stream) { Q_UNUSED(stream); }
    // The stream is about to stop (it still answers), then it has gone.
    virtual void closing(AudioStream& stream) { Q_UNUSED(stream); }
    virtual void closed() {}
    // A stream that played failed and went.
    virtual void dropped() {}
    // Whether a start worked; a device that says so may tell more than the log.
    virtual void noteStarted(bool started) = 0;
    // Counts the starts that fail in absence: true once, when they have failed for kAbsentAfter.
    // Logs the first start that works after.
    bool absentTooLong(Absence& absence, bool started) const;
    // The derived device's destructor ends the stream while its own parts still live.
    void end();

private:
    void look();
    bool tryStart();
    void dropStream();
    void closeStream();

    std::unique_ptr<AudioStream> m_stream;
    QTimer* m_watch;
    std::chrono::steady_clock::time_point m_nextTry;
    bool m_ending = false;
    bool m_closing = false;
    bool m_going = false;          // goLater() was asked
    bool m_goAfterClosing = false; // and waits for the stream being stopped
    bool m_suspended = false;
};

} // namespace platform
