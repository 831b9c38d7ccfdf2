#pragma once

class RecordAudioBLL;

// Told on the main thread when a file recording has ended, and whether its file is whole.
class RecordAudioBLLDelegate {
public:
    virtual ~RecordAudioBLLDelegate() = default;
    virtual void RecordAudioBLLDidFinishRecording(RecordAudioBLL* recorder, bool successfully) = 0;
};
