/*
 * Keeps the user's cloud lists and their files in memory and exchanges them with the service. A
 * sync runs from listLMVersion through onVersion, allListInfo and onListInfos to one files request
 * per wanted list, whose answers end in onFiles. Edits are sent with bodies from CollectListMgr,
 * and the lists held here change when the answers arrive. The tag given to send selects the
 * handler in handleReply and may carry a list name. m_replyLock lets answers through one at a
 * time, m_lock guards the held state, and a session number drops answers that outlive a log-out.
 */
#include "cloud/CloudMusicMenguData.h"

#include "cloud/CloudListSync.h"
#include "cloud/CloudLog.h"
#include "cloud/CloudRecordReader.h"
#include "cloud/CloudSessionReplies.h"
#include "cloud/CollectListMgr.h"
#include "cloud/PlayListConProtocol.h"
#include "foundation/MXCommonTools.h"
#include "library/SongInfo.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedInstance.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/httpthread.h"

namespace {

using ControllerInstance = platform::SharedInstance<CloudMusicMenguData, CloudMusicMenguData>;

// Tags travel with a request and come back with its answer. The files tag is appended to the list
// name, while the tags ending in an underscore are put before it.
const QString kTagVersion = QStringLiteral("listLMVersion");
const QString kTagListInfo = QStringLiteral("allListInfo");
const QString kTagFiles = QStringLiteral("oneListInfo");
const QString kTagCreate = QStringLiteral("addNetCloctionList");
const QString kTagDelete = QStringLiteral("delectNetCloctionList");
const QString kTagRename = QStringLiteral("reNameNetCloctionList_");
const QString kTagAdd = QStringLiteral("collectListItemAdd_");
const QString kTagRemove = QStringLiteral("deleteCloctionListItem_");
const QString kAgentUpdate = QStringLiteral("Update");
const QString kAgentCloud = QStringLiteral("CloudMusic");

// Status 0, which the handlers use for an unreadable reply, fails this test as well.
bool isGood(quint16 status) { return status == 144; }

// The session of the answer handled on this thread, 0 outside an answer: the requests an answer
// makes (the sync's next step) belong to the answer's session, not to a later one.
thread_local quint64 t_answerSession = 0;

// Sizes counted down never wrap below zero: a wrapped total would refuse every later addition.
void subtractSize(quint64& total, quint64 size) { total = size > total ? 0 : total - size; }

} // namespace

const QString CloudMusicMenguData::kRefreshList = QStringLiteral("nofication_for_refreshNetCollectionList");
const QString CloudMusicMenguData::kSyncFailed = QStringLiteral("nofication_for_NetCollectionListSyinFail");
const QString CloudMusicMenguData::kRefreshMusic = QStringLiteral("nofication_for_refreshNetCollectionMusicList");
const QString CloudMusicMenguData::kRefreshMusicRemove =
    QStringLiteral("nofication_for_refreshNetCollectionMusicList_forremovemusicItem");
const QString CloudMusicMenguData::kListCreated = QStringLiteral("nofication_for_addView_creatNetCollectionList");
const QString CloudMusicMenguData::kSizeLimit = QStringLiteral("net_list_fize_size_limit");
// A list that bears this name without having id 1 is left out by onListInfos: it is neither kept
// nor asked for its files.
const QString CloudMusicMenguData::kDefaultListName = QStringLiteral("默认收藏");

CloudMusicMenguData::CloudMusicMenguData()
    : m_httpQueue(std::make_unique<OperationQueue>(4))
{
}

// Defined here because destroying m_httpQueue needs OperationQueue as a complete type.
CloudMusicMenguData::~CloudMusicMenguData() = default;

// The object has to be owned by a shared_ptr, since send, tip and resync take weak or shared
// pointers to it from itself.
std::shared_ptr<CloudMusicMenguData> CloudMusicMenguData::CloudMusicMenu() { return ControllerInstance::get(); }

void CloudMusicMenguData::resetInstance() { ControllerInstance::set(nullptr); }

void CloudMusicMenguData::setHooks(CloudListHooks hooks)
{
    QMutexLocker lock(&m_lock);
    m_hooks = std::move(hooks);
}

// The edit runs with m_lock held, so it should do no more than change the hooks it is given.
void CloudMusicMenguData::editHooks(const std::function<void(CloudListHooks&)>& edit)
{
    QMutexLocker lock(&m_lock);
    edit(m_hooks);
}

void CloudMusicMenguData::waitUntilRequestsStarted() { m_httpQueue->waitUntilAllOperationsAreStarted(); }

