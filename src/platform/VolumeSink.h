#pragma once

#include "platform/AudioSink.h"

#include <vector>

namespace platform {

// Scales what is written to another sink by the process-wide output volume that remote controls
// and the volume sliders set (0 silent to 1 as decoded); at full volume the samples pass untouched.
class VolumeSink : public AudioSink {
public:
    // Posted, on the setter's thread, whenever the volume takes a new value; "volume" holds it.
    static constexpr const char* kChanged = "AVSystemController_SystemVolumeDidChangeNotification";

    static void setVolume(double volume);
    static double volume();

    explicit VolumeSink(std::unique_ptr<AudioSink> inner);

    bool open(int sampleRate, int channels) override;
    void write(const qint16* samples, qint64 frames) override;
    void pause() override { m_inner->pause(); }
    void resume() override { m_inner->resume(); }
    void reset() override { m_inner->reset(); }
    void drain() override { m_inner->drain(); }
    qint64 framesPlayed() const override { return m_inner->framesPlayed(); }

private:
    std::unique_ptr<AudioSink> m_inner;
    int m_channels = 0;
    std::vector<qint16> m_scaled; // used by the one writer thread only
};

} // namespace platform
