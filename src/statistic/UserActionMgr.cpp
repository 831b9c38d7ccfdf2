/*
 * Decides at construction whether this client takes part in the action log and, if it does, turns
 * reported actions into stored lines. The constructor reads the sample percentage, tests the
 * device id against it and prepares the record store and the page table. An action reported later
 * has to pass the resulting flag, fills a record, is rendered by coding() and ends as text in
 * ActionRecordData. Search context and page names are shared between threads under m_textLock,
 * while the plain integer settings are atomics.
 */
#include "statistic/UserActionMgr.h"

#include "foundation/OAURLEncodingAdditions.h"
#include "statistic/ActionSongInfo.h"
#include "platform/AppThreads.h"
#include "platform/Singleton.h"
#include "settings/CdnProtocol.h"
#include "statistic/ActionRecordData.h"
#include "statistic/AddToAction.h"
#include "statistic/DeleteOneCacheAction.h"
#include "statistic/DownloadAction.h"
#include "statistic/KeySearchAction.h"
#include "statistic/LetterIndexAction.h"
#include "statistic/ListOperationCollectionAction.h"
#include "statistic/MVCacheAction.h"
#include "statistic/MVPlayAction.h"
#include "statistic/MoreAddToAction.h"
#include "statistic/MorePlayLaterAction.h"
#include "statistic/MoreSelectAction.h"
#include "statistic/MoreSongDeleteAction.h"
#include "statistic/MubixClickAction.h"
#include "statistic/MubixCollectAction.h"
#include "statistic/MubixLoginAction.h"
#include "statistic/MubixOffLineAction.h"
#include "statistic/MubixRegistAction.h"
#include "statistic/MubixViewSongInfoAction.h"
#include "statistic/MutiSelectDownloadAction.h"
#include "statistic/MutiSelectRemoveAction.h"
#include "statistic/PageSwitchAction.h"
#include "statistic/PauseAllCacheAction.h"
#include "statistic/PlayLaterAction.h"
#include "statistic/PushSongPlayAction.h"
#include "statistic/QuickPlayAction.h"
#include "statistic/QuickSearchAction.h"
#include "statistic/SharePageSwitchAction.h"
#include "statistic/SongCacheAction.h"
#include "statistic/SongDeleteAction.h"
#include "statistic/SongPlayAction.h"
#include "statistic/SongRemoveAction.h"
#include "statistic/SongShareToAction.h"
#include "statistic/StartAllCacheAction.h"
#include "statistic/StatisticConfig.h"
#include "foundation/StatisticInfo.h"
#include "statistic/StatisticJobQueue.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticSampling.h"
#include "statistic/SynchroIpodAction.h"
#include "statistic/UserActionRecord.h"

#include <QThread>


std::shared_ptr<UserActionMgr> UserActionMgr::shareInstance()
{
    return platform::Singleton<UserActionMgr>::shared([](const std::shared_ptr<UserActionMgr>& mgr) {
        // The first cycle is scheduled here, on a manager already owned by a shared_ptr, because
        // weak_from_this() is still empty inside the constructor. A client outside the sample gets
        // no cycle.
        if (mgr->m_isSamplingClient)
            mgr->scheduleCycle(kFirstCycleMs);
    });
}

void UserActionMgr::resetInstance()
{
    if (const auto mgr = platform::Singleton<UserActionMgr>::current())
        mgr->m_stopped = true;
    platform::Singleton<UserActionMgr>::reset();
}

UserActionMgr::UserActionMgr()
    : m_threadQueue(std::make_unique<StatisticJobQueue>(1))
{
    // Has to run before configSamplingInfo(), which compares the device id with the m_sampleValue
    // set here.
    setSampleValue();
    // Exactly 100 skips the id test, so even a device id shorter than 32 characters takes part.
    if (m_sampleValue == 100)
        m_isSamplingClient = true;
    else
        configSamplingInfo();
    if (!m_isSamplingClient)
        return;
    // Reached on sampled clients only; elsewhere the record store is left untouched and the page
    // table stays empty. Lines the store still holds at this point are dropped, so the log starts
    // empty with each new manager.
    UserActionRecord::userActionRecordInit();
    ActionRecordData::shareInstance()->clearAllRecords();
    buildPageTable();
}

UserActionMgr::~UserActionMgr() = default;

