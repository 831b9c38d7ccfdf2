#pragma once

#include "cloud/CloudListFile.h"
#include "cloud/CloudListHooks.h"
#include "cloud/CloudListInfo.h"
#include "foundation/alertinfo.h"
#include "settings/DownloadHelperDelegate.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class OperationQueue;
namespace platform {
template <typename, typename> class SharedInstance;
}
class SongInfo;

// The process-wide controller of the signed-in user's cloud lists: holds the lists and the
// files of each list as the service last reported them, synchronises them (version, list infos,
// then the files of each list), carries out every edit and tells the screens through
// notifications. Lists are named by their listName everywhere outside the protocol.
//
// Replies are handled one at a time, each applied whole; readers on any thread get copies taken
// under the state lock, so they never see a list in the middle of a change.
class CloudMusicMenguData : public DownloadHelperDelegate, public std::enable_shared_from_this<CloudMusicMenguData> {
public:
    // Notifications; an object travels under "object".
    static const QString kRefreshList;        // "nofication_for_refreshNetCollectionList"
    static const QString kSyncFailed;         // "nofication_for_NetCollectionListSyinFail"
    static const QString kRefreshMusic;       // "nofication_for_refreshNetCollectionMusicList"
    static const QString kRefreshMusicRemove; // "..._forremovemusicItem"
    static const QString kListCreated;        // "nofication_for_addView_creatNetCollectionList"
    static const QString kSizeLimit;          // "net_list_fize_size_limit"
    static const QString kDefaultListName;    // "默认收藏"
    static constexpr quint64 kTotalSizeLimit = 0x140000000ull; // 5 GiB
    static constexpr int kMonitorCloudList = 20;
    static constexpr int kTipSeconds = 2;

    static std::shared_ptr<CloudMusicMenguData> CloudMusicMenu();
    // Drops the process-wide controller; for tests.
    static void resetInstance();
    ~CloudMusicMenguData() override;

    void setHooks(CloudListHooks hooks);
    // Changes some hooks and keeps the others, for installers of different layers.
    void editHooks(const std::function<void(CloudListHooks&)>& edit);

    // Synchronisation.
    void listLMVersion(const QString& userID);
    void allListInfo(const QString& userID, quint32 lmVersion);
    void oneListInfo(const QString& userID, quint32 listID, quint32 fmVersion, const QString& listName);
    void refreshTableViewByRequestServerAgain();

    // Edits.
    void addNetCloctionList(const QString& name);
    void delectNetCloctionList(const QString& name);
    void reNameNetCloctionList(const QString& name, const QString& newName, qint32 orderWeight);
    void addCloctionListItem(const QString& name, const std::shared_ptr<SongInfo>& song);
    // False only when refused for the account's capacity.
    bool addMoreCloctionListItem(const QString& name, const QList<std::shared_ptr<SongInfo>>& songs);
    // False when nothing was sent (no list of that name is known, or no id given).
    bool deleteCloctionListItem(const QString& name, quint32 fileID);
    bool deleteMoreCloctionListItem(const QString& name, const QList<quint32>& fileIDs);

    // The HTTP jobs' answers.
    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;
    // The answers of a request made in that session: dropped once the session has ended.
    void sessionReply(quint64 session, const QByteArray& data, const QString& message);
    void sessionError(quint64 session, const QString& error, const QString& message);
    // A log-out: the user's session ends. The sync under way asks for nothing more, no answer of
    // a request made before is taken, and the held lists and user are forgotten.
    void endSession();
    // A sync is under way that has not brought its lists yet, and none are held: whether the
    // user has lists is not known yet.
    bool awaitingLists() const;

    void showTipsForCloudePoration(const QString& text);
    void pushNotifyForNetErro();

    // Copies of the held state.
    QList<CloudListInfo> DefaultList() const;
    QList<CloudListInfo> CustomList() const;
    QList<CloudListInfo> getCustomList() const { return CustomList(); }
    QMap<QString, QList<CloudListFile>> ListInfoDict() const;
    QString userID() const;
    QString errReason() const;
    QList<std::shared_ptr<SongInfo>> addinfoArray() const;
    QString ListID() const;
    void setListID(const QString& name);
    int customlist() const;
    quint64 totalFileSize() const;
    quint32 usedCount() const;
    quint64 usedSize() const;
    std::optional<CloudListFile> fileinfo(const QString& listName, int index) const;
    void removeCloudInfo();
    // Empties the default and the custom lists for the replies of the sync just started to fill
    // again; lists a list-info reply has brought since that sync started stay.
    void emptyLists();
    void showAlerView(const QString&) {}
    // Keeps the note of a list operation, for kTipSeconds, in infoObject; nothing shows it.
    void collectListOperationNote(const QString& note);
    alertinfo infoObject() const;

    // Blocks until every job sent so far has been started; for tests.
    void waitUntilRequestsStarted();

private:
    template <typename, typename> friend class platform::SharedInstance;
    CloudMusicMenguData();

    // False when the builder refused and nothing was sent.
    bool send(const QByteArray& body, const QString& userAgent, const QString& tag);
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& extra = {});
    void tip(const QString& text);
    void monitor(int successState);
    void resync();
    // The failure tip of an edit: the offline text while not connected.
    void failureTip(const QString& text, const QString& offlineText);

    void failStep(int errorCode);
    bool sessionLasts(quint64 session) const;
    // The answer being handled belongs to a session that ended since it was let in (logged).
    bool answerSessionEndedLocked(const QString& what) const;
    // One answer, by its request's tag; m_replyLock held.
    void handleReply(const QByteArray& data, const QString& message);
    // Whether a tag is that of a list or song edit (create, delete, rename, add, remove).
    static bool isEditTag(const QString& message);
    void handleEditReply(const QByteArray& data, const QString& message);
    void onVersion(const QByteArray& data);
    void onListInfos(const QByteArray& data);
    void onFiles(const QByteArray& data, const QString& tag);
    // Whether the held lists, that one holding `count` files, stay within the files a reply may
    // bring; m_lock held.
    bool filesFitLocked(const QString& name, quint32 count) const;
    void onCreate(const QByteArray& data);
    void onDelete(const QByteArray& data);
    void onRename(const QByteArray& data, const QString& oldName);
    void onAdd(const QByteArray& data, const QString& name);
    void onRemove(const QByteArray& data, const QString& name);

    std::unique_ptr<OperationQueue> m_httpQueue;
    QMutex m_replyLock; // one reply handled at a time
    mutable QMutex m_lock; // the fields below
    CloudListHooks m_hooks;
    QList<CloudListInfo> m_defaultList;
    QList<CloudListInfo> m_customList;
    QMap<QString, QList<CloudListFile>> m_listInfoDict;
    QString m_userID;
    QString m_listID;
    QString m_errReason;
    int m_customlist = 0;               // files replies of own lists the running sync still awaits
    bool m_listsSinceSyncStart = false; // a list-info reply was applied since the last sync start
    bool m_syncAwaitsLists = false;     // a sync started and neither its list infos nor a failure came
    QList<std::shared_ptr<SongInfo>> m_addinfoArray;
    quint64 m_totalFileSize = 0;
    quint64 m_totalServerFileSize = 0;
    alertinfo m_infoObject;
    quint64 m_session = 1; // ended by a log-out; the requests made in it carry it
};
