/*
 * Sends songs to local lists, cloud lists and the download manager, with the target named by tag
 * or by its place in the recent memory. Single adds run on the caller's thread, while batch adds
 * go through OperationQueue::dispatchGlobal to the matching "do" method. Notices of a created list
 * are matched by name with the songs parked for it, which then take the same add paths. m_lock
 * guards the instance's fields and is not recursive, so a method holding it must not call another
 * that takes it. The hooks and the login source are process-wide and outside that lock.
 */
#include "cloud/AddAlertRecentData.h"

#include "cloud/CloudLog.h"
#include "cloud/CloudMusicMenguData.h"
#include "cloud/CloudSongMaker.h"
#include "foundation/alertinfo.h"
#include "foundation/fileengine.h"
#include "library/LocalListAdd.h"
#include "library/MyMusicData.h"
#include "library/SongInfo.h"
#include "statistic/UserActionMgr.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedInstance.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"

#include <QFileInfo>

namespace {

using WorkerInstance = platform::SharedInstance<AddAlertRecentData, AddAlertRecentData>;

// Why a song cannot go to a cloud list; empty when it can.
QString refusal(const SongInfo* song)
{
    // The null test has to come first, since the later checks dereference the song. The batch path
    // uses the same function as a filter and drops the text.
    if (!song || song->strFileHash().isEmpty())
        return QStringLiteral("暂时只支持mp3歌曲与非iPod歌曲的添加...");
    if (song->songURL().startsWith(QLatin1String("ipod-library:")))
        return QStringLiteral("暂时只支持mp3与非iPod歌曲的添加...");
    if (song->songURL().contains(QLatin1String("Documents/ShareSongs")))
        return QStringLiteral("暂时不支持传输歌曲的添加...");
    return {};
}

AddAlertRecentData::DownloadHooks& downloadHooks()
{
    // Built on first use, so hooks can be installed at any point of start-up, static
    // initialisation included.
    static AddAlertRecentData::DownloadHooks hooks;
    return hooks;
}

std::function<bool()>& loginSource()
{
    static std::function<bool()> source;
    return source;
}

// The answer is not remembered: the source is asked at each call. Testing it first matters,
// because calling an empty std::function throws.
bool isLoggedIn() { return loginSource() && loginSource()(); }

bool hookAnswer(const std::function<bool(const QString&)>& hook, const QString& hash)
{
    return hook ? hook(hash) : false;
}

// A song whose file is on the device, or (songs of cloud lists have no URL) one the download
// manager reports downloaded.
bool onDevice(const SongInfo& song)
{
    // A URL decides alone: when its file is gone the answer is false, and the download manager is
    // not asked.
    if (!song.songURL().isEmpty())
        return fileengine::isFileExistByFullPath(song.songURL());
    const auto& hooks = downloadHooks();
    return hooks.isDownloaded && hooks.isDownloaded(song.strFileHash(), song.fileName());
}

bool queuedOrDownloaded(const SongInfo& song)
{
    const auto& hooks = downloadHooks();
    return hookAnswer(hooks.isQueued, song.strFileHash())
        || (hooks.isDownloaded && hooks.isDownloaded(song.strFileHash(), song.fileName()));
}

bool isMp3(const SongInfo& song)
{
    // Judged by the suffix only, case ignored: "a.MP3" passes, while an empty URL has no suffix
    // and fails.
    return QFileInfo(song.songURL()).suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0;
}

} // namespace

void AddAlertRecentData::setDownloadHooks(DownloadHooks hooks) { downloadHooks() = std::move(hooks); }

void AddAlertRecentData::setLoginStateSource(std::function<bool()> source) { loginSource() = std::move(source); }

// Both prefixes are two characters long, and the adds to a recent target cut them off with mid(2):
// "网络Rock" gives "Rock". A prefix of another length would need those cuts changed too.
const QString AddAlertRecentData::kLocalPrefix = QStringLiteral("本地");
const QString AddAlertRecentData::kNetPrefix = QStringLiteral("网络");

AddAlertRecentData::AddAlertRecentData()
{
    // The callbacks capture a bare this, so the registrations must not outlive the object; the
    // destructor removes them by the same observer pointer.
    auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("RECENTADD_NETLOAD"), this, [this](const QString&, const QVariantMap& info) {
        checkRecentData(info);
    });
    center->addObserver(QStringLiteral("DOWNLOAD_INFO"), this, [this](const QString&, const QVariantMap& info) {
        downInfoNotify(info);
    });
    center->addObserver(QStringLiteral("ADDVIEW_CREATLOCALLIST_NETLOAD"), this,
                        [this](const QString&, const QVariantMap& info) { addLocalList(info); });
    center->addObserver(QStringLiteral("ADDVIEW_CREATCOLLECTIONLIST_NETLOAD"), this,
                        [this](const QString&, const QVariantMap& info) { addCollectionList(info); });
}