void UserActionMgr::setSampleValue()
{
    // This default stands when there is no CDN configuration path. In that case m_statisticURL
    // stays empty as well, since the return below skips it.
    m_sampleValue = 10;
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    // Replaces the default even if the text is no number: toInt() then gives 0, which
    // percentDecision turns down, so the client stays out of the sample.
    m_sampleValue = config->getValueForKey(QStringLiteral("useractionsample2")).toInt();
    m_statisticURL = StatisticConfig::url(QLatin1String(StatisticConfig::kActionLogPath))
        + QStringLiteral("?cmd=10001&imei=") + OAURLEncodingAdditions::utf8Encoding(StatisticInfo::udid());
}

void UserActionMgr::configSamplingInfo()
{
    const QString id = StatisticInfo::udid();
    // groupSum needs four full groups of 8 characters. A shorter id leaves m_isSamplingClient at
    // false.
    if (id.size() < 32)
        return;
    // With a sample value of 10, an id whose groups read 0000000b, 0, 0 and 0 sums to 11; 11 mod
    // 10 is 1, so the client takes part. A first group of 0000000c gives 2 and keeps it out.
    m_isSamplingClient = StatisticSampling::percentDecision(StatisticSampling::groupSum(id), m_sampleValue);
}

void UserActionMgr::buildPageTable()
{
    static const std::pair<int, const char*> pages[] = {
        {1000001, "我的音乐"}, {200000, "乐库"}, {300000, "电台"}, {1000018, "应用推荐"},
        {111111, "播放页"}, {1000003, "登陆页"}, {1000004, "注册页"}, {100004, "下载音乐"},
        {100021, "iPod歌曲"}, {500002, "本地收藏"}, {100113, "最近播放"}, {700000, "网络收藏"},
        {10000013, "搜索页"}, {100005, "歌手分类"}, {400000, "设置"}, {100006, "歌手歌曲列表"},
        {500004, "本地收藏歌曲列表"}, {700001, "网络收藏歌曲列表"}, {10000011, "网络歌曲列表"},
        {10000010, "分类页"}, {1000008, "网络歌手列表"}, {1000009, "网络歌手个人主页"},
        {10000014, "换肤"}, {1000007, "音质设置"}, {10000018, "边听边存设置"}, {1000005, "电脑传歌界面"},
        {100008, "同步文件目录"}, {1000007, "定时停止播放"}, {1000006, "意见反馈"}, {10000017, "版本信息"},
        {10000015, "使用帮助"}, {1000018, "精品推荐"}, {10000019, "乐库搜索"}, {10000012, "乐库歌手搜索"},
        {100007, "下载歌曲快速查找"}, {500001, "快速查找"},
    };
    // insert() replaces the value of a key already present, so for an id listed twice the later
    // title wins: 1000007 ends up as 定时停止播放.
    for (const auto& [id, title] : pages)
        m_pageNameMapTable.insert(QString::number(id), QString::fromUtf8(title));
}

// An id that is not in the table gives a null string, as does any id on a client outside the
// sample.
QString UserActionMgr::pageNameForPageID(int pageId) const { return m_pageNameMapTable.value(QString::number(pageId)); }

// --- Records --------------------------------------------------------------------------------

void UserActionMgr::codeAndSaveRecord(UserActionRecord& record)
{
    // Rendering comes first because the save below stores recordContent(). The sampling flag is
    // not checked here, so callers test isNeedSave() beforehand; the result of the save is not
    // passed on.
    record.coding();
    saveUserActionRecord(record);
}

bool UserActionMgr::saveUserActionRecord(const UserActionRecord& record)
{
    return ActionRecordData::shareInstance()->saveRecord(record.recordContent());
}

void UserActionMgr::addUserActionRecord(UserActionRecord& record)
{
    // The gate for callers that fill their record before asking whether it is wanted; on a client
    // outside the sample the filled record is simply discarded.
    if (isNeedSave())
        codeAndSaveRecord(record);
}

QStringList UserActionMgr::allRecords() const { return ActionRecordData::shareInstance()->readRecord(); }

void UserActionMgr::clearAllRecords() { ActionRecordData::shareInstance()->clearAllRecords(); }

// Shared body of the add methods whose record needs nothing from the caller: the record type's
// default constructor supplies the content. The flag is tested first, so a client outside the
// sample does not even construct the record.
template <typename Record> void UserActionMgr::addPlain()
{
    if (!isNeedSave())
        return;
    Record record;
    codeAndSaveRecord(record);
}

void UserActionMgr::setM_keyword(const QString& keyword)
{
    std::lock_guard lock(m_textLock);
    m_keyword = keyword;
}

