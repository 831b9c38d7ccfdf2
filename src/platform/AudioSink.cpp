#include "platform/AudioSink.h"

#include "platform/AudioThread.h"
#include "platform/NullAudioSink.h"
#include "platform/PlatformLog.h"
#include "platform/QtAudioSink.h"
#include "platform/SoundServer.h"
#include "platform/VolumeSink.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_factoryMutex;
AudioSink::Factory g_factory;
std::function<void()> g_outputLost;
} // namespace

// Every sink plays at the output volume that remote controls set; no output stays none.
std::unique_ptr<AudioSink> AudioSink::create()
{
    std::unique_ptr<AudioSink> output = createOutput();
    if (!output)
        return nullptr;
    return std::make_unique<VolumeSink>(std::move(output));
}

std::unique_ptr<AudioSink> AudioSink::createOutput()
{
    Factory factory;
    {
        std::lock_guard<std::mutex> l(g_factoryMutex);
        factory = g_factory;
    }
    if (factory)
        return factory();
    // Without a sound server the stream still plays, into nothing, at its own pace.
    if (AudioThread::devicesUsable() && soundServerListens())
        return std::make_unique<QtAudioSink>();
    return std::make_unique<NullAudioSink>();
}

void AudioSink::setOutputLostReceiver(std::function<void()> receiver)
{
    std::lock_guard<std::mutex> l(g_factoryMutex);
    g_outputLost = std::move(receiver);
}

void AudioSink::tellOutputLost()
{
    std::function<void()> receiver;
    {
        std::lock_guard<std::mutex> l(g_factoryMutex);
        receiver = g_outputLost;
    }
    if (receiver)
        receiver();
    else
        qCWarning(lcPlatform, "a sound output was lost, and nobody is told");
}

void AudioSink::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> l(g_factoryMutex);
    g_factory = std::move(factory);
}

} // namespace platform
