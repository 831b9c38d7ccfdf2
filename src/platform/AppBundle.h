#pragma once

#include <QString>

namespace platform {

// The application bundle: the read-only resources delivered with the program ($MUBIX_RESOURCES
// when set, else the resources/ folder beside the executable or above it).
class AppBundle {
public:
    static QString path();
    // The path of a resource by file name; empty when the bundle has no such file.
    static QString resourcePath(const QString& fileName);

    // Tests point the bundle at a folder of their own; an empty path restores the default.
    static void setOverride(const QString& path);

private:
    static QString besideExecutable();
};

} // namespace platform
