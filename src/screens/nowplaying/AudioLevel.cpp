/*
 * Reduces a block of samples to its root-mean-square and peak levels; an odd last byte is ignored.
 */
#include "screens/nowplaying/AudioLevel.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>

std::optional<std::pair<float, float>> AudioLevel::measure(const QByteArray& samples)
{
    const qsizetype count = samples.size() / 2;
    if (count == 0)
        return std::nullopt;
    double sum = 0;
    int peak = 0;
    for (qsizetype i = 0; i < count; ++i) {
        qint16 sample;
        std::memcpy(&sample, samples.constData() + 2 * i, sizeof sample);
        sum += double(sample) * sample;
        // Widened to int first, since 32768 does not fit in qint16.
        peak = std::max(peak, std::abs(int(sample)));
    }
    // The floor of 1 keeps silence at about -90.3 instead of minus infinity; 16384 gives about
    // -6.0.
    const auto db = [](double amplitude) { return float(20 * std::log10(std::max(amplitude, 1.0) / 32768.0)); };
    return std::make_pair(db(std::sqrt(sum / double(count))), db(peak));
}
