#pragma once

#include <QByteArray>

#include <functional>

// Where a recording's sound comes from: 16-bit mono samples at 8000 Hz, handed over in blocks
// on the main thread.
class RecordInputSource {
public:
    using Consumer = std::function<void(const QByteArray& pcm)>;

    virtual ~RecordInputSource() = default;
    // Starts delivering to consumer; false when there is no input to record from.
    virtual bool start(Consumer consumer) = 0;
    // Stops delivering: nothing reaches the consumer after.
    virtual void stop() = 0;
};
