#pragma once

#include <QString>

#include <cstdint>
#include <set>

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
    // For a folder that does not exist yet: watches the nearest folder above it that does, for
    // folders created in or moved into it and for its own removal (what making the folder, or a
    // folder on the way to it, shows), and for nothing else. False when none can be watched.
    bool watchForArrival(const QString& folder);
    // Stops every watch; the descriptor stays open for new ones.
    void clear();

    struct Events {
        bool any = false;
        bool folderAdded = false; // a folder was created in or moved into a watched folder
        bool folderGone = false;  // a watched folder itself was deleted or moved away
    };
    // Reads every event waiting, without blocking.
    Events drain();

private:
    bool add(const QString& folder, uint32_t events);

    int m_fd = -1;
    std::set<int> m_watches; // the kernel gives a folder watched again its first number
};

} // namespace platform
