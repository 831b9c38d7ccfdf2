#include "platform/AudioDevices.h"

#include "platform/MainThread.h"
#include "platform/NoAudioDevices.h"
#include "platform/PlatformLog.h"
#include "platform/PluginPath.h"

namespace platform {

namespace {

constexpr const char* kDevicesPluginFile = "libmubix_audiodevices.so";

AudioDevices*& loadedDevices()
{
    static AudioDevices* loaded = nullptr;
    return loaded;
}

// Loaded once; a plugin that is missing or does not load is not tried again. The loader and the
// plugin stay until the process ends: sinks and watches made from it may live as long.
AudioDevices* devicesPlugin()
{
    return qobject_cast<AudioDevices*>(loadPlugin(kDevicesPluginFile, "audio devices", "sound plays into nothing"));
}

} // namespace

AudioDevices& AudioDevices::instance()
{
    static AudioDevices* const devices = [] {
        loadedDevices() = devicesPlugin();
        if (loadedDevices())
            return loadedDevices();
        static NoAudioDevices none;
        return static_cast<AudioDevices*>(&none);
    }();
    return *devices;
}

bool AudioDevices::loaded() { return loadedDevices() != nullptr; }

} // namespace platform