// Returns true once the request is queued, which says nothing about its outcome. An empty body
// means there is nothing to ask, and no job is made.
bool CloudMusicMenguData::send(const QByteArray& body, const QString& userAgent, const QString& tag)
{
    if (body.isEmpty())
        return false;
    // Inside an answer the request inherits that answer's session; elsewhere it takes the current
    // one. If the session was 3 when the answer came and is 4 by now, the request is dropped.
    quint64 session = t_answerSession;
    {
        QMutexLocker lock(&m_lock);
        if (session == 0)
            session = m_session;
        else if (session != m_session) {
            qCInfo(lcCloud) << "cloud list request" << tag << "not sent: its session ended";
            return false;
        }
    }
    // The address is looked up after m_lock is released, because cloudListURL may block while the
    // configuration is fetched.
    auto job = httpthread::initWithRequestPostData(CloudListSync::cloudListURL(), body);
    job->setUserAgent(userAgent);
    job->setMessgage(tag);
    // The delegate gets a weak pointer, so a queued job does not own this object, and the session
    // number for checking the answer later.
    job->setHttpdelegate(std::make_shared<CloudSessionReplies>(weak_from_this(), session));
    m_httpQueue->addOperation(job);
    return true;
}

void CloudMusicMenguData::post(const QString& name, const QVariant& object, const QVariantMap& extra)
{
    QVariantMap info = extra;
    // A valid object takes the key "object" and replaces an entry of that name in extra; an
    // invalid one adds no key.
    if (object.isValid())
        info.insert(QStringLiteral("object"), object);
    platform::NotificationCenter::defaultCenter()->post(name, info);
}

void CloudMusicMenguData::showTipsForCloudePoration(const QString& text)
{
    // The hook is copied under the lock and called after it is released, so it may call back into
    // this object.
    std::function<void(const QString&)> show;
    {
        QMutexLocker lock(&m_lock);
        show = m_hooks.showTip;
    }
    if (show)
        show(text);
    else
        qCInfo(lcCloud) << "cloud list tip:" << text;
}

void CloudMusicMenguData::tip(const QString& text)
{
    // The captured shared pointer keeps this object alive until the main thread has run the call.
    auto self = shared_from_this();
    platform::performOnMain([self, text] { self->showTipsForCloudePoration(text); }, true);
}

// Chooses the wording by the network state at the moment of the failure, not at the moment the
// request was sent.
void CloudMusicMenguData::failureTip(const QString& text, const QString& offlineText)
{
    tip(ServiceEnvironment::instance()->isNetConnected() ? text : offlineText);
}

void CloudMusicMenguData::monitor(int successState)
{
    std::function<void(int, int, int)> send;
    {
        QMutexLocker lock(&m_lock);
        send = m_hooks.sendMonitor;
    }
    if (send)
        send(kMonitorCloudList, successState, 1);
}

void CloudMusicMenguData::collectListOperationNote(const QString& note)
{
    // Text and duration are set under one lock, so infoObject never returns the new text with an
    // old duration.
    QMutexLocker lock(&m_lock);
    m_infoObject.setMessage(note);
    m_infoObject.setSec(kTipSeconds);
}

alertinfo CloudMusicMenguData::infoObject() const
{
    QMutexLocker lock(&m_lock);
    return m_infoObject;
}

// The notice carries m_errReason, so the callers store the reason before they come here.
void CloudMusicMenguData::pushNotifyForNetErro() { post(kSyncFailed, errReason()); }

// A sync step answered but refused or unreadable: its text is the one the files step gives, so
// the failure tip never shows an empty or an earlier failure's text.
void CloudMusicMenguData::failStep(int errorCode)
{
    {
        // The lock ends before the notice is posted, because pushNotifyForNetErro takes it again
        // to read the reason.
        QMutexLocker lock(&m_lock);
        m_errReason = QStringLiteral("服务器错误:%1").arg(errorCode);
        m_syncAwaitsLists = false;
    }
    pushNotifyForNetErro();
}

// ---- synchronisation ----

