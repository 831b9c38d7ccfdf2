#pragma once

#include <QString>

namespace platform {

// Checks on names from outside (service replies, skin files, uploads) before they are joined to
// a folder, so that the result stays inside that folder.
class FileName {
public:
    FileName() = delete;

    // One entry of a folder: not empty, not "." nor "..", without "/" or NUL.
    static bool isPlain(const QString& name);
    // A relative path that cannot leave its folder: not empty, not absolute, no NUL, no ".."
    // part and no empty part.
    static bool staysInside(const QString& relative);
};

} // namespace platform
