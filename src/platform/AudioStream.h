#pragma once

#include <QtGlobal>

class QIODevice;

namespace platform {

// Sound going to an output or coming from an input of the system, from its start until stop()
// or its destruction. Used on the thread that started it.
class AudioStream {
public:
    virtual ~AudioStream() = default;

    // Where an input's samples arrive (readyRead); none for an output, or an input that did not
    // start.
    virtual QIODevice* input() const = 0;
    // The device's error, 0 while there is none.
    virtual int error() const = 0;
    // The bytes the device holds.
    virtual qint64 bufferSize() const = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
};

} // namespace platform