void CloudMusicMenguData::listLMVersion(const QString& userID)
{
    {
        QMutexLocker lock(&m_lock);
        // Lists of another user, or of none known yet, are dropped at once. For the same user they
        // stay until the list infos arrive, so a repeated sync does not blank them.
        if (m_userID.isNull() || userID != m_userID) {
            m_listInfoDict.clear();
            m_defaultList.clear();
            m_customList.clear();
        }
        // Both flags are set before the request goes out, since its answer may be handled on
        // another thread before send returns.
        m_listsSinceSyncStart = false;
        m_syncAwaitsLists = true;
    }
    // A request that was not sent brings no answer to end the waiting, so it is ended here.
    if (!send(CloudListSync::cloudLMVersion(userID), kAgentUpdate, kTagVersion)) {
        QMutexLocker lock(&m_lock);
        m_syncAwaitsLists = false;
    }
}

// The user is the one the last list-info answer named; after endSession it is null.
void CloudMusicMenguData::refreshTableViewByRequestServerAgain() { listLMVersion(userID()); }

// Asked from an answer: a session that ended meanwhile (a log-out) syncs no more.
void CloudMusicMenguData::resync()
{
    auto self = shared_from_this();
    // The session is thread-local, so it must be read here: on the main thread the variable would
    // hold that thread's own value.
    const quint64 session = t_answerSession;
    platform::performOnMain(
        [self, session] {
            // Session 0 means the call did not come from an answer tied to a session, and the sync
            // goes ahead.
            if (session == 0 || self->sessionLasts(session))
                self->refreshTableViewByRequestServerAgain();
        },
        true);
}

void CloudMusicMenguData::allListInfo(const QString& userID, quint32 lmVersion)
{
    {
        QMutexLocker lock(&m_lock);
        // The counter starts again at zero; onListInfos raises it once per own list and onFiles
        // lowers it once per good files answer.
        m_customlist = 0;
    }
    send(CloudListSync::cloudListInfos(userID, lmVersion, 0), kAgentCloud, kTagListInfo);
}

void CloudMusicMenguData::oneListInfo(const QString& userID, quint32 listID, quint32 fmVersion,
                                      const QString& listName)
{
    // The list name goes into the tag because onFiles stores the files under the name and recovers
    // it from there.
    send(CloudListSync::cloudListFileInfo(userID.isNull() ? QString() : userID, listID, fmVersion, 0), kAgentCloud,
         listName + kTagFiles);
}

void CloudMusicMenguData::didReceiveData(const QByteArray& data, const QString& message)
{
    // This entry sets no session, so t_answerSession stays 0 and the handlers' session checks let
    // the data through.
    QMutexLocker replies(&m_replyLock);
    handleReply(data, message);
}

void CloudMusicMenguData::handleReply(const QByteArray& data, const QString& message)
{
    if (message == kTagVersion)
        onVersion(data);
    if (message == kTagListInfo) {
        onListInfos(data);
    } else if (message.endsWith(kTagFiles)) {
        onFiles(data, message);
    } else if (isEditTag(message)) {
        // An edit's answer ends its loading notice, on the reply thread; nothing shows that
        // notice at present.
        post(QStringLiteral("REMOVE_NETLOAD_VIEW"), QStringLiteral("syning"));
        handleEditReply(data, message);
    }
}

bool CloudMusicMenguData::isEditTag(const QString& message)
{
    // Create and delete tags must match whole; the other three are prefixes followed by a list
    // name.
    return message == kTagCreate || message == kTagDelete || message.startsWith(kTagRename)
           || message.startsWith(kTagAdd) || message.startsWith(kTagRemove);
}

// The last branch takes what is left as a removal, so callers must have asked isEditTag first. For
// a tag made of kTagAdd and "Rock", onAdd receives "Rock".
void CloudMusicMenguData::handleEditReply(const QByteArray& data, const QString& message)
{
    if (message == kTagCreate)
        onCreate(data);
    else if (message == kTagDelete)
        onDelete(data);
    else if (message.startsWith(kTagRename))
        onRename(data, message.mid(kTagRename.size()));
    else if (message.startsWith(kTagAdd))
        onAdd(data, message.mid(kTagAdd.size()));
    else
        onRemove(data, message.mid(kTagRemove.size()));
}

void CloudMusicMenguData::netError(const QString& error, const QString& message)
{
    qCWarning(lcCloud) << "cloud list request" << message << "failed:" << error;
    {
        QMutexLocker lock(&m_lock);
        // The reason is stored before the main thread is asked to post it.
        m_errReason = error;
        // Only the two steps that lead to the lists end the waiting. A failed files request or
        // edit leaves the flag alone, though it too causes the failure notice.
        if (message == kTagVersion || message == kTagListInfo)
            m_syncAwaitsLists = false;
    }
    auto self = shared_from_this();
    platform::performOnMain([self] { self->pushNotifyForNetErro(); }, true);
    platform::performOnMain([self, error] { self->showTipsForCloudePoration(error); }, false);
}