AddAlertRecentData::~AddAlertRecentData() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<AddAlertRecentData> AddAlertRecentData::getAddAlertRecentData() { return WorkerInstance::get(); }

void AddAlertRecentData::resetInstance() { WorkerInstance::set(nullptr); }

void AddAlertRecentData::setRecentDate(const QString& name)
{
    QMutexLocker lock(&m_lock);
    // A name already held leaves the memory as it is: it does not move to the end and pushes
    // nothing out.
    for (const auto& entry : m_recentDateArray)
        if (entry.first == name)
            return;
    // Room is made before the append, which keeps the memory at four entries or fewer: with A, B,
    // C, D held, a new cloud target E leaves B, C, D, E.
    if (m_recentDateArray.size() >= kMemorySize)
        m_recentDateArray.removeFirst();
    if (name.startsWith(kNetPrefix))
        m_recentDateArray.append({name, name});
}

QList<QPair<QString, QString>> AddAlertRecentData::getRecentData() const
{
    // The copy is made under the lock, and the caller then walks its own list. QList shares its
    // data until one side changes it, so this is cheap.
    QMutexLocker lock(&m_lock);
    return m_recentDateArray;
}

std::optional<QList<QPair<QString, QString>>> AddAlertRecentData::entriesWith(const QString& prefix) const
{
    QMutexLocker lock(&m_lock);
    QList<QPair<QString, QString>> found;
    for (const auto& entry : m_recentDateArray)
        if (entry.first.startsWith(prefix))
            found.append(entry);
    // An empty result becomes nullopt, so the two "isHave" methods need only has_value.
    return found.isEmpty() ? std::nullopt : std::optional(found);
}

std::optional<QList<QPair<QString, QString>>> AddAlertRecentData::getLocalRecentData() const
{
    return entriesWith(kLocalPrefix);
}

std::optional<QList<QPair<QString, QString>>> AddAlertRecentData::getNetRecentData() const
{
    return entriesWith(kNetPrefix);
}

bool AddAlertRecentData::isHaveLoacalRecentData() const { return entriesWith(kLocalPrefix).has_value(); }

bool AddAlertRecentData::isHaveNetRecentData() const { return entriesWith(kNetPrefix).has_value(); }

void AddAlertRecentData::checkRecentData(const QVariantMap& info)
{
    const QString oldName = info.value(QStringLiteral("OLD_VALUE")).toString();
    const QString newName = info.value(QStringLiteral("NEW_VALUE")).toString();
    const bool forget = info.value(QStringLiteral("DELECT_ORNOT_VALUE")).toString() == QLatin1String("%0.01@");
    QMutexLocker lock(&m_lock);
    for (int i = 0; i < m_recentDateArray.size(); ++i) {
        // The old name comes without a prefix and is tried with both: "Rock" finds the key
        // "本地Rock" or "网络Rock".
        if (m_recentDateArray[i].first == kLocalPrefix + oldName || m_recentDateArray[i].first == kNetPrefix + oldName) {
            if (forget)
                m_recentDateArray.removeAt(i);
            else
                m_recentDateArray[i].second = newName;
            // Only the first match is handled, and leaving here also means the loop does not go on
            // with indexes that removeAt has shifted.
            return;
        }
    }
}

void AddAlertRecentData::setCollectionAddData(const QString& name, const QList<std::shared_ptr<SongInfo>>& songs)
{
    QMutexLocker lock(&m_lock);
    m_collectionAdd = {name, songs};
}

QPair<QString, QList<std::shared_ptr<SongInfo>>> AddAlertRecentData::getCollectionAddData() const
{
    QMutexLocker lock(&m_lock);
    return m_collectionAdd;
}

QString AddAlertRecentData::cloudListName(int tag)
{
    const auto controller = CloudMusicMenguData::CloudMusicMenu();
    if (tag == 1) {
        // Tag 1 gets a name even while no default list is held, from the constant.
        const auto defaults = controller->DefaultList();
        return defaults.isEmpty() ? CloudMusicMenguData::kDefaultListName : defaults.first().listName;
    }
    const auto own = controller->getCustomList();
    // With two own lists, tag 3 gives own[1], and tag 4 fails the test 2 < 2 and gives a null
    // text. Testing tag >= 2 first keeps the index from going negative.
    return tag >= 2 && tag - 2 < own.size() ? own[tag - 2].listName : QString();
}

