#pragma once

#include "screens/nowplaying/AacFileWriter.h"
#include "screens/nowplaying/RecordInputSource.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

// Records what an input source delivers into an AAC file in MPEG-4 at the settings' rate and
// channel count. Main thread only.
class AudioRecorder {
public:
    struct Settings {
        int sampleRate = 8000;
        int channels = 1;
    };
    using FinishHandler = std::function<void(AudioRecorder* recorder, bool successfully)>;

    AudioRecorder(const QString& path, const Settings& settings, std::unique_ptr<RecordInputSource> source);
    ~AudioRecorder();

    QString path() const { return m_path; }
    // Told once a recording has stopped, whether the file was finished whole.
    void setFinishHandler(FinishHandler handler) { m_finished = std::move(handler); }
    // Creates the file; false when it cannot be made.
    bool prepareToRecord();
    void setMeteringEnabled(bool on) { m_metering = on; }
    // Starts taking the input; false (and no file) when there is no input to record from.
    bool record();
    bool isRecording() const { return m_recording; }
    // Stops the input, finishes the file and tells the handler; nothing when not recording.
    void stop();

    // Takes the level of the samples since the last update, when metering is on.
    void updateMeters();
    float averagePower() const { return m_level.first; }
    float peakPower() const { return m_level.second; }

private:
    void take(const QByteArray& pcm);

    QString m_path;
    Settings m_settings;
    std::unique_ptr<RecordInputSource> m_source;
    AacFileWriter m_writer;
    FinishHandler m_finished;
    bool m_recording = false;
    bool m_writeFailed = false;
    bool m_metering = false;
    QByteArray m_sinceUpdate;
    std::pair<float, float> m_level{-160.0f, -160.0f};
};
