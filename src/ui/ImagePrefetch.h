#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace ui {

// The images the first screen showed at the last start, decoded on a thread of their own while
// this start builds the window. Decoding them was a sixth of the main thread's work before the
// first paint, and the second core is mostly idle then. The names the screens ask for until the
// first paint are kept in a short list for the next start. A name not decoded ahead when it is
// asked for is decoded by the caller as before, and the thread skips it: nobody waits for the
// thread. Main thread only (the thread is the class's own).
class ImagePrefetch {
public:
    // Reads the list at listPath and decodes its images from folders on a thread. A start in the
    // same process (a later run of the application's start) replaces an earlier one not kept.
    static void start(const QStringList& folders, const QString& listPath);
    // The image decoded ahead for name from folders; false when there is none (yet).
    static bool take(const QStringList& folders, const QString& name, QImage* image);
    // A name the screens asked for; noted from start() until keep().
    static void note(const QString& name);
    // The first paint is done: the names noted go to the list when they changed, what was decoded
    // ahead and never asked for is let go, and nothing more is noted.
    static void keep();

    // At most this many names are read from the list or kept in it.
    static constexpr int kMaxNames = 64;
};

} // namespace ui
