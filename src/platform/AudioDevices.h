#pragma once

#include "platform/AudioStream.h"
#include "platform/PcmFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QObject;

namespace platform {

// The system's audio outputs and inputs. They are reached through Qt Multimedia, which with the
// sound server's client library takes some 25 ms to load: a plugin of its own
// (build/plugins/libmubix_audiodevices.so) holds them, loaded when the first sound plays or the
// outputs are first looked at, after the window's first paint. The outputs, the inputs and the
// watch of the devices use them on the audio thread (AudioThread), where a sound server that does
// not answer holds no one; a stream is used on the thread that started it.
class AudioDevices {
public:
    virtual ~AudioDevices() = default;

    // The plugin's devices, loaded with the first call; without the plugin, none at all.
    static AudioDevices& instance();
    // Whether the plugin has been loaded.
    static bool loaded();

    // The outputs present (their ids) and the default one (empty without one).
    virtual QList<QByteArray> outputs() const = 0;
    virtual QByteArray defaultOutput() const = 0;
    virtual QString defaultOutputDescription() const = 0;
    virtual bool hasDefaultInput() const = 0;
    virtual bool outputTakes(const PcmFormat& format) const = 0;
    // Calls changed in context's thread whenever outputs or inputs come or go, while context lives.
    virtual void watchOutputs(QObject* context, std::function<void()> changed) = 0;
    // Plays what it reads from feed (open for reading) on the default output; none without a
    // default output or when it does not take the format. A stream that did not start tells its
    // error().
    virtual std::unique_ptr<AudioStream> startOutput(const PcmFormat& format, QIODevice* feed) = 0;
    // Records from the default input, holding bufferBytes (0: the device's choice); none without
    // a default input. A stream that did not start has no input().
    virtual std::unique_ptr<AudioStream> startInput(const PcmFormat& format, qint64 bufferBytes) = 0;
};

} // namespace platform

#define MubixAudioDevices_iid "org.mubix.AudioDevices/1"
Q_DECLARE_INTERFACE(platform::AudioDevices, MubixAudioDevices_iid)
