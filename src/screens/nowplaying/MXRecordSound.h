#pragma once

#include "platform/PcmFormat.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>
#include <utility>

class MXRecordSoundBaseSetting;

namespace platform {
class AudioInput;
}

// Records 16-bit mono sound at 8000 Hz from the default audio input and hands every buffer of
// 1000 bytes to its setting, on the recorder's thread (the main thread). The input lives on the
// audio thread: start, stop and pause ask it and never wait for the sound server. Without an
// input device start() fails with kNoInputDevice and the recorder stays idle.
class MXRecordSound : public QObject {
    Q_OBJECT
public:
    enum RecordState { Idle = 0, Recording = 1, Stopping = 2, Paused = 3 };
    // Results: 0 success, else the failure.
    static constexpr int kNoError = 0;
    static constexpr int kNoInputDevice = -66681; // no audio input to record from
    static constexpr int kFrameSize = 1000;

    MXRecordSound();
    ~MXRecordSound() override;

    MXRecordSoundBaseSetting* setting() const { return m_setting.get(); }
    void setSetting(std::shared_ptr<MXRecordSoundBaseSetting> setting);
    int recordState() const { return m_recordState; }
    bool isRunning() const { return m_run; }
    static platform::PcmFormat dataFormat();

    int start();
    int stop();
    int pause();
    // (average, peak) in decibels of the channel; (0, 0) without metering or while not running.
    std::pair<float, float> getLeLevelMetering(int channel) const;

    // One filled buffer from the input; empty ones are ignored.
    void inputBuffer(const QByteArray& buffer);

private:
    int audioQueueInit();
    void ClearaudioQueue();
    void take(const QByteArray& pcm);

    std::shared_ptr<MXRecordSoundBaseSetting> m_setting;
    bool m_queueReady = false;                     // an input was there at the last init
    std::unique_ptr<platform::AudioInput> m_queue; // recording or paused
    QByteArray m_pending;
    std::atomic<int> m_recordState{Idle};
    std::atomic<bool> m_run{false};
};