bool CloudMusicMenguData::sessionLasts(quint64 session) const
{
    QMutexLocker lock(&m_lock);
    return session == m_session;
}

// Under m_lock. An answer is let in while its session lasts, but a log-out may come while it is
// read: what it brings is then not for the lists held from now on.
bool CloudMusicMenguData::answerSessionEndedLocked(const QString& what) const
{
    if (t_answerSession == 0 || t_answerSession == m_session)
        return false;
    qCInfo(lcCloud) << "cloud list answer" << what << "dropped: its session ended while it was read";
    return true;
}

void CloudMusicMenguData::sessionReply(quint64 session, const QByteArray& data, const QString& message)
{
    // The session is checked after the wait for the earlier answer, so a log-out during that wait
    // is noticed. m_replyLock is taken before m_lock here and in didReceiveData; keep that order.
    QMutexLocker replies(&m_replyLock);
    if (!sessionLasts(session)) {
        qCInfo(lcCloud) << "cloud list answer" << message << "dropped: its session ended";
        return;
    }
    t_answerSession = session;
    handleReply(data, message);
    // Reset because the thread may go on to other work, whose requests must not inherit this
    // session.
    t_answerSession = 0;
}

void CloudMusicMenguData::sessionError(quint64 session, const QString& error, const QString& message)
{
    if (!sessionLasts(session)) {
        qCInfo(lcCloud) << "cloud list request" << message << "failed after its session ended:" << error;
        return;
    }
    netError(error, message);
}

void CloudMusicMenguData::endSession()
{
    QMutexLocker lock(&m_lock);
    // The number rises under the same lock that clears the lists. With 3 becoming 4, an answer of
    // session 3 finds its number outdated in the locked checks and cannot refill them.
    ++m_session;
    m_defaultList.clear();
    m_customList.clear();
    m_listInfoDict.clear();
    m_customlist = 0;
    m_userID = QString();
    m_syncAwaitsLists = false;
}

bool CloudMusicMenguData::awaitingLists() const
{
    QMutexLocker lock(&m_lock);
    // A sync that runs while lists are already held does not count as waiting, as there is
    // something to show.
    return m_syncAwaitsLists && m_defaultList.isEmpty() && m_customList.isEmpty();
}

void CloudMusicMenguData::onVersion(const QByteArray& data)
{
    const auto info = CloudListSync::tokenLMVersionInfo(data);
    if (!info || !isGood(info->errorCode)) {
        qCWarning(lcCloud) << "cloud version reply failed, status" << (info ? info->errorCode : 0);
        failStep(info ? info->errorCode : 0);
        return;
    }
    // The next step uses the user ID and version from the answer, not the ones the sync was
    // started with.
    allListInfo(QString::number(info->userID), info->lmVersion);
}

void CloudMusicMenguData::onListInfos(const QByteArray& data)
{
    // Reading the reply also refills the edit manager's table, apart from the lists kept here.
    const auto reply = CloudListSync::tokenCloudListInfos(data);
    {
        QMutexLocker lock(&m_lock);
        // The sum of the new sync is gathered apart from m_totalFileSize, which keeps its old
        // value until onFiles has counted the lists.
        m_totalServerFileSize = 0;
    }
    if (!reply || !isGood(reply->errorCode)) {
        qCWarning(lcCloud) << "cloud list-info reply failed, status" << (reply ? reply->errorCode : 0);
        failStep(reply ? reply->errorCode : 0);
        return;
    }
    QList<CloudListInfo> wanted;
    QString user;
    {
        QMutexLocker lock(&m_lock);
        // Checked under the same lock as the writes below, so no log-out can slip in between.
        if (answerSessionEndedLocked(kTagListInfo))
            return;
        m_userID = user = QString::number(reply->userID);
        QList<CloudListInfo> own;
        for (const CloudListInfo& list : reply->listInfos) {
            if (list.listName != kDefaultListName && list.listID != 1) {
                own.append(list);
                // Only own lists are counted. A reply with the default list and two own lists
                // leaves the counter at 2 but asks for files three times.
                ++m_customlist;
                wanted.append(list);
            } else if (list.listID == 1) {
                m_defaultList = {list};
                wanted.append(list);
            }
        }
        m_customList = own;
        m_listsSinceSyncStart = true;
        m_syncAwaitsLists = false;
    }
    // The requests start once the counter is complete and m_lock is released, as send takes that
    // lock itself.
    for (const CloudListInfo& list : wanted)
        oneListInfo(user, list.listID, list.listFMVersion, list.listName);
    post(kRefreshList);
}

