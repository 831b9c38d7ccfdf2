#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace platform {

// Tells whether files exist, for many files at a time, with the answer QFileInfo::exists gives
// (links are followed). Each folder is opened once and its files are looked up inside it,
// instead of the system walking each file's whole path again; a folder asked for many files is
// read once, and its files are answered from that reading (a system call for each file cost
// more than the rest of a library's listing). So a lookup answers for the moment each folder was
// read: make one for each pass over a set of files. One thread at a time.
class FileLookup {
public:
    // A folder is read whole once this many of its files were asked for.
    static constexpr int kReadFolderAfter = 32;

    FileLookup() = default;
    ~FileLookup();
    FileLookup(const FileLookup&) = delete;
    FileLookup& operator=(const FileLookup&) = delete;

    bool exists(const QString& path);

private:
    struct Folder {
        int fd = -1; // or a negative mark: not there, or not opened for another reason
        enum class Reading { NotYet, Read, Failed };
        int asked = 0;
        Reading reading = Reading::NotYet;
        QHash<QByteArray, unsigned char> entries; // name → the entry's type, once read
    };

    Folder& folder(const QString& path);
    static void readEntries(const QString& path, Folder& folder);

    QHash<QString, Folder> m_folders;
};

} // namespace platform
