#pragma once

#include <QIODevice>

class AudioOutput;

// The device an audio sink pulls from: every read is rendered by the output's callback.
class AudioOutputFeed : public QIODevice {
public:
    explicit AudioOutputFeed(AudioOutput* output);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    AudioOutput* m_output;
};