void CloudMusicMenguData::onFiles(const QByteArray& data, const QString& tag)
{
    // Takes the list name back out of the tag: for "RockoneListInfo" the suffix is found at 4,
    // which leaves "Rock".
    const QString name = tag.left(tag.indexOf(kTagFiles));
    auto reply = CloudListSync::tokenOneCloudListInfos(data);
    bool done = false;
    bool late = false;
    {
        QMutexLocker lock(&m_lock);
        if (answerSessionEndedLocked(tag))
            return;
        // A reply that would exceed the file limit is dropped here and then handled as a failure
        // with status 0.
        if (reply && isGood(reply->errorCode) && !filesFitLocked(name, quint32(reply->fileInfos.size())))
            reply.reset();
        if (!reply || !isGood(reply->errorCode)) {
            m_errReason = QStringLiteral("服务器错误:%1").arg(reply ? reply->errorCode : 0);
            qCWarning(lcCloud) << "cloud files reply for" << name << "failed:" << m_errReason;
        } else {
            // The default list's answer lowers the counter too. With two own lists, three good
            // answers take it from 2 to 1, 0 and -1: the second sets done, the third sets late. A
            // failed answer does not lower it.
            --m_customlist;
            // The files replace what was held under this name, so a repeated sync does not double
            // them.
            m_listInfoDict.insert(name, reply->fileInfos);
            for (const CloudListFile& file : reply->fileInfos)
                m_totalServerFileSize += file.fileSize;
            late = m_customlist < 0;
        }
        done = m_customlist == 0;
        // The count awaits the own lists only, so the files of one list (the default list's, at
        // every start) come after the sync's last notice: their sizes join the total all the same,
        // and the songs' notice brings them to the screens already built from that notice.
        if (done || late)
            m_totalFileSize = m_totalServerFileSize;
    }
    if (done)
        post(kRefreshList);
    if (late)
        post(kRefreshMusic);
}

// The lists together hold no more files than one reply may bring, however many lists there are.
bool CloudMusicMenguData::filesFitLocked(const QString& name, quint32 count) const
{
    // Files already held under this name are left out, since the reply replaces them. With 10
    // files in other lists, 8 old ones here and 5 new ones, the sum is 15, not 23.
    quint64 held = count;
    for (auto it = m_listInfoDict.cbegin(); it != m_listInfoDict.cend(); ++it)
        if (it.key() != name)
            held += quint64(it.value().size());
    if (held <= CloudRecordReader::kMaxFiles)
        return true;
    qCWarning(lcCloud) << "cloud files reply for" << name << "refused: the lists would hold" << held
                       << "files, where at most" << CloudRecordReader::kMaxFiles << "are kept";
    return false;
}

// ---- edits ----

void CloudMusicMenguData::addNetCloctionList(const QString& name)
{
    // Nothing is added to the held lists yet; onCreate does that when the service has accepted the
    // list.
    send(CollectListMgr::collectLisgMgr()->collectListAdd(name), kAgentCloud, kTagCreate);
}

void CloudMusicMenguData::delectNetCloctionList(const QString& name)
{
    send(CollectListMgr::collectLisgMgr()->collectListDelete(name), kAgentCloud, kTagDelete);
}

void CloudMusicMenguData::reNameNetCloctionList(const QString& name, const QString& newName, qint32 orderWeight)
{
    // The old name travels in the tag, because onRename needs it to find the files to move.
    send(CollectListMgr::collectLisgMgr()->collectListModify(name, newName, orderWeight), kAgentCloud,
         kTagRename + name);
}

void CloudMusicMenguData::addCloctionListItem(const QString& name, const std::shared_ptr<SongInfo>& song)
{
    {
        QMutexLocker lock(&m_lock);
        // Kept for onAdd, which hands these songs to the player if the list is the one playing.
        m_addinfoArray = {song};
    }
    const QByteArray body = CollectListMgr::collectLisgMgr()->collectListItemAdd(name, song);
    if (body.isEmpty())
        return;
    {
        QMutexLocker lock(&m_lock);
        // A sum exactly at the limit still passes. Test and increase share one lock, so two
        // additions cannot both claim the same room.
        if (m_totalFileSize + song->fileSize() > kTotalSizeLimit) {
            // Released before the notice goes out, so that code reacting to it can read this
            // object.
            lock.unlock();
            qCInfo(lcCloud) << "cloud list addition refused: the total size limit is reached";
            post(kSizeLimit);
            return;
        }
        // The size counts from the moment of sending, so the next addition is measured with this
        // one included.
        m_totalFileSize += song->fileSize();
    }
    send(body, kAgentCloud, kTagAdd + name);
}