QString UserActionMgr::keyword() const
{
    // The string is copied while the lock is held, so the caller's value stays intact when another
    // thread sets a new keyword.
    std::lock_guard lock(m_textLock);
    return m_keyword;
}

void UserActionMgr::setM_searchResult(const QString& result)
{
    std::lock_guard lock(m_textLock);
    m_searchResult = result;
}

QString UserActionMgr::searchResult() const
{
    std::lock_guard lock(m_textLock);
    return m_searchResult;
}

void UserActionMgr::addSongPlayAction() { addPlain<::SongPlayAction>(); }
void UserActionMgr::addPlayLaterAction() { addPlain<::PlayLaterAction>(); }
void UserActionMgr::addMorePlayLaterAction() { addPlain<::MorePlayLaterAction>(); }

void UserActionMgr::addAddToAction()
{
    // Chooses the record type by the value last given to setM_addToType: 0 records AddToAction, 1
    // records MoreAddToAction, and any other value records nothing.
    if (m_addToType == 0)
        addPlain<::AddToAction>();
    else if (m_addToType == 1)
        addPlain<::MoreAddToAction>();
}

void UserActionMgr::addSongCacheAction() { addPlain<::SongCacheAction>(); }
void UserActionMgr::MultiDownloadAction() { addPlain<::MutiSelectDownloadAction>(); }

void UserActionMgr::addKeySearchAction(quint32 searchType, quint32 errorCode)
{
    if (!isNeedSave())
        return;
    ::KeySearchAction record;
    // Only the type and the error code are handed over here; the keyword and result kept by this
    // manager are not copied into the record by this method.
    record.searchType = searchType;
    record.errorCode = errorCode;
    codeAndSaveRecord(record);
}

void UserActionMgr::addMubixLoginAction(int loginType, int errorCode, bool isSuccess)
{
    if (!isNeedSave())
        return;
    ::MubixLoginAction record;
    record.loginType = loginType;
    record.errorCode = errorCode;
    record.isSuccess = isSuccess;
    codeAndSaveRecord(record);
}

void UserActionMgr::addMubixRegistAction(int errorCode, bool isSuccess, const QString& fromSource, int userId,
                                         int registType)
{
    if (!isNeedSave())
        return;
    ::MubixRegistAction record;
    record.fromSource = fromSource;
    record.registUid = userId;
    // The cast wraps negative codes: -1 is stored as 4294967295.
    record.errorCode = quint32(errorCode);
    record.isSuccess = isSuccess;
    record.registType = registType;
    codeAndSaveRecord(record);
}

void UserActionMgr::saveMVAction() { addPlain<::MVCacheAction>(); }
void UserActionMgr::playMVAction() { addPlain<::MVPlayAction>(); }
void UserActionMgr::iPodSynchroAction() { addPlain<::SynchroIpodAction>(); }

void UserActionMgr::sendSongInfoToPlayAction(const ActionSongInfo*, const QString&, int, const QString&) {}

void UserActionMgr::addPageSwitchAction() { addPlain<::PageSwitchAction>(); }

void UserActionMgr::addPageSwitchAction(const QString& preName, const QString& curName)
{
    if (!isNeedSave())
        return;
    // The job owns copies of both names but holds the manager weakly, so a waiting job does not
    // prolong its life. If the manager is gone when the job runs, no record is built. A manager
    // not owned by a shared_ptr would yield an empty pointer here and record nothing.
    std::weak_ptr<UserActionMgr> weak = weak_from_this();
    platform::AppThreads::start([weak, preName, curName] {
        if (const auto self = weak.lock()) {
            ::PageSwitchAction record(preName, curName);
            self->codeAndSaveRecord(record);
        }
    });
}

void UserActionMgr::addSharePageSwitchAction() { addPlain<::SharePageSwitchAction>(); }
void UserActionMgr::addQuickPlayAction() { addPlain<::QuickPlayAction>(); }
void UserActionMgr::addQuickSearchAction() { addPlain<::QuickSearchAction>(); }
void UserActionMgr::addMoreSelectAction() { addPlain<::MoreSelectAction>(); }
void UserActionMgr::addSongDeleteAction() { addPlain<::SongDeleteAction>(); }
void UserActionMgr::addMoreSongDeleteAction() { addPlain<::MoreSongDeleteAction>(); }
void UserActionMgr::addSongShareToAction() { addPlain<::SongShareToAction>(); }
void UserActionMgr::addStartAllCacheAction() { addPlain<::StartAllCacheAction>(); }
void UserActionMgr::addPauseAllCacheAction() { addPlain<::PauseAllCacheAction>(); }
void UserActionMgr::addDeleteOneCacheAction() { addPlain<::DeleteOneCacheAction>(); }

