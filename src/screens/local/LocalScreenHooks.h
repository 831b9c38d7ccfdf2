#pragma once

#include "library/SongInfo.h"

#include <QList>

#include <functional>
#include <memory>

class MubixHDViewController;
namespace ui {
class View;
}

// What the local music screens ask of screens and managers built elsewhere. Each hook has a
// default that keeps the screens working alone; the application installs the real answers at
// start-up. Main thread, except where a hook says otherwise.
class LocalScreenHooks {
public:
    using Songs = QList<SongInfoPtr>;
    using Page = std::shared_ptr<MubixHDViewController>;

    LocalScreenHooks() = delete;

    // Opens a page on the current tab's page stack (default: the root screen's stack).
    static void setPush(std::function<void(const Page&)> push);
    static void push(const Page& page);
    // Closes the top page of the current tab's stack (default: the root screen's stack).
    static void setPop(std::function<void()> pop);
    static void pop();

    // The add-to-list sheet for the songs (default: nothing, with a log line). Answers the
    // sheet's view, or null when none was shown.
    static void setAddToListSheet(std::function<ui::View*(const Songs&)> sheet);
    static ui::View* showAddToListSheet(const Songs& songs);
    // Songs to download for offline listening; may run on a worker thread (default: nothing,
    // with a log line).
    static void setCacheSongs(std::function<void(const Songs&)> cache);
    static void cacheSongs(const Songs& songs);

    // The download manager's counts for the Mine hub (default: 0 each); the finished count is
    // read on a worker thread.
    static void setFinishedDownloadCount(std::function<int()> count);
    static int finishedDownloadCount();
    static void setAllDownloadTaskCount(std::function<int()> count);
    static int allDownloadTaskCount();
    // Drops the finished downloads of deleted songs by their file hashes, one for each hash in
    // turn; runs on the deleting worker thread (default: nothing).
    static void setFinishedDownloadRemover(std::function<void(const QStringList& fileHashes)> remover);
    static void removeFinishedDownloads(const QStringList& fileHashes);

    // Back to the defaults; for tests.
    static void reset();
};
