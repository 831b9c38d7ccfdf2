#pragma once

#include <QPointer>

#include <functional>

namespace platform {

class AudioThreadDevice;

// A device of the audio thread seen from the thread that made it. Nothing here waits for the
// audio thread: what is asked of the device is queued to the run of that thread where it lives
// (AudioThread::postTo), and it goes, on that thread, after its handle.
class AudioDeviceHandle {
public:
    // Takes device, made here without a parent, and moves it to the audio thread.
    explicit AudioDeviceHandle(AudioThreadDevice* device);
    ~AudioDeviceHandle();
    AudioDeviceHandle(const AudioDeviceHandle&) = delete;
    AudioDeviceHandle& operator=(const AudioDeviceHandle&) = delete;

    // Calls call with the device on the audio thread, unless the device went meanwhile.
    void post(std::function<void(AudioThreadDevice&)> call);
    void suspend();
    void resume();

private:
    // Touched on the audio thread only, through the calls queued for its run; it goes with that
    // run when the run ends first. Guarded: the device may have gone with its thread's run, or be
    // going while a call for it waits (a stream's stop may turn the thread's loop).
    QPointer<AudioThreadDevice> m_device;
    quint64 m_run = 0;
};

} // namespace platform
