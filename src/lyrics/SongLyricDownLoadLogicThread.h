#pragma once

#include "library/SongInfo.h"
#include "lyrics/LyricSearchContent.h"
#include "settings/DownloadHelperDelegate.h"

#include <QString>

#include <memory>
#include <optional>

class HttpRequest;
class SongLyricDownLoadLogic;
class SongLyricDownLoadLogicThreadDelegate;

// One lyric request: the file in the lyrics folder if it is there, else a download from the lyric
// service stored under a name made from the song's title (or the chosen candidate's names); its
// one result reaches the delegate on the main thread. Main thread only.
class SongLyricDownLoadLogicThread : public std::enable_shared_from_this<SongLyricDownLoadLogicThread>,
                                     public DownloadHelperDelegate {
public:
    enum Code { Found = 0, NoLyric = 1, Failed = 2 };

    SongLyricDownLoadLogicThread(SongInfoPtr song, std::optional<LyricSearchContent> lyricContent,
                                 SongLyricDownLoadLogicThreadDelegate* delegate);
    ~SongLyricDownLoadLogicThread();

    SongInfoPtr song() const { return m_song; }
    const std::optional<LyricSearchContent>& lyricContent() const { return m_lyricContent; }
    SongLyricDownLoadLogicThreadDelegate* delegate() const { return m_delegate; }
    // A cleared delegate receives nothing, also for a result already queued.
    void setDelegate(SongLyricDownLoadLogicThreadDelegate* delegate) { m_delegate = delegate; }
    // The downloader that keeps this job until it ends; it may be gone by then.
    void setManager(std::weak_ptr<SongLyricDownLoadLogic> manager) { m_manager = std::move(manager); }

    // The file name within the lyrics folder; null when there is none to make, or when the name
    // would leave the folder.
    QString VlrPath() const;
    // The address of the request; null when there is nothing to ask for.
    QString requestURL() const;
    void GetVlrAsync();
    void CallDelegatePath(const QString& name, int code);

    // Answers of an HTTP job (the job makes none itself): a body is kept as a downloaded lyric
    // is; the result reaches the delegate at once, on the calling thread.
    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

private:
    // Keeps a lyric answer in the lyrics folder; the result code, with the file name when Found.
    int keepAnswer(const QByteArray& body, const QString& name);
    void deliverNow(const QString& name, int code);
    // On the main thread: hands the kept lyric to the delegate, or asks the service for it.
    void answerOrAsk(const QString& name, bool kept);
    void requestFinished(HttpRequest& request);
    void requestFailed(HttpRequest& request);
    void finish();

    SongInfoPtr m_song;
    std::optional<LyricSearchContent> m_lyricContent;
    SongLyricDownLoadLogicThreadDelegate* m_delegate = nullptr;
    std::weak_ptr<SongLyricDownLoadLogic> m_manager;
    std::shared_ptr<HttpRequest> m_httpRequest;
};
