#pragma once

#include <QString>

#include <functional>

// The launch greeting: unless the user switched it off in the settings menu, a short sound from
// the bundle ("login.wav") played on a thread of its own through the audio output, cut off after
// 3 s. A missing or unreadable file plays nothing.
class loginview {
public:
    static constexpr int kPlaySeconds = 3;

    // Starts the greeting when the setting is on; answers whether it started.
    static bool playHelloMubix();
    // Plays a 16-bit PCM WAV file on the calling thread for at most kPlaySeconds; answers the
    // frames written to the output.
    static qint64 playbackgrounbSound(const QString& path);
    static QString soundPath();
    // Tests learn when the greeting thread has ended.
    static void setFinishedHook(std::function<void(qint64 frames)> hook);
};
