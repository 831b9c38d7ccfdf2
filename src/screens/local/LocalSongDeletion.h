#pragma once

#include "library/SongInfo.h"

#include <QList>

#include <functional>

// Removes a batch of local songs from the device and from every place that refers to them: the
// song files (only inside the song folders, never a folder), the library rows, the
// application's dictionary of downloaded songs, the shared-songs list, the finished downloads,
// the favourites, the recently played list, the play queue, the random order and the
// remembered queue. A song that plays stops and the next one starts.
class LocalSongDeletion {
public:
    // Who runs the deletion. The local music list also drops songs of the shared-songs folder
    // from its list and starts the next song a second later; the download manager at once.
    enum class Origin { LocalMusicList, DownloadManager };
    static constexpr qint64 kPlayNextDelayMs = 1000;

    LocalSongDeletion() = delete;

    // Runs the whole deletion on a worker thread. reload runs on the main thread after the
    // core (not waited) and once more after it when songs were given (waited); then
    // "LOCAL_MUSIC_COUNT_CHANGED" is posted from the worker.
    static void start(const QList<SongInfoPtr>& songs, Origin origin, std::function<void()> reload);
    // The whole run on the calling (worker) thread.
    static void run(const QList<SongInfoPtr>& songs, Origin origin, const std::function<void()>& reload);
    // The core on the calling (worker) thread; the play-queue step runs on the main thread.
    static void batchLocalFileDeleteProc(const QList<SongInfoPtr>& songs, Origin origin);
    // The play-queue step; main thread.
    static void deletePlayQueueItems(const QList<SongInfoPtr>& songs);
    // The shared-songs folder no longer takes its changes for the program's own deletions: at
    // once, or 16 s later from the main loop.
    static void deletingFileStatusContinus();
    static void deletingFileStatusContinusOnMainUI();
    static constexpr qint64 kDeletingMarkMs = 16000;
};
