#pragma once

#include "library/SongInfo.h"

#include <QMetaType>
#include <QString>

#include <atomic>
#include <memory>

// One song download: the song being fetched, where its file goes, how far it got, its state,
// its failed attempts, the file kind and the transport. The numeric fields are read and written
// from several threads (adds, the HTTP worker, the engine's thread, the main thread), each access
// indivisible on its own; the two paths change only on the thread that sets the task up.
class DownTask {
public:
    enum Status { Waiting = 0, Running = 1, Paused = 2, Failed = 3, Held = 4 };
    // Transport: segments through the peer-to-peer engine; anything else is HTTP.
    static constexpr int kSegmentMode = 1;

    DownTask() = default;
    DownTask(const DownTask&) = delete;
    DownTask& operator=(const DownTask&) = delete;

    std::atomic<qint32> taskID{0};
    std::atomic<double> downProgress{0};
    std::atomic<qint32> downDataLen{0};
    std::atomic<qint32> downStatus{Waiting};
    std::atomic<qint32> attenptTimesWhenFail{0};
    std::atomic<bool> isUnhealth{false};
    std::atomic<bool> bPauseForDelete{false};
    std::atomic<qint32> downItemFileType{0};
    std::atomic<double> addTime{0};
    std::atomic<bool> isAddThisTime{false};
    std::atomic<qint32> downMode{0};
    // The errno of the write the disk refused when the task last failed; 0 when it failed for
    // another cause.
    std::atomic<qint32> writeRefusal{0};

    // Each read or write of these is indivisible.
    MX_SONG_FIELD(QString, savePath, setSavePath)
    MX_SONG_FIELD(QString, tempPath, setTempPath)
    MX_SONG_FIELD(SongInfoPtr, songInfo, setSongInfo)
    // Why the task failed for good, for the log and the screen; empty otherwise.
    MX_SONG_FIELD(QString, failReason, setFailReason)

    // For logs: file name, URL, both paths and the file hash.
    QString description() const;
    // The bytes an HTTP download has kept in its temporary file, which a later attempt continues
    // from; 0 when there is no such file.
    qint32 keptTempBytes() const;

private:
    mutable QMutex m_mutex;
    QString m_savePath;
    QString m_tempPath;
    SongInfoPtr m_songInfo;
    QString m_failReason;
};

using DownTaskPtr = std::shared_ptr<DownTask>;

Q_DECLARE_METATYPE(DownTaskPtr)
