#pragma once

#include "platform/DeviceInfo.h"

// The tablet the statistics and client identity tests report from: a fixed identifier, system,
// model, language and screen, so that every field a report carries is known.
inline constexpr const char* kTestDeviceIdentifier = "0123456789abcdef0123456789abcdef01234567";

inline platform::DeviceInfo testTablet()
{
    platform::DeviceInfo device;
    device.identifier = kTestDeviceIdentifier;
    device.systemVersion = "12";
    device.model = "iPad";
    device.machine = "x86_64";
    device.preferredLanguage = "zh-CN";
    device.screenWidth = 768;
    device.screenHeight = 1024;
    return device;
}
