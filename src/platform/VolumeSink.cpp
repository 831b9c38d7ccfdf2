/*
 * Scales 16-bit samples by one volume shared by the whole process before passing them to the
 * wrapped sink. A setter on any thread stores the value atomically, and the next write picks it
 * up.
 */
#include "platform/VolumeSink.h"

#include "platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform {

namespace {
std::atomic<double> g_volume{1.0};
} // namespace

// Every control that shows the volume follows it, whoever set it.
void VolumeSink::setVolume(double volume)
{
    const double clamped = std::clamp(volume, 0.0, 1.0);
    // The swap and the comparison are one atomic step, so an unchanged value posts nothing:
    // setting 1.4 while at 1.0 clamps to 1.0 and returns here.
    if (g_volume.exchange(clamped) == clamped)
        return;
    NotificationCenter::defaultCenter()->post(QLatin1String(kChanged), {{QStringLiteral("volume"), clamped}});
}

double VolumeSink::volume() { return g_volume; }

VolumeSink::VolumeSink(std::unique_ptr<AudioSink> inner)
    : m_inner(std::move(inner))
{
}

bool VolumeSink::open(int sampleRate, int channels)
{
    m_channels = channels;
    return m_inner->open(sampleRate, channels);
}

void VolumeSink::write(const qint16* samples, qint64 frames)
{
    // Read once, so a whole block gets the same gain even when the volume changes meanwhile.
    const double gain = g_volume;
    if (gain >= 1.0 || m_channels <= 0)
        return m_inner->write(samples, frames);
    m_scaled.resize(size_t(frames * m_channels));
    // The gain lies between 0 and 1 here, so no product leaves the qint16 range: -32768 at 0.5
    // becomes -16384.
    std::transform(samples, samples + m_scaled.size(), m_scaled.begin(),
                   [gain](qint16 s) { return qint16(std::lround(s * gain)); });
    m_inner->write(m_scaled.data(), frames);
}

} // namespace platform
