#pragma once

#include <QByteArray>

#include <optional>
#include <utility>

// The level of a block of 16-bit samples: (average, peak) power in decibels of full scale.
class AudioLevel {
public:
    AudioLevel() = delete;

    // Nothing for a block without a whole sample.
    static std::optional<std::pair<float, float>> measure(const QByteArray& samples);
};