void UserActionMgr::addMubixOffLineAction(bool opType, const QString& fromSource)
{
    if (!isNeedSave())
        return;
    ::MubixOffLineAction record;
    record.fromSource = fromSource;
    record.opType = opType;
    codeAndSaveRecord(record);
}

// The leading :: is required: inside the class the plain name finds this method, not the record
// type of the same name. The same holds for DownloadAction, SongRemoveAction and
// PushSongPlayAction.
void UserActionMgr::LetterIndexAction() { addPlain<::LetterIndexAction>(); }

void UserActionMgr::DownloadAction(int quality)
{
    if (!isNeedSave())
        return;
    ::DownloadAction record;
    record.setDownLoadQuality(quality);
    codeAndSaveRecord(record);
}

void UserActionMgr::CollectListAction() { addPlain<::ListOperationCollectionAction>(); }
void UserActionMgr::MultiRemoveAction() { addPlain<::MutiSelectRemoveAction>(); }
void UserActionMgr::SongRemoveAction() { addPlain<::SongRemoveAction>(); }
void UserActionMgr::PushSongPlayAction() { addPlain<::PushSongPlayAction>(); }

void UserActionMgr::sendCollectWithSongInfo(const ActionSongInfo* song, const QString& fromSource, int errorCode,
                                            const QString& errorMsg, const QString& toCollect, bool isMyLike)
{
    ::MubixCollectAction record;
    // A null song is allowed: the media fields then keep the record's own defaults, and the
    // remaining fields are still filled and recorded.
    if (song) {
        record.mediaHash = song->fileHash;
        record.mediaFileName = song->fileName;
        record.singerName = song->singerName;
        record.bitRate = song->bitRate;
        record.mediaType = 1;
        record.mediaTotalTime = song->duration;
        record.fileSize = song->fileSize;
    }
    record.fromSource = fromSource;
    record.toCollect = toCollect;
    record.errorCode = quint32(errorCode);
    record.isMyLike = isMyLike;
    // The error message travels in functionState, next to the numeric code.
    record.functionState = errorMsg;
    // The sampling check happens inside this call, which is why the method has none of its own.
    addUserActionRecord(record);
}

void UserActionMgr::sendViewSingerInfoAction(const ActionSongInfo* song, const QString& fromSource, int errorCode)
{
    ::MubixViewSongInfoAction record;
    // Without a song the record still goes out, carrying only the source and the error code from
    // this call.
    if (song) {
        record.mediaName = song->fileName;
        record.mediaHash = song->fileHash;
        record.singerName = song->singerName;
    }
    record.fromSource = fromSource;
    record.errorCode = quint32(errorCode);
    addUserActionRecord(record);
}

void UserActionMgr::sendClickAction(const QString& name, int errorCode, const QString& fromSource)
{
    ::MubixClickAction record;
    record.functionName = name;
    record.fromSource = fromSource;
    record.errorCode = quint32(errorCode);
    addUserActionRecord(record);
}

namespace {
// The current name becomes the previous one and name the current one; an absent name changes nothing.
void shiftName(QString& previous, QString& current, const QString& name)
{
    // Tests for null, not for empty: an empty but non-null name still shifts. After "A" and then
    // "B" the pair is "A", "B"; a null name leaves it so.
    if (name.isNull())
        return;
    // Must precede the next assignment, or the old current name would be lost.
    previous = current;
    current = name;
}
} // namespace

void UserActionMgr::setFrameName(const QString& name)
{
    std::lock_guard lock(m_textLock);
    // Both names change under one lock, so a reader that takes m_textLock cannot see a
    // half-shifted pair.
    shiftName(m_preFrameName, m_curFrameName, name);
}

void UserActionMgr::setPreFrameName(const QString& name)
{
    std::lock_guard lock(m_textLock);
    // Overwrites the previous name without shifting, and unlike setFrameName accepts null, which
    // clears it. The next non-null setFrameName replaces it with the current name.
    m_preFrameName = name;
}

void UserActionMgr::setRadioFrameName(const QString& name)
{
    std::lock_guard lock(m_textLock);
    // The radio pages keep their own pair, so moving between them leaves the ordinary frame names
    // alone.
    shiftName(m_preRadioFrameName, m_curRadioFrameName, name);
}

void UserActionMgr::setRadioPreFrameName(const QString& name)
{
    std::lock_guard lock(m_textLock);
    m_preRadioFrameName = name;
}
