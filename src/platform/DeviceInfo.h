#pragma once

#include <QString>

#include <optional>

namespace platform {

// What the program knows of the device it runs on: the stand-in for the tablet's device object,
// its identifier provider and its hardware model call.
class DeviceInfo {
public:
    QString identifier;        // stable per machine: 40 lower-case hexadecimal digits
    QString systemVersion;     // the operating system's version text, e.g. "12"
    QString model;             // the device's model name
    QString machine;           // the hardware identifier, e.g. "x86_64"
    QString preferredLanguage; // the user's first preferred language, e.g. "zh-CN"
    int screenWidth = 0;       // the tablet screen in points (portrait bounds)
    int screenHeight = 0;

    // The installed device, else the one read from this machine (read once).
    static DeviceInfo current();
    // Tests install a device of their own; nullopt returns to this machine.
    static void setCurrent(std::optional<DeviceInfo> device);

    static DeviceInfo fromSystem();
    // The identifier derived from a machine-id file: an application-specific digest, so that the
    // machine's own id never leaves it. Empty when the file holds no id.
    static QString identifierFromMachineId(const QString& machineIdPath);
};

} // namespace platform
