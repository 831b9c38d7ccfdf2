/*
 * Runs each lyric request as a shared job, held in a mutex-guarded list from before its start
 * until it reports back through OnFinish, so a caller may drop the returned pointer.
 */
#include "lyrics/SongLyricDownLoadLogic.h"

#include "lyrics/SongLyricDownLoadLogicThread.h"
#include "platform/SharedInstance.h"

namespace {

using Instance = platform::SharedInstance<SongLyricDownLoadLogic, SongLyricDownLoadLogic>;

} // namespace

std::shared_ptr<SongLyricDownLoadLogic> SongLyricDownLoadLogic::ShareInstance()
{
    return Instance::get();
}

void SongLyricDownLoadLogic::reset()
{
    Instance::set(nullptr);
}

std::shared_ptr<SongLyricDownLoadLogicThread>
SongLyricDownLoadLogic::GetSongLyric(const SongInfoPtr& song, SongLyricDownLoadLogicThreadDelegate* delegate)
{
    return GetSongLyric(song, std::nullopt, delegate);
}

std::shared_ptr<SongLyricDownLoadLogicThread>
SongLyricDownLoadLogic::GetSongLyric(const SongInfoPtr& song, const std::optional<LyricSearchContent>& lyricContent,
                                     SongLyricDownLoadLogicThreadDelegate* delegate)
{
    auto job = std::make_shared<SongLyricDownLoadLogicThread>(song, lyricContent, delegate);
    job->setManager(weak_from_this());
    {
        // The job is listed before it starts, so the OnFinish that ends it finds it; the inner
        // scope frees the mutex, which OnFinish also takes.
        std::lock_guard lock(m_lock);
        m_arrHttps.append(job);
    }
    job->GetVlrAsync();
    return job;
}

QString SongLyricDownLoadLogic::makeVLRFileName(const QString& title)
{
    // An empty title that is not null gives a bare ".vlr"; VlrPath passes null for an empty title
    // to avoid that.
    return title.isNull() ? QString() : title + QStringLiteral(".vlr");
}

void SongLyricDownLoadLogic::OnFinish(const SongLyricDownLoadLogicThread* job)
{
    std::lock_guard lock(m_lock);
    m_arrHttps.removeIf([job](const auto& held) { return held.get() == job; });
}

int SongLyricDownLoadLogic::runningJobCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_arrHttps.size());
}