void AddAlertRecentData::addOneMusicToCollection(const std::shared_ptr<SongInfo>& song, int tag)
{
    // Being offline ends the add before the song is looked at, so a refused song leaves no message
    // then.
    if (ServiceEnvironment::instance()->isOffline()) {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("is_connect_net"));
        return;
    }
    const QString why = refusal(song.get());
    if (!why.isEmpty())
        return showAlerView(why);
    CloudMusicMenguData::CloudMusicMenu()->addCloctionListItem(cloudListName(tag), song);
}

void AddAlertRecentData::addMoreMusicsToCollectionList(const QList<std::shared_ptr<SongInfo>>& songs, int tag)
{
    if (ServiceEnvironment::instance()->isOffline()) {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("is_connect_net"));
        return;
    }
    if (!songs.isEmpty()) {
        // The job holds its own reference to the worker and its own copy of the list, so neither
        // resetInstance nor a change to the caller's list disturbs it while it waits.
        auto self = getAddAlertRecentData();
        OperationQueue::dispatchGlobal([self, songs, tag] { self->doMoreMusicsToCollectionList(songs, tag); });
    }
    // Counted as a multiple add whether or not there were songs to send.
    recordAddTo(true);
}

// Filters the songs with refusal and sends the rest in one call. Songs left out are not reported
// one by one: of five songs with one lacking a hash, four are sent and the text says 4. That text
// is kept only when the cloud call returns true.
void AddAlertRecentData::doMoreMusicsToCollectionList(const QList<std::shared_ptr<SongInfo>>& songs, int tag)
{
    QList<std::shared_ptr<SongInfo>> accepted;
    for (const auto& song : songs)
        if (refusal(song.get()).isEmpty())
            accepted.append(song);
    if (accepted.isEmpty())
        return showAlerView(QStringLiteral("不支持所选歌曲"));
    if (CloudMusicMenguData::CloudMusicMenu()->addMoreCloctionListItem(cloudListName(tag), accepted))
        showAlerView(QStringLiteral("添加%1首到网络收藏").arg(accepted.size()));
}

void AddAlertRecentData::setAddObject(const std::shared_ptr<SongInfo>& song)
{
    if (!song)
        return;
    QMutexLocker lock(&m_lock);
    // Removing the earlier holder of the file name before the append moves a song added again to
    // the end. The held songs need no null test, because null is turned away above.
    m_allAddArray.removeIf([&](const std::shared_ptr<SongInfo>& held) { return held->fileName() == song->fileName(); });
    m_allAddArray.append(song);
}

QList<std::shared_ptr<SongInfo>> AddAlertRecentData::getAllAddArray() const
{
    QMutexLocker lock(&m_lock);
    return m_allAddArray;
}

bool AddAlertRecentData::isAddCachItem() const
{
    QMutexLocker lock(&m_lock);
    return m_isAddCachItem;
}

void AddAlertRecentData::setAddCachItem(bool set)
{
    QMutexLocker lock(&m_lock);
    m_isAddCachItem = set;
}

void AddAlertRecentData::downInfoNotify(const QVariantMap& info)
{
    // A notice without the key reads as 0 and is ignored like other reasons.
    if (info.value(QStringLiteral("DOWNLOAD_NOTIFY_REASON")).toInt() != 20)
        return;
    // Clearing the flag is what lets doManyCach accept the next batch.
    setAddCachItem(false);
    removeNetShow();
}

void AddAlertRecentData::showLoding()
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ADD_NETLOAD_VIEW"),
                                                        {{QStringLiteral("object"), QStringLiteral("manyCaching")}});
}

void AddAlertRecentData::removeNetShow()
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("REMOVE_NETLOAD_VIEW"),
                                                        {{QStringLiteral("object"), QStringLiteral("manyCaching")}});
}

QList<std::shared_ptr<SongInfo>> AddAlertRecentData::getAllCachArray() const
{
    QMutexLocker lock(&m_lock);
    return m_allCachArray;
}

void AddAlertRecentData::setAllCachArray(const QList<std::shared_ptr<SongInfo>>& songs)
{
    QMutexLocker lock(&m_lock);
    m_allCachArray = songs;
}

QList<std::shared_ptr<SongInfo>> AddAlertRecentData::getAlbumArray() const
{
    QMutexLocker lock(&m_lock);
    return m_albumArray;
}

