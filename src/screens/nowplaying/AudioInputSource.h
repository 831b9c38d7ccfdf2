#pragma once

#include "screens/nowplaying/RecordInputSource.h"

#include <QObject>

#include <memory>

class QAudioSource;
class QIODevice;

// The default audio input through Qt Multimedia. Without an input device start() fails.
class AudioInputSource : public QObject, public RecordInputSource {
    Q_OBJECT
public:
    AudioInputSource();
    ~AudioInputSource() override;

    bool start(Consumer consumer) override;
    void stop() override;

private:
    void readAvailable();

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr;
    Consumer m_consumer;
};
