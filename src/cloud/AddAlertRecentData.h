#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
template <typename, typename> class SharedInstance;
}

class SongInfo;

// An add worker that names its targets by tag: cloud tag 1 is the default cloud list, tag n >= 2
// the (n-2)-th own cloud list. It remembers up to four recent cloud targets ("网络" + list name;
// a local name "本地" + list name only pushes the oldest out of a full memory), holds the songs
// waiting for a cloud list that is being created, and keeps the flag of a batch of downloads
// whose end the download manager has not reported yet. Its messages go to "ALERT_INFO".
class AddAlertRecentData {
public:
    // What the worker asks of the download manager, installed by it; an empty hook leaves a
    // log line (and nothing counts as queued or downloaded).
    struct DownloadHooks {
        std::function<bool(const QString& hash)> isQueued;
        std::function<bool(const QString& hash, const QString& fileName)> isDownloaded;
        std::function<void(bool waiting)> setWaitingCache;
        std::function<void(const std::shared_ptr<SongInfo>& song)> addPrepareDownTask;
        std::function<void(const QList<std::shared_ptr<SongInfo>>& songs)> addBetchPrepareDownTask;
    };
    static void setDownloadHooks(DownloadHooks hooks);
    // Whether a user is logged in, installed by the shell at start-up; unset, nobody is.
    static void setLoginStateSource(std::function<bool()> source);

    static constexpr int kMemorySize = 4;
    static const QString kLocalPrefix; // "本地"
    static const QString kNetPrefix;   // "网络"

    static std::shared_ptr<AddAlertRecentData> getAddAlertRecentData();
    // Drops the process-wide worker and its notice registrations; for tests.
    static void resetInstance();
    ~AddAlertRecentData();

    // Recent memory: entries are (key, value) pairs, oldest first; the key names the target.
    void setRecentDate(const QString& name);
    QList<QPair<QString, QString>> getRecentData() const;
    // Nothing (an empty optional) when no entry of the kind is held.
    std::optional<QList<QPair<QString, QString>>> getLocalRecentData() const;
    std::optional<QList<QPair<QString, QString>>> getNetRecentData() const;
    bool isHaveLoacalRecentData() const;
    bool isHaveNetRecentData() const;
    // "RECENTADD_NETLOAD": renames ("OLD_VALUE" to "NEW_VALUE") or forgets a remembered target.
    void checkRecentData(const QVariantMap& info);

    // Songs waiting for a cloud list that is being created, by its name.
    void setCollectionAddData(const QString& name, const QList<std::shared_ptr<SongInfo>>& songs);
    QPair<QString, QList<std::shared_ptr<SongInfo>>> getCollectionAddData() const;

    // The list name of a cloud tag; a null text when the tag names none.
    static QString cloudListName(int tag);
    // One song to a cloud list; refused songs leave a message instead.
    void addOneMusicToCollection(const std::shared_ptr<SongInfo>& song, int tag);
    // Several songs on the global queue; songs without a hash, device-library and shared-in
    // songs are left out.
    void addMoreMusicsToCollectionList(const QList<std::shared_ptr<SongInfo>>& songs, int tag);
    void doMoreMusicsToCollectionList(const QList<std::shared_ptr<SongInfo>>& songs, int tag);

    // Local tag n >= 1: the n-th own local play list; a null text when the tag names none.
    static QString localListName(int tag);
    // One song (songs[index]) to a local list; nothing for an index or tag that names nothing.
    void addMusicsToLocalList(const QList<std::shared_ptr<SongInfo>>& songs, int index, int tag);
    // Several songs on the global queue, last first; "add_collection_finished" afterwards.
    void addMoreMusicsToLocalList(const QList<std::shared_ptr<SongInfo>>& songs, int tag);
    int doAddMoreMusicsToLocalList(const QList<std::shared_ptr<SongInfo>>& songs, int tag);

    // Songs waiting for a local list that is being created, by its name.
    void setLocalAddData(const QString& name, const QList<std::shared_ptr<SongInfo>>& songs);
    QPair<QString, QList<std::shared_ptr<SongInfo>>> getLocalAddData() const;
    // "ADDVIEW_CREATLOCALLIST_NETLOAD" / "ADDVIEW_CREATCOLLECTIONLIST_NETLOAD": the first key
    // of the notice names the created list; its waiting songs go to it.
    void addLocalList(const QVariantMap& info);
    void addCollectionList(const QVariantMap& info);

    // Adds to a remembered target (index into the memory); nothing for an index outside it.
    void addOneMusicToRecent(const QList<std::shared_ptr<SongInfo>>& songs, int index, int memoryIndex);
    void addMoreMusicsToRecent(const QList<std::shared_ptr<SongInfo>>& songs, int memoryIndex);
    void doAddMoreMusicsToRecent(const QList<std::shared_ptr<SongInfo>>& songs, int memoryIndex);
    QString rencentAddNumStr() const;

    // Download preparation: the first song alone, or a batch on the global queue (dropped while
    // an earlier batch has not been reported done).
    void addMusicsToCashList(const QList<std::shared_ptr<SongInfo>>& songs);
    void addMoreMusicsToCashList(const QList<std::shared_ptr<SongInfo>>& songs);
    void doManyCach(const QList<std::shared_ptr<SongInfo>>& songs);

    // Songs recorded as added, one per file name, newest last.
    void setAddObject(const std::shared_ptr<SongInfo>& song);
    QList<std::shared_ptr<SongInfo>> getAllAddArray() const;
    // Two more recorded lists, replaced whole.
    QList<std::shared_ptr<SongInfo>> getAllCachArray() const;
    void setAllCachArray(const QList<std::shared_ptr<SongInfo>>& songs);
    QList<std::shared_ptr<SongInfo>> getAlbumArray() const;
    void setAlbumArray(const QList<std::shared_ptr<SongInfo>>& songs);

    bool isAddCachItem() const;
    void setAddCachItem(bool set);
    // "DOWNLOAD_INFO": reason 20 (a batch of downloads added) clears the batch flag.
    void downInfoNotify(const QVariantMap& info);
    // Ask for and take away the loading view of a batch being prepared for download
    // ("ADD_NETLOAD_VIEW" / "REMOVE_NETLOAD_VIEW" with "manyCaching").
    static void showLoding();
    static void removeNetShow();

    QString lastMessage() const;
    void showAlerView(const QString& text);
    // Posts "ALERT_INFO" with the download message of the outcome.
    void showAlertView(bool allAdded);

private:
    AddAlertRecentData();
    template <typename, typename> friend class platform::SharedInstance;
    std::optional<QList<QPair<QString, QString>>> entriesWith(const QString& prefix) const;
    std::optional<QString> recentTarget(int memoryIndex) const;
    static void recordAddTo(bool multiple);

    mutable QMutex m_lock;
    QList<QPair<QString, QString>> m_recentDateArray;
    QList<std::shared_ptr<SongInfo>> m_allAddArray;
    QList<std::shared_ptr<SongInfo>> m_allCachArray;
    QList<std::shared_ptr<SongInfo>> m_albumArray;
    QPair<QString, QList<std::shared_ptr<SongInfo>>> m_collectionAdd;
    QPair<QString, QList<std::shared_ptr<SongInfo>>> m_localAdd;
    QString m_rencentAddNumStr;
    QString m_message;
    bool m_isAddCachItem = false;
};
