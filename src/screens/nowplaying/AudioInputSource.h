#pragma once

#include "screens/nowplaying/RecordInputSource.h"

#include <QObject>

#include <memory>

class QIODevice;

namespace platform {
class AudioStream;
}

// The default audio input of the system. Without an input device start() fails.
class AudioInputSource : public QObject, public RecordInputSource {
    Q_OBJECT
public:
    AudioInputSource();
    ~AudioInputSource() override;

    bool start(Consumer consumer) override;
    void stop() override;

private:
    void readAvailable();

    std::unique_ptr<platform::AudioStream> m_source;
    QIODevice* m_input = nullptr;
    Consumer m_consumer;
};
