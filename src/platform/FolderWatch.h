#pragma once

#include <QString>

namespace platform {

// An inotify descriptor watching folders for what a listing of their files cares about: entries
// created, deleted, renamed, written or changed in their attributes, and the folder itself
// deleted or moved. The owner waits on fd() (a socket notifier or poll) and then drains it.
class FolderWatch {
public:
    // Opens a non-blocking descriptor; isValid() is false when the kernel refuses one.
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Watches the folder alone; false when it cannot be watched.
    bool watch(const QString& folder);
    // Watches the folder and every folder below it.
    void watchTree(const QString& folder);

    struct Events {
        bool any = false;
        bool folderAdded = false; // a folder was created in or moved into a watched folder
    };
    // Reads every event waiting, without blocking.
    Events drain();

private:
    int m_fd = -1;
};

} // namespace platform