void AddAlertRecentData::setAlbumArray(const QList<std::shared_ptr<SongInfo>>& songs)
{
    QMutexLocker lock(&m_lock);
    m_albumArray = songs;
}

QString AddAlertRecentData::lastMessage() const
{
    QMutexLocker lock(&m_lock);
    return m_message;
}

// Keeps the text for lastMessage and logs it; unlike showAlertView it posts no notice. An empty
// text becomes the success message. Call it with m_lock released, since it takes the lock itself.
void AddAlertRecentData::showAlerView(const QString& text)
{
    QMutexLocker lock(&m_lock);
    m_message = text.isEmpty() ? QStringLiteral("歌曲收藏成功") : text;
    qCInfo(lcCloud) << "add worker:" << m_message;
}

void AddAlertRecentData::showAlertView(bool allAdded)
{
    // The tip request record, as every sender of "ALERT_INFO" posts it.
    alertinfo tip;
    tip.setMessage(allAdded ? QStringLiteral("全部歌曲已添加下载！") : QStringLiteral("已下载全部歌曲！"));
    tip.setSec(2);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ALERT_INFO"),
                                                        {{QStringLiteral("object"), QVariant::fromValue(tip)}});
}

void AddAlertRecentData::recordAddTo(bool multiple)
{
    // Without a statistics instance nothing is counted, and the add itself is not affected.
    const auto log = UserActionMgr::shareInstance();
    if (!log)
        return;
    if (multiple)
        log->setM_addToType(1);
    log->addAddToAction();
}

QString AddAlertRecentData::localListName(int tag)
{
    const QStringList names = MyMusicData::GetMubixMusicList().value_or(QStringList());
    // Tags count from 1: with two lists, 1 and 2 name them, while 0 and 3 give a null text.
    return tag >= 1 && tag <= names.size() ? names[tag - 1] : QString();
}

void AddAlertRecentData::addMusicsToLocalList(const QList<std::shared_ptr<SongInfo>>& songs, int index, int tag)
{
    const QString list = localListName(tag);
    // A null name marks an unknown tag, so the test is isNull. The bounds are checked before
    // songs[index] is read.
    if (index < 0 || index >= songs.size() || !songs[index] || list.isNull())
        return;
    const LocalListAdd::Outcome outcome = LocalListAdd::add(*songs[index], list);
    // Only a song that joined the list is counted as an add, but the success text follows every
    // outcome that did not fail.
    if (outcome.addedToList)
        recordAddTo(false);
    showAlerView(outcome.failed ? LocalListAdd::kNotKept : QStringLiteral("歌曲收藏成功"));
}

void AddAlertRecentData::addMoreMusicsToLocalList(const QList<std::shared_ptr<SongInfo>>& songs, int tag)
{
    auto self = getAddAlertRecentData();
    OperationQueue::dispatchGlobal([self, songs, tag] { self->doAddMoreMusicsToLocalList(songs, tag); });
}

// The returned count is for direct callers; the queued call drops it.
int AddAlertRecentData::doAddMoreMusicsToLocalList(const QList<std::shared_ptr<SongInfo>>& songs, int tag)
{
    const QString list = localListName(tag);
    int count = 0;
    if (!list.isNull()) {
        int failed = 0;
        // Songs A, B, C are handed to addAll as C, B, A.
        const QList<std::shared_ptr<SongInfo>> lastFirst(songs.crbegin(), songs.crend());
        for (const LocalListAdd::Outcome& outcome : LocalListAdd::addAll(lastFirst, list)) {
            count += outcome.counts();
            failed += outcome.failed;
        }
        if (failed)
            showAlerView(LocalListAdd::withFailures(count, failed));
        else
            showAlerView(count ? QStringLiteral("添加%1首歌曲").arg(count) : QStringLiteral("歌曲收藏成功..."));
    }
    // Posted for an unknown tag too, so a listener hears of the end even when nothing was added.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("add_collection_finished"));
    return count;
}

void AddAlertRecentData::setLocalAddData(const QString& name, const QList<std::shared_ptr<SongInfo>>& songs)
{
    QMutexLocker lock(&m_lock);
    m_localAdd = {name, songs};
}

QPair<QString, QList<std::shared_ptr<SongInfo>>> AddAlertRecentData::getLocalAddData() const
{
    QMutexLocker lock(&m_lock);
    return m_localAdd;
}

