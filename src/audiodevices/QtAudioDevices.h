#pragma once

#include "platform/AudioDevices.h"

#include <QObject>

// The audio devices plugin that the platform loads when the first sound plays or the outputs are
// first looked at: the system's devices through Qt Multimedia.
class QtAudioDevices : public QObject, public platform::AudioDevices {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MubixAudioDevices_iid)
    Q_INTERFACES(platform::AudioDevices)
public:
    QList<QByteArray> outputs() const override;
    QByteArray defaultOutput() const override;
    QString defaultOutputDescription() const override;
    bool hasDefaultInput() const override;
    bool outputTakes(const platform::PcmFormat& format) const override;
    void watchOutputs(QObject* context, std::function<void()> changed) override;
    std::unique_ptr<platform::AudioStream> startOutput(const platform::PcmFormat& format, QIODevice* feed) override;
    std::unique_ptr<platform::AudioStream> startInput(const platform::PcmFormat& format, qint64 bufferBytes) override;
};
