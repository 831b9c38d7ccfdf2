#pragma once

#include "screens/nowplaying/RecordInputSource.h"

#include <QString>

#include <functional>
#include <memory>

class AudioRecorder;
class RecordAudioBLLDelegate;

// Records the default audio input to a file: AAC in MPEG-4, 8000 Hz, one channel, with level
// metering on. Main thread only.
class RecordAudioBLL {
public:
    using SourceFactory = std::function<std::unique_ptr<RecordInputSource>()>;

    RecordAudioBLL();
    ~RecordAudioBLL();

    // Replaces the file at path with a new recording; false when no recording started (no
    // input to record from, or the file cannot be made), and then no file is left there.
    bool StartRecord(const QString& path);
    // Stops the recording, which finishes the file and tells the delegate.
    void EndRecord();
    // Refreshes the recorder's meters (nothing schedules it).
    void LevelTimerCallBack();

    QString patch() const { return m_patch; }
    AudioRecorder* recorder() const { return m_recorder.get(); }
    // Not owned; may be null.
    void setDelegate(RecordAudioBLLDelegate* delegate) { m_delegate = delegate; }

    // The recorder's delegate point: logs the end and tells the delegate.
    void audioRecorderDidFinishRecording(AudioRecorder* recorder, bool successfully);

    // Where recordings take their sound from; an empty factory restores the audio input (tests
    // inject theirs).
    static void setSourceFactory(SourceFactory factory);

private:
    QString m_patch;
    std::unique_ptr<AudioRecorder> m_recorder;
    RecordAudioBLLDelegate* m_delegate = nullptr;
};