void AddAlertRecentData::addLocalList(const QVariantMap& info)
{
    // Works on a copy taken under the lock, because setRecentDate and the add methods called below
    // take the lock themselves.
    const auto pending = getLocalAddData();
    // firstKey must not be called on an empty map, hence the test of info.
    if (pending.first.isNull() || info.isEmpty())
        return;
    const QString name = info.firstKey();
    if (!name.isEmpty())
        setRecentDate(kLocalPrefix + name);
    if (name != pending.first || pending.second.isEmpty())
        return;
    // indexOf counts from 0 and tags from 1, so the first list becomes tag 1. A list that is not
    // found gives -1 and thus tag 0, for which localListName returns a null text and nothing is
    // added.
    const int tag = int(MyMusicData::GetMubixMusicList().value_or(QStringList()).indexOf(name)) + 1;
    if (pending.second.size() == 1)
        addMusicsToLocalList(pending.second, 0, tag);
    else
        addMoreMusicsToLocalList(pending.second, tag);
}

void AddAlertRecentData::addCollectionList(const QVariantMap& info)
{
    // Without a login the notice has no effect: no target is remembered and no action is counted.
    if (!isLoggedIn())
        return;
    const auto pending = getCollectionAddData();
    if (!pending.first.isNull() && !info.isEmpty()) {
        const QString name = info.firstKey();
        if (!name.isEmpty())
            setRecentDate(kNetPrefix + name);
        if (name.trimmed() == pending.first.trimmed() && !pending.second.isEmpty()) {
            const auto own = CloudMusicMenguData::CloudMusicMenu()->getCustomList();
            int tag = 0;
            // Own lists start at tag 2, as tag 1 is the default list: own[0] becomes 2, which
            // cloudListName turns back into own[0]. A tag other than 0 ends the loop at the first
            // match.
            for (int i = 0; i < own.size() && !tag; ++i)
                if (own[i].listName.trimmed() == name)
                    tag = i + 2;
            if (pending.second.size() == 1)
                addOneMusicToCollection(pending.second.first(), tag);
            else
                addMoreMusicsToCollectionList(pending.second, tag);
        }
    }
    // Reached for each notice that arrives while logged in, whether or not songs were waiting.
    recordAddTo(false);
}

std::optional<QString> AddAlertRecentData::recentTarget(int memoryIndex) const
{
    QMutexLocker lock(&m_lock);
    if (memoryIndex < 0 || memoryIndex >= m_recentDateArray.size())
        return std::nullopt;
    // The key is copied out under the lock, so the caller's target stays valid when the memory
    // shifts later.
    return m_recentDateArray[memoryIndex].first;
}

void AddAlertRecentData::addOneMusicToRecent(const QList<std::shared_ptr<SongInfo>>& songs, int index, int memoryIndex)
{
    const auto target = recentTarget(memoryIndex);
    if (!target || index < 0 || index >= songs.size() || !songs[index])
        return;
    const SongInfo& song = *songs[index];
    const QString list = target->mid(2);
    // A local list takes what LocalListAdd accepts; the mp3 test applies to cloud targets only.
    if (target->startsWith(kLocalPrefix)) {
        const auto outcome = LocalListAdd::add(song, list);
        if (outcome.alreadyInList || outcome.rowExisted)
            showAlerView(QStringLiteral("此歌曲已添加..."));
    } else if (isMp3(song)) {
        CloudMusicMenguData::CloudMusicMenu()->addCloctionListItem(list, songs[index]);
    } else {
        showAlerView(QStringLiteral("暂时只支持mp3歌曲的添加..."));
    }
}

void AddAlertRecentData::addMoreMusicsToRecent(const QList<std::shared_ptr<SongInfo>>& songs, int memoryIndex)
{
    auto self = getAddAlertRecentData();
    OperationQueue::dispatchGlobal([self, songs, memoryIndex] { self->doAddMoreMusicsToRecent(songs, memoryIndex); });
}