// Returns false only when the capacity refuses the songs; an empty body, with nothing to send,
// gives true.
bool CloudMusicMenguData::addMoreCloctionListItem(const QString& name, const QList<std::shared_ptr<SongInfo>>& songs)
{
    {
        QMutexLocker lock(&m_lock);
        m_addinfoArray = songs;
    }
    const QByteArray body = CollectListMgr::collectLisgMgr()->collectListBatchItemAdd(name, songs);
    if (body.isEmpty())
        return true;
    const quint32 capacity = ServiceEnvironment::instance()->userCloudCount();
    // The value 0xFFFFFFFF switches the check off. The sum is made in 64 bits so it cannot wrap:
    // with a capacity of 100 and 95 files held, 5 more pass and 6 are refused.
    if (capacity != 0xFFFFFFFFu && quint64(capacity) < quint64(usedCount()) + quint64(songs.size())) {
        qCInfo(lcCloud) << "cloud list addition refused: capacity" << capacity << "reached";
        post(kSizeLimit);
        return false;
    }
    send(body, kAgentCloud, kTagAdd + name);
    return true;
}

bool CloudMusicMenguData::deleteCloctionListItem(const QString& name, quint32 fileID)
{
    // The result tells whether the request was queued. The files stay in the list until onRemove
    // handles the answer.
    return send(CollectListMgr::collectLisgMgr()->collectListItemDelete(name, fileID), kAgentCloud,
                kTagRemove + name);
}

bool CloudMusicMenguData::deleteMoreCloctionListItem(const QString& name, const QList<quint32>& fileIDs)
{
    return send(CollectListMgr::collectLisgMgr()->collectListBatchItemDelete(name, fileIDs), kAgentCloud,
                kTagRemove + name);
}

void CloudMusicMenguData::onCreate(const QByteArray& data)
{
    const auto reply = CollectListMgr::collectLisgMgr()->tokenCollectListResponse(data);
    if (!reply || !isGood(reply->errorCode))
        return failureTip(QStringLiteral("新建网络列表失败"), QStringLiteral("新建网络列表失败，请检查网络是否连通"));
    // The service asks for a full sync instead of a local change, so the lists are left for that
    // sync to rebuild.
    if (reply->isNeedSync)
        return resync();
    if (reply->collectLists.isEmpty())
        return;
    tip(QStringLiteral("新建网络列表成功"));
    const CloudListInfo list = reply->collectLists.first();
    {
        QMutexLocker lock(&m_lock);
        if (answerSessionEndedLocked(kTagCreate))
            return;
        m_customList.append(list);
        // The new list gets an empty entry, so lookups by its name find a list without files.
        m_listInfoDict.insert(list.listName, {});
    }
    // The notice carries the list name as both key and value.
    if (!list.listName.isNull())
        post(kListCreated, QVariant(), {{list.listName, list.listName}});
    post(kRefreshList);
}

void CloudMusicMenguData::onDelete(const QByteArray& data)
{
    const auto reply = CollectListMgr::collectLisgMgr()->tokenCollectListResponse(data);
    if (!reply || !isGood(reply->errorCode))
        return failureTip(QStringLiteral("删除收藏列表失败"), QStringLiteral("删除收藏列表失败，请检查网络是否连通"));
    if (reply->isNeedSync)
        return resync();
    if (reply->collectLists.isEmpty())
        return;
    const CloudListInfo list = reply->collectLists.first();
    // Stays false when no held list has this name; the tip and the notice are then skipped.
    bool removed = false;
    {
        QMutexLocker lock(&m_lock);
        for (int i = 0; i < m_customList.size(); ++i) {
            if (m_customList[i].listName == list.listName) {
                m_customList.removeAt(i);
                removed = true;
                break;
            }
        }
        // The list's files no longer count toward the total that addCloctionListItem checks
        // against its limit.
        if (!list.listName.isNull())
            for (const CloudListFile& file : m_listInfoDict.value(list.listName))
                subtractSize(m_totalFileSize, file.fileSize);
    }
    if (!removed)
        return;
    tip(QStringLiteral("成功删除收藏列表"));
    post(kRefreshList);
}

