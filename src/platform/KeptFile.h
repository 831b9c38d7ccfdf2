#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace platform {

// Writes every file the application keeps (settings, secrets, caches, finished songs). The new
// contents go to a temporary file beside the target, which takes the target's place only once
// every byte was written and flushed: a full disk, a file-size limit or any other write error
// leaves the old file whole (or no file where there was none), logs why and answers false.
//
// A plain QSaveFile is not enough for that: on a full disk its write() answers fewer bytes than
// given, or all of them while they only sit in its buffer, and commit() still succeeds with
// what reached the disk: a cut or empty file.
class KeptFile {
public:
    enum class Access { Default, OwnerOnly };

    KeptFile() = delete;

    // Replaces the file at path with data. With OwnerOnly (for the user's own data and secrets)
    // the new file is created readable by its owner alone: no other user can open it at any
    // moment, before its first byte either.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr,
                      Access access = Access::Default);
    // Replaces the file at path with data as write() does, without waiting for the bytes to
    // reach the disk: for a file kept only for readers of the moment (a cover other programs
    // show), which a power cut may take but which no reader sees half written. Created readable
    // by its owner alone.
    static bool writeUnsynced(const QString& path, const QByteArray& data, QString* error = nullptr);
    // The first half of write(), for a writer that waits for the disk on a thread of its own:
    // data goes whole to a new file beside path, created with the access asked for (Default:
    // the permissions of the file at path, or the usual ones), not yet waited for on the disk.
    // Every write error (a full disk) shows here: it is logged, nothing is left and the answer is
    // a null string; otherwise the new file's path, for commitStaged().
    static QString stage(const QString& path, const QByteArray& data, QString* error = nullptr,
                         Access access = Access::Default);
    // The second half: waits until the staged file's bytes reach the disk when sync is asked,
    // then puts it in path's place. On failure logs why, removes the staged file and answers
    // false; the old file stays.
    static bool commitStaged(const QString& staged, const QString& path, bool sync);
    // Removes a staged file that a newer one replaced before it was committed.
    static void dropStaged(const QString& staged);
    // Replaces the file at to with a copy of the regular file at from (openRegular()), read piece
    // by piece; access as for write.
    static bool copy(const QString& from, const QString& to, QString* error = nullptr, Access access = Access::Default);
    // Renames a file its reader refused to "<file name>.refused-<UTC date and time>" beside it,
    // so that what was refused is kept and the fresh file written in its place does not
    // overwrite it; reason goes to the log. The new path, or a null string when it could not be
    // renamed.
    static QString setAside(const QString& path, const QString& reason);
    // Removes every file set aside for path but the latest, for a file whose refused copies are
    // large and of no use past the latest one. The number of files removed.
    static int keepLatestSetAside(const QString& path);

    // What stands at a kept file's path, as openRegular() found it.
    enum class Found { Nothing, File, NoFile };
    // Opens the kept file at path for reading, only when it is a regular file. What stands there
    // is looked at before anything is opened, and what is no regular file (a FIFO, a device, a
    // socket, a folder) is never opened: opening a FIFO wakes a writer waiting on it and makes
    // it write, opening a device may act on it. The file is opened without waiting and looked
    // at again, so that what took its place meanwhile is refused alike, unread. Nothing when
    // there is no such path or it cannot be opened (logged unless it is missing), NoFile (logged)
    // when it is no regular file.
    static Found openRegular(const QString& path, QFile& file);
    // The bytes of the regular file at path (openRegular()), read whole when it holds no more
    // than maxBytes; null when it is missing, is no regular file, is larger or cannot be read
    // whole (logged). found, when given, tells what stood at the path.
    static QByteArray readRegular(const QString& path, qint64 maxBytes, Found* found = nullptr);
};

} // namespace platform
