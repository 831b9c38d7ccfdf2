#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class AudioSessionControl;
class OutputDeviceWatch;
class QueueKeeper;
namespace platform {
class MprisService;
}

// The playback objects that live as long as the process: the engine behind the play controls,
// its audio session, remote control on the session bus, the radio's songs through the play
// queues, the queue of the last run opened without sound, and the record of the queue kept
// current for the next run. start() brings them up in one
// order; shutdown() stops and releases them in the reverse one, while the clock and the other
// process-wide holders they use still exist (main() calls it before static objects go).
class PlaybackServices {
public:
    // The settings key of the output volume, which start() gives back and shutdown() stores.
    static inline const QString kVolumeKey = QStringLiteral("outputVolume");

    PlaybackServices();
    ~PlaybackServices();
    PlaybackServices(const PlaybackServices&) = delete;
    PlaybackServices& operator=(const PlaybackServices&) = delete;

    void start();
    // Sets the audio session up for playback and makes it active again: the application going to
    // the background keeps playing, and another application may have taken the session meanwhile.
    void claimAudioSession();
    // Stores the queue for the next run, then stops every thread and timer of playback and
    // the HTTP client's; once only. Main thread.
    void shutdown();

private:
    void waitForRestore();

    std::unique_ptr<AudioSessionControl> m_audioSession;
    std::unique_ptr<OutputDeviceWatch> m_outputs;
    std::unique_ptr<platform::MprisService> m_mpris;
    std::unique_ptr<QueueKeeper> m_queueKeeper;
    std::thread m_restore;
    std::atomic<bool> m_restoreDone{false};
    bool m_running = false;
};