void CloudMusicMenguData::onRename(const QByteArray& data, const QString& oldName)
{
    const auto reply = CollectListMgr::collectLisgMgr()->tokenCollectListResponse(data);
    if (!reply || !isGood(reply->errorCode))
        return failureTip(QStringLiteral("重命名收藏列表失败"), QStringLiteral("重命名收藏列表失败"));
    if (reply->isNeedSync)
        return resync();
    // Without the old name there is no telling which files to move.
    if (reply->collectLists.isEmpty() || oldName.isEmpty())
        return;
    const CloudListInfo list = reply->collectLists.first();
    {
        // Files are kept by list name and records by id, so the files move to a new key while the
        // record is found by its id and changed in place.
        QMutexLocker lock(&m_lock);
        if (!list.listName.isNull() && m_listInfoDict.contains(oldName))
            m_listInfoDict.insert(list.listName, m_listInfoDict.take(oldName));
        // The held record of the list takes the new name, as the edit manager's table did.
        for (CloudListInfo& held : m_customList)
            if (held.listID == list.listID)
                held.listName = list.listName;
    }
    tip(QStringLiteral("重命名收藏列表成功"));
    post(kRefreshList);
}

void CloudMusicMenguData::onAdd(const QByteArray& data, const QString& name)
{
    const auto reply = CollectListMgr::collectLisgMgr()->tokenCollectListItemModifyResponse(data);
    if (!reply || !isGood(reply->errorCode)) {
        failureTip(QStringLiteral("收藏失败"), QStringLiteral("添加收藏歌曲失败，请检查网络是否连通"));
        // A failure while the network is down is not reported to the monitor, only shown as a tip.
        if (ServiceEnvironment::instance()->isNetConnected())
            monitor(0);
        return;
    }
    if (reply->isNeedSync) {
        resync();
    } else if (!name.isEmpty()) {
        QList<std::shared_ptr<SongInfo>> added;
        std::function<void(const QList<std::shared_ptr<SongInfo>>&)> addToPlaying;
        if (!reply->collectListItems.isEmpty()) {
            QMutexLocker lock(&m_lock);
            if (answerSessionEndedLocked(kTagAdd + name))
                return;
            // New files go in front of the held ones: adding C to A, B gives C, A, B.
            m_listInfoDict.insert(name, reply->collectListItems + m_listInfoDict.value(name));
            // Songs and hook are copied under the lock, so the player is called below without it.
            added = m_addinfoArray;
            addToPlaying = m_hooks.addToCloudSongList;
        }
        // The player names a cloud list with a prefix, so the prefix is put before the list name
        // for the comparison. Songs added to a list that is not playing leave the player alone.
        const QString playing = PlayListConProtocol::playListConProtocol()->nowplaylistname();
        if (!added.isEmpty() && playing == QLatin1String(PlayListConProtocol::kCloudListPrefix) + name && addToPlaying)
            addToPlaying(added);
        tip(QStringLiteral("歌曲收藏成功"));
        post(kRefreshMusic);
        post(kRefreshList);
    }
    // An answer that only asks for a sync counts as a success too, because its status was good.
    monitor(1);
}

void CloudMusicMenguData::onRemove(const QByteArray& data, const QString& name)
{
    const auto reply = CollectListMgr::collectLisgMgr()->tokenCollectListItemDeleteResponse(data);
    if (!reply || !isGood(reply->errorCode))
        return failureTip(QStringLiteral("移出歌曲失败"), QStringLiteral("移除收藏歌曲失败，请检查网络是否连通"));
    if (reply->isNeedSync) {
        resync();
    } else if (!reply->collectListItems.isEmpty() && !name.isEmpty()) {
        // Hashes are gathered under the lock and passed to the player after it, so the hook may
        // call back into this object.
        QStringList removedHashes;
        std::function<void(const QString&)> dropFromPlaying;
        {
            QMutexLocker lock(&m_lock);
            dropFromPlaying = m_hooks.removeFromCloudSongList;
            QList<CloudListFile> kept;
            quint64 removedSize = 0;
            // Splits the list by the ids the service confirmed: with files 11, 12, 13 and a reply
            // naming 12, the files 11 and 13 are kept.
            for (const CloudListFile& file : m_listInfoDict.value(name)) {
                bool matched = false;
                for (const quint32 id : reply->collectListItems) {
                    if (file.fileID == id) {
                        removedSize += file.fileSize;
                        removedHashes.append(MXCommonTools::md5ToString(file.fileHash));
                        matched = true;
                    }
                }
                if (!matched)
                    kept.append(file);
            }
            subtractSize(m_totalFileSize, removedSize);
            // The condition avoids creating an empty entry for a list that is not held.
            if (m_listInfoDict.contains(name) || !kept.isEmpty())
                m_listInfoDict.insert(name, kept);
        }
        if (dropFromPlaying)
            for (const QString& hash : removedHashes)
                dropFromPlaying(hash);
        tip(QStringLiteral("移出歌曲成功"));
        post(kRefreshMusic);
        post(kRefreshList);
        post(kRefreshMusicRemove);
    }
    // Reached after a sync request as well as after a removal; the failure path has already
    // returned with its own tip.
    std::function<void()> removeTip;
    {
        QMutexLocker lock(&m_lock);
        removeTip = m_hooks.removeTip;
    }
    if (removeTip)
        removeTip();
}

