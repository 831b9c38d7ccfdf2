#pragma once

#include <QString>

#include <memory>

class SongLyricDownLoadLogicThread;

// Receives the result of a lyric request on the main thread: code 0 with the file name within the
// lyrics folder, 1 no lyric (null name), 2 the download failed (null name).
class SongLyricDownLoadLogicThreadDelegate {
public:
    virtual ~SongLyricDownLoadLogicThreadDelegate() = default;
    virtual void SongLyricDownLoadLogicThreadResult(const std::shared_ptr<SongLyricDownLoadLogicThread>& job,
                                                    const QString& vlrFileName, int errorCode) = 0;
};
