#pragma once

#include <QString>

namespace platform {

// The file of that name in the plugins folder beside the executable, or in a folder above it
// (test executables sit in sub-folders of the build tree); empty when there is none.
QString pluginPath(const char* file);

} // namespace platform