// ---- reads ----

QList<CloudListInfo> CloudMusicMenguData::DefaultList() const
{
    // The getters return copies made under the lock, so a caller's list does not change when a
    // later answer arrives.
    QMutexLocker lock(&m_lock);
    return m_defaultList;
}

QList<CloudListInfo> CloudMusicMenguData::CustomList() const
{
    QMutexLocker lock(&m_lock);
    return m_customList;
}

QMap<QString, QList<CloudListFile>> CloudMusicMenguData::ListInfoDict() const
{
    QMutexLocker lock(&m_lock);
    return m_listInfoDict;
}

QString CloudMusicMenguData::userID() const
{
    QMutexLocker lock(&m_lock);
    return m_userID;
}

QString CloudMusicMenguData::errReason() const
{
    QMutexLocker lock(&m_lock);
    return m_errReason;
}

QList<std::shared_ptr<SongInfo>> CloudMusicMenguData::addinfoArray() const
{
    QMutexLocker lock(&m_lock);
    return m_addinfoArray;
}

QString CloudMusicMenguData::ListID() const
{
    QMutexLocker lock(&m_lock);
    // Returns what setListID was last given; endSession does not reset it.
    return m_listID;
}

void CloudMusicMenguData::setListID(const QString& name)
{
    QMutexLocker lock(&m_lock);
    m_listID = name;
}

int CloudMusicMenguData::customlist() const
{
    QMutexLocker lock(&m_lock);
    // Can be negative: the default list's files arriving after those of all own lists bring it to
    // -1.
    return m_customlist;
}

quint64 CloudMusicMenguData::totalFileSize() const
{
    QMutexLocker lock(&m_lock);
    // This is a running total that additions raise before their answer arrives, so it can differ
    // from usedSize, which sums the files held.
    return m_totalFileSize;
}

quint32 CloudMusicMenguData::usedCount() const
{
    QMutexLocker lock(&m_lock);
    // Counts the files of the default list as well, since m_listInfoDict holds them all by list
    // name.
    quint32 count = 0;
    for (const auto& files : m_listInfoDict)
        count += quint32(files.size());
    return count;
}

quint64 CloudMusicMenguData::usedSize() const
{
    QMutexLocker lock(&m_lock);
    quint64 size = 0;
    for (const auto& files : m_listInfoDict)
        for (const CloudListFile& file : files)
            size += file.fileSize;
    return size;
}

std::optional<CloudListFile> CloudMusicMenguData::fileinfo(const QString& listName, int index) const
{
    QMutexLocker lock(&m_lock);
    const auto files = m_listInfoDict.constFind(listName);
    // An unknown list, a negative index and one past the end all give no value, so callers need
    // not check the range first.
    if (files == m_listInfoDict.constEnd() || index < 0 || index >= files->size())
        return std::nullopt;
    return files->at(index);
}

void CloudMusicMenguData::removeCloudInfo()
{
    // Unlike endSession this keeps the session number and the user ID, so answers under way are
    // still taken and may fill the lists again.
    QMutexLocker lock(&m_lock);
    m_defaultList.clear();
    m_customList.clear();
    m_listInfoDict.clear();
    m_customlist = 0;
}

void CloudMusicMenguData::emptyLists()
{
    // Only the list records are emptied here; the files in m_listInfoDict stay.
    QMutexLocker lock(&m_lock);
    // The caller started the sync before emptying: a list-info reply of that sync may have come
    // first (a near service, a slow caller), and emptying after it would drop the fresh lists
    // for good.
    if (m_listsSinceSyncStart) {
        qCInfo(lcCloud) << "cloud lists kept: the sync's list infos came before the emptying";
        return;
    }
    m_defaultList.clear();
    m_customList.clear();
}
