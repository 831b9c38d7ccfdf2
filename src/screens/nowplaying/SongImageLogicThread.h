#pragma once

#include "library/SongInfo.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class HttpRequest;
class SongImageLogic;
class SongImageLogicThreadDelegate;

// One singer-picture lookup. Setting the song computes at once the singer name and the list
// address; the stored record, whether its file is there and so whether the network must be asked
// are read with the lookup itself, off the main thread (a slow disk would hold the window), and
// the delegate hears on the main thread that the network is asked, then the answer, once.
class SongImageLogicThread : public std::enable_shared_from_this<SongImageLogicThread> {
public:
    enum Code { Found = 0, ListFailed = 1, NotAnImage = 2, NothingFound = 3, RecordUnreadable = 4, NoSinger = 5 };

    SongImageLogicThread() = default;
    ~SongImageLogicThread();

    SongInfoPtr song() const { return m_song; }
    void setSong(const SongInfoPtr& song);
    bool useCache() const { return m_useCache; }
    void setUseCache(bool on) { m_useCache = on; }
    SongImageLogicThreadDelegate* delegate() const { return m_delegate; }
    // Main thread only.
    void setDelegate(SongImageLogicThreadDelegate* delegate);
    void setSilogic(SongImageLogic* logic) { m_silogic = logic; }
    QString songImageUrl() const;
    QString localFileName() const;
    QString singerName() const;
    bool songImageWillGetOnNet() const { return m_songImageWillGetOnNet; }

    void MakeUrlAndCheck();
    // Tells the delegate on the main thread that the network is asked.
    void AnnounceGoesToNet();
    int GetImageOnLocal();
    void GetImageAsync();
    void DownLOadImageOnNet();
    int NetImageToLocal(const QString& imageUrl, const QString& singer);
    void DownLoadImageDelegateEvent(const QString& fileName, int code);

private:
    void listFinished(HttpRequest& request);
    void finishWith(const QString& fileName, int code);
    void MakeNames();
    template <typename Call> void toDelegate(Call call);

    mutable std::mutex m_fieldsMutex; // the texts below, computed on one thread and read on others
    SongInfoPtr m_song;
    QString m_songImageUrl;
    QString m_localFileName;
    QString m_singerName;
    std::atomic<bool> m_useCache{true};
    std::atomic<bool> m_songImageWillGetOnNet{false};
    std::atomic<SongImageLogicThreadDelegate*> m_delegate{nullptr};
    std::weak_ptr<const void> m_delegateLifetime; // main thread only
    SongImageLogic* m_silogic = nullptr;
    std::shared_ptr<HttpRequest> m_httpRequest;
};
