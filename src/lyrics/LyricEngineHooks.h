#pragma once

#include <functional>

// What the lyric views need of the playback engine, which lies above them: the layer that owns
// the engine installs these at start-up. Unset hooks do nothing (the position reads 0).
class LyricEngineHooks {
public:
    LyricEngineHooks() = delete;

    // Asks the engine to announce the position every 0.005 s (true) or at its usual pace.
    static void setSendProgressRealTime(bool on);
    // Each living lyric view holds one claim on the 0.005 s pace; the engine keeps it while any
    // claim stands and drops back to its usual pace when the last one is given back.
    static void claimRealTimeProgress();
    static void releaseRealTimeProgress();
    static int realTimeProgressClaims();
    // Stops (false) or resumes the engine's position announcements.
    static void setNeedProgress(bool on);
    static double audioCurrentTime();
    static void setAudioCurTime(double seconds);
    // The length in seconds of the song the engine holds; 0 when none.
    static double currentSongDuration();

    struct Hooks {
        std::function<void(bool)> setSendProgressRealTime;
        std::function<void(bool)> setNeedProgress;
        std::function<double()> audioCurrentTime;
        std::function<void(double)> setAudioCurTime;
        std::function<double()> currentSongDuration;
    };
    static void install(Hooks hooks);
};
