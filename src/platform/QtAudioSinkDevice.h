#pragma once

#include "platform/PcmFormat.h"

#include <QObject>

#include <chrono>
#include <memory>

class QIODevice;
class QTimer;

namespace platform {

class AudioStream;
class OutputQueue;

// The device of a QtAudioSink, on the audio thread: plays its queue on the default output. It
// watches its stream: one that fails (the sound server went away) is dropped and another is
// started on the default output once a second until one plays, so a server started again is
// found; outputs that cannot start for some seconds are told to the application once
// (AudioSink::tellOutputLost) until one starts again.
class QtAudioSinkDevice : public QObject {
public:
    // Made without a parent on the sink's thread, then moved to the audio thread (AudioThread::
    // adopt); its first start makes it a child of that thread's context, to go with it.
    explicit QtAudioSinkDevice(std::shared_ptr<OutputQueue> queue);
    ~QtAudioSinkDevice() override;

    void start(const PcmFormat& format);
    // Deletes the device from the thread's loop, unless it is going already.
    void goLater();
    void suspend();
    void resume();

private:
    void look();
    bool tryStart();
    void dropStream(const char* why);
    void closeStream();
    // Whether outputs start again, over every sink: the next song's sink does not begin the
    // count anew.
    static void noteStarted(bool started);

    std::shared_ptr<OutputQueue> m_queue;
    PcmFormat m_format;
    std::unique_ptr<QIODevice> m_feed;
    std::unique_ptr<AudioStream> m_stream;
    QTimer* m_watch;
    std::chrono::steady_clock::time_point m_nextTry;
    bool m_ending = false;
    bool m_closing = false;
};

} // namespace platform
