#pragma once

#include "platform/KeptFile.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// Puts the settings files in place on a thread of its own, so that no caller (the main thread
// among them) waits for the disk: on a slow card or a network home each sync of a file takes
// up to seconds. The caller writes the new content whole beside the file at once (a full disk
// fails there and is answered at once); the writer thread then waits for the disk and renames it
// into place. Files go in the order they were first queued; a file queued again before its turn
// is written once, with its latest content. Until a file is in place, its readers read the
// content last queued for it (readPending()).
class SettingsWriter {
public:
    SettingsWriter() = delete;

    // Queues content for the file at path; false (logged) when it could not be written beside
    // the file, which then stays as it was.
    static bool write(const QString& path, const QByteArray& content);
    // The content's maker, called on the writer thread, and the owner's word whether the content
    // is in place (false: it could not be written or renamed, and the old file stays), called
    // under the writer's lock: it may take no lock that is held while calling the writer.
    using Content = std::function<QByteArray()>;
    using Done = std::function<void(bool placed)>;
    // Queues a file whose content is made and written on the writer thread, not synced: for a
    // file whose writing takes long for its size (megabytes of a remembered queue), which no
    // caller waits for. It is made a moment after it was first queued (flush() does not wait for
    // that), so that content queued again meanwhile is made once, the latest. Its owner serves
    // the content from memory until done tells it is in place: readPending() offers none.
    static void writeLater(const QString& path, Content content,
                           platform::KeptFile::Access access = platform::KeptFile::Access::Default, Done done = {});
    // Queues content for the file at path only when there is no file there and nothing is queued
    // for it: a first copy of a default, which must never replace what was written meanwhile. The
    // look and the queueing happen together with the writer's putting files in place. True when a
    // file is there or queued afterwards.
    static bool writeIfAbsent(const QString& path, const QByteArray& content);
    // Calls read with the file holding the content last queued for path while that content is
    // not yet in place (the file is not moved meanwhile); false, read not called, when nothing
    // is queued for path.
    static bool readPending(const QString& path, const std::function<void(const QString& file)>& read);
    static bool isPending(const QString& path);
    // Waits, for bound at most, until every queued file is in place; what the disk has not taken
    // by then is renamed into place without waiting for it, so no setting is lost with the
    // process (only with a power cut). With stop, the writer thread ends as well: joined when it
    // is idle, left to the process's end (logged) while the disk still holds it. Call with no
    // settings lock held. Whether everything reached the disk within bound.
    static bool flush(std::chrono::milliseconds bound, bool stop = false);
    // For a crash handler: waits, for boundMs at most, while files are queued; async-signal-safe
    // (an atomic count and sleeps).
    static void awaitInSignalHandler(int boundMs);
};
