/*
 * Answers questions about the system's sound devices and opens streams on the default ones through
 * Qt Multimedia. The queries ask Qt each time, so they follow a change of default device. Both
 * starts return null without a device, and otherwise a stream that owns the Qt object.
 */
#include "audiodevices/QtAudioDevices.h"

#include "audiodevices/QtAudioFormat.h"
#include "audiodevices/QtAudioStream.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>

QList<QByteArray> QtAudioDevices::outputs() const
{
    QList<QByteArray> ids;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        ids.append(device.id());
    return ids;
}

QByteArray QtAudioDevices::defaultOutput() const { return QMediaDevices::defaultAudioOutput().id(); }

QString QtAudioDevices::defaultOutputDescription() const { return QMediaDevices::defaultAudioOutput().description(); }

bool QtAudioDevices::hasDefaultInput() const { return !QMediaDevices::defaultAudioInput().isNull(); }

bool QtAudioDevices::outputTakes(const platform::PcmFormat& format) const
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    return !device.isNull() && device.isFormatSupported(toQtAudioFormat(format));
}

// The watch goes with its context, which parents it.
void QtAudioDevices::watchOutputs(QObject* context, std::function<void()> changed)
{
    auto* devices = new QMediaDevices(context);
    // The callback is copied here and moved only into the second connection; moving it first would
    // leave that one empty.
    connect(devices, &QMediaDevices::audioOutputsChanged, context, changed);
    connect(devices, &QMediaDevices::audioInputsChanged, context, std::move(changed));
}

std::unique_ptr<platform::AudioStream> QtAudioDevices::startOutput(const platform::PcmFormat& format, QIODevice* feed)
{
    if (!outputTakes(format))
        return nullptr;
    auto sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), toQtAudioFormat(format));
    // The sink pulls its data from feed, which it does not own, so the caller must keep feed alive
    // while the stream plays.
    sink->start(feed);
    return std::make_unique<QtAudioStream<QAudioSink>>(std::move(sink), nullptr);
}

std::unique_ptr<platform::AudioStream> QtAudioDevices::startInput(const platform::PcmFormat& format, qint64 bufferBytes)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return nullptr;
    auto source = std::make_unique<QAudioSource>(device, toQtAudioFormat(format));
    // Has to come before start() to take effect; 0 or less keeps Qt's own size.
    if (bufferBytes > 0)
        source->setBufferSize(bufferBytes);
    // The returned device belongs to the source, so it must not be used once the stream is gone.
    QIODevice* input = source->start();
    return std::make_unique<QtAudioStream<QAudioSource>>(std::move(source), input);
}
