#pragma once

#include "library/SongInfo.h"
#include "lyrics/LyricSearchContent.h"

#include <QList>
#include <QString>

#include <memory>

namespace platform {
template <typename Base, typename Default> class SharedInstance;
}
#include <mutex>
#include <optional>

class SongLyricDownLoadLogicThread;
class SongLyricDownLoadLogicThreadDelegate;

// The lyric downloader: starts one job per request and keeps the jobs that have not finished.
class SongLyricDownLoadLogic : public std::enable_shared_from_this<SongLyricDownLoadLogic> {
public:
    static std::shared_ptr<SongLyricDownLoadLogic> ShareInstance();
    // Forgets the instance; for tests.
    static void reset();

    std::shared_ptr<SongLyricDownLoadLogicThread> GetSongLyric(const SongInfoPtr& song,
                                                               SongLyricDownLoadLogicThreadDelegate* delegate);
    std::shared_ptr<SongLyricDownLoadLogicThread>
    GetSongLyric(const SongInfoPtr& song, const std::optional<LyricSearchContent>& lyricContent,
                 SongLyricDownLoadLogicThreadDelegate* delegate);
    // The title with ".vlr" appended; null for a null title.
    static QString makeVLRFileName(const QString& title);
    void OnFinish(const SongLyricDownLoadLogicThread* job);
    int runningJobCount() const;

private:
    friend class platform::SharedInstance<SongLyricDownLoadLogic, SongLyricDownLoadLogic>;
    SongLyricDownLoadLogic() = default;

    mutable std::mutex m_lock;
    QList<std::shared_ptr<SongLyricDownLoadLogicThread>> m_arrHttps;
};