// Leaves its result in rencentAddNumStr, not in lastMessage. A local target counts the songs that
// newly joined the list, a cloud target the mp3s handed over: two mp3s and a flac give 2.
void AddAlertRecentData::doAddMoreMusicsToRecent(const QList<std::shared_ptr<SongInfo>>& songs, int memoryIndex)
{
    // An index outside the memory does nothing, as the one-song form.
    const auto target = recentTarget(memoryIndex);
    if (!target)
        return;
    const QString list = target->mid(2);
    QString result;
    if (target->startsWith(kLocalPrefix)) {
        int count = 0;
        for (const LocalListAdd::Outcome& outcome : LocalListAdd::addAll(songs, list))
            if (outcome.addedToList)
                ++count;
        result = QStringLiteral("收藏了%1首歌曲").arg(count);
    } else {
        QList<std::shared_ptr<SongInfo>> mp3s;
        for (const auto& song : songs)
            if (song && isMp3(*song))
                mp3s.append(song);
        if (!mp3s.isEmpty())
            CloudMusicMenguData::CloudMusicMenu()->addMoreCloctionListItem(list, mp3s);
        result = QStringLiteral("添加%1首到网络收藏").arg(mp3s.size());
    }
    // Locked only to store the text, so the adds above do not hold up other users of the worker.
    QMutexLocker lock(&m_lock);
    m_rencentAddNumStr = result;
}

QString AddAlertRecentData::rencentAddNumStr() const
{
    QMutexLocker lock(&m_lock);
    return m_rencentAddNumStr;
}

void AddAlertRecentData::addMusicsToCashList(const QList<std::shared_ptr<SongInfo>>& songs)
{
    if (songs.isEmpty() || !songs.first())
        return;
    const auto& song = songs.first();
    const bool cloudFile = song->songURL().isEmpty();
    // Three cases need no download: the song is on the device, it is a cloud song already queued
    // or downloaded, or its URL marks a device or shared file even though no file is found there.
    if (onDevice(*song) || (cloudFile && queuedOrDownloaded(*song)) || (!cloudFile && song->isDeviceOrSharedFile()))
        return showAlerView(QStringLiteral("歌曲已下载"));
    const auto& hooks = downloadHooks();
    if (!hooks.addPrepareDownTask) {
        qCWarning(lcCloud) << "no download manager to prepare" << song->fileName();
        return;
    }
    // The waiting mark is raised before the task is handed over. This hook is optional, whereas
    // the add hook is required.
    if (hooks.setWaitingCache)
        hooks.setWaitingCache(true);
    hooks.addPrepareDownTask(song);
}

void AddAlertRecentData::addMoreMusicsToCashList(const QList<std::shared_ptr<SongInfo>>& songs)
{
    // Only an early way out: two callers can both pass it, and doManyCach then decides under the
    // lock. A call dropped here is not counted.
    if (isAddCachItem())
        return;
    auto self = getAddAlertRecentData();
    OperationQueue::dispatchGlobal([self, songs] { self->doManyCach(songs); });
    recordAddTo(true);
}

void AddAlertRecentData::doManyCach(const QList<std::shared_ptr<SongInfo>>& songs)
{
    const auto& hooks = downloadHooks();
    if (hooks.setWaitingCache)
        hooks.setWaitingCache(true);
    {
        // Only one batch at a time: the flag is tested and set together.
        QMutexLocker lock(&m_lock);
        if (m_isAddCachItem)
            return;
        // After a successful hand-over the flag stays set until downInfoNotify sees reason 20. The
        // block ends here so that m_lock is free when setAddCachItem and showAlerView take it
        // below; holding it would block this thread on itself.
        m_isAddCachItem = true;
    }
    QList<std::shared_ptr<SongInfo>> taken;
    for (const auto& song : songs) {
        if (!song || onDevice(*song))
            continue;
        if (!song->songURL().isEmpty() && (queuedOrDownloaded(*song) || song->isDeviceOrSharedFile()))
            continue;
        // The manager gets new records with just the title, hashes and sizes, so what it sets on
        // them does not reach the caller's songs.
        auto copy = std::make_shared<SongInfo>();
        copy->setFileName(CloudSongMaker::titleOf(song->fileName()));
        copy->setStrFileHash(song->strFileHash());
        copy->setFileSize(song->fileSize());
        copy->setMp3FileSize(song->mp3FileSize());
        copy->setM4aFileSize(song->m4aFileSize());
        copy->setSuperMp3Hash(song->superMp3Hash());
        copy->setSuperMp3Size(song->superMp3Size());
        taken.append(copy);
    }
    // Nothing is handed over on this path, so no end of a batch can be expected to clear the flag.
    // It is cleared here, as later batches would otherwise be dropped.
    if (taken.isEmpty() || !hooks.addBetchPrepareDownTask) {
        if (!taken.isEmpty())
            qCWarning(lcCloud) << "no download manager to prepare" << taken.size() << "songs";
        setAddCachItem(false);
        if (taken.isEmpty())
            showAlerView(QStringLiteral("选择歌曲已下载"));
        return;
    }
    hooks.addBetchPrepareDownTask(taken);
}
