#pragma once

#include "onlinelist/BillLists.h"
#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class OperationQueue;
class RazOdezoListDataDelegate;

// Browses the ranking and song-list catalogue level by level (the top list, its sub-lists and
// singer lists, a middle level, and the songs of a list) and keeps every list it has loaded, by
// cid ("mainyeku": the top list). One level request runs at a time; one asked for meanwhile is
// dropped. Results are signalled by the process-wide flags; the delegate hears errors and a top
// list served from memory. Replies are parsed on the HTTP jobs' threads (blocking on entry icons)
// and stored under a lock. The delegate is not retained.
class RazOdezoListData : public DownloadHelperDelegate, public std::enable_shared_from_this<RazOdezoListData> {
public:
    static const QString kMainKey; // "mainyeku"

    // The process-wide loader, created on first call.
    static std::shared_ptr<RazOdezoListData> initWith();
    // Drops the process-wide loader and clears the flags and texts; for tests.
    static void reset();

    // Addresses from the server configuration; empty when none is available.
    static QString BillListRequestURL();
    static QString songlistRequestURL();
    static QString singerlistRequestURL();
    static QString singerimgRequestURL();

    // Level requests. A null entry repeats the latest one with its more-flag.
    void HttpReNetList();
    void HttpReRazOdezoList(const NetListInfoPtr& info, bool isMore);
    void HttpReMidRazOdezoList(const NetListInfoPtr& info, bool isMore);
    void HttpReRazOdezoListInfo(const NetListInfoPtr& info, bool isMore);

    // The list held under a key (a cid or kMainKey); null when none.
    BillListsPtr billList(const QString& key) const;
    BillListsPtr razOdezoListLast() const;
    BillListsPtr netMidListLast() const;
    BillListsPtr netListInfoLast() const;

    void setMusicAllValue();
    bool isTheSameList() const;
    QString musicListId() const;
    QString myNewMusicListId() const;
    QString myNewMusicListName() const;
    QString myNewMusicListPath() const;
    void setMyNewMusicList(const QString& id, const QString& name, const QString& path);

    std::shared_ptr<RazOdezoListDataDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<RazOdezoListDataDelegate>& delegate);

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

    // Process-wide flags of the latest requests.
    static std::atomic<bool> isStartNetList; // a level request runs
    static std::atomic<bool> isNetErro;      // the latest level request failed
    static std::atomic<bool> isMenuCallBack; // top list ready
    static std::atomic<bool> isListCallBack; // second-level list ready
    static std::atomic<bool> isMidCallBack;  // middle-level list ready
    static std::atomic<bool> isInfoCallBack; // song list ready

    // Process-wide texts of the current selection; a null text is stored as the empty one.
    static QString ListID();
    static void setLIstID(const QString& text);
    static QString ListName();
    static void setListName(const QString& text);
    static QString MidListID();
    static void setMidListID(const QString& text);
    static QString MidListName();
    static void setMidListName(const QString& text);
    static QString MidListPath();
    static void setMidListPath(const QString& text);
    static QString InfoID();
    static void setInfoID(const QString& text);
    static QString MidInfoName();
    static void setMidInfoName(const QString& text);
    static QString MidInfoPath();
    static void setMidInfoPath(const QString& text);

private:
    enum class Level { Second, Middle, Songs };
    struct Request {
        QString url;
        QString message;
    };

    friend class platform::SharedInstance<RazOdezoListData, RazOdezoListData>;

    RazOdezoListData();

    static std::atomic<bool>& readyFlag(Level level);
    void levelRequest(Level level, NetListInfoPtr info, bool isMore);
    // The request of a level's page (1: the first).
    static Request requestFor(Level level, const NetListInfo& info, int page);
    // Whether the first page of the entry is held; then it becomes the level's last list.
    bool serveHeld(Level level, const NetListInfo& info);
    int heldCount(Level level, const QString& cid) const;
    void send(const QString& url, const QString& message);
    void storeReply(const QString& message, const QByteArray& data);
    void setLast(Level level, const BillListsPtr& list);
    void tellError(const QString& error);
    // Whether a delegate is set, without taking a hold on it (as a worker must not).
    bool hasDelegate() const;

    std::unique_ptr<OperationQueue> m_httpQueue;
    mutable std::mutex m_lock;
    QMap<QString, BillListsPtr> m_billlists;
    std::weak_ptr<RazOdezoListDataDelegate> m_delegate;
    NetListInfoPtr m_lastnetlistinfo = std::make_shared<NetListInfo>();
    bool m_lastismore = false;
    BillListsPtr m_razOdezoListLast;
    BillListsPtr m_netMidListLast;
    BillListsPtr m_netListInfoLast;
    QString m_musicListId, m_musicListName, m_musicListPath;
    QString m_myNewMusicListId, m_myNewMusicListName, m_myNewMusicListPath;
    qint64 m_statiDate = 0;
};
