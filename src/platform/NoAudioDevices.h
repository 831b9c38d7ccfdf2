#pragma once

#include "platform/AudioDevices.h"

namespace platform {

// A system without sound devices: what the application meets when the audio devices plugin is
// missing or does not load. Songs still play, into nothing, at their own pace.
class NoAudioDevices : public AudioDevices {
public:
    QList<QByteArray> outputs() const override { return {}; }
    QByteArray defaultOutput() const override { return {}; }
    QString defaultOutputDescription() const override { return {}; }
    bool hasDefaultInput() const override { return false; }
    bool outputTakes(const PcmFormat&) const override { return false; }
    void watchOutputs(QObject*, std::function<void()>) override {}
    std::unique_ptr<AudioStream> startOutput(const PcmFormat&, QIODevice*) override { return nullptr; }
    std::unique_ptr<AudioStream> startInput(const PcmFormat&, qint64) override { return nullptr; }
};

} // namespace platform
