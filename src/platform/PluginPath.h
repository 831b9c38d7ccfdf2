#pragma once

#include <QString>

namespace platform {

// The file of that name in the plugins folder beside the executable, or in a folder above it
// (test executables sit in sub-folders of the build tree); empty when there is none.
QString pluginPath(const char* file);

// The instance of the plugin of that file, loaded from where pluginPath finds it, or null with a
// log line naming the plugin (`what`) and what the application does without it. Its loader is
// kept, and never destroyed: what is made from the plugin may live until the process ends. Each
// plugin is loaded once by its caller, which keeps the instance.
QObject* loadPlugin(const char* file, const char* what, const char* without);

} // namespace platform
