#include "cloud/AddAlertRecentData.h"

#include "cloud/CloudLog.h"
#include "cloud/CloudMusicMenguData.h"
#include "library/SongInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedInstance.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"

namespace {

using WorkerInstance = platform::SharedInstance<AddAlertRecentData, AddAlertRecentData>;

// Why a song cannot go to a cloud list; empty when it can.
QString refusal(const SongInfo* song)
{
    if (!song || song->strFileHash().isEmpty())
        return QStringLiteral("暂时只支持mp3歌曲与非iPod歌曲的添加...");
    if (song->songURL().startsWith(QLatin1String("ipod-library:")))
        return QStringLiteral("暂时只支持mp3与非iPod歌曲的添加...");
    if (song->songURL().contains(QLatin1String("Documents/ShareSongs")))
        return QStringLiteral("暂时不支持传输歌曲的添加...");
    return {};
}

} // namespace

const QString AddAlertRecentData::kLocalPrefix = QStringLiteral("本地");
const QString AddAlertRecentData::kNetPrefix = QStringLiteral("网络");

AddAlertRecentData::AddAlertRecentData()
{
    auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("RECENTADD_NETLOAD"), this, [this](const QString&, const QVariantMap& info) {
        checkRecentData(info);
    });
    center->addObserver(QStringLiteral("DOWNLOAD_INFO"), this, [this](const QString&, const QVariantMap& info) {
        downInfoNotify(info);
    });
}

AddAlertRecentData::~AddAlertRecentData() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<AddAlertRecentData> AddAlertRecentData::getAddAlertRecentData() { return WorkerInstance::get(); }

void AddAlertRecentData::resetInstance() { WorkerInstance::set(nullptr); }

void AddAlertRecentData::setRecentDate(const QString& name)
{
    QMutexLocker lock(&m_lock);
    for (const auto& entry : m_recentDateArray)
        if (entry.first == name)
            return;
    if (m_recentDateArray.size() >= kMemorySize)
        m_recentDateArray.removeFirst();
    if (name.startsWith(kNetPrefix))
        m_recentDateArray.append({name, name});
}

QList<QPair<QString, QString>> AddAlertRecentData::getRecentData() const
{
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
        if (m_recentDateArray[i].first == kLocalPrefix + oldName || m_recentDateArray[i].first == kNetPrefix + oldName) {
            if (forget)
                m_recentDateArray.removeAt(i);
            else
                m_recentDateArray[i].second = newName;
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
        const auto defaults = controller->DefaultList();
        return defaults.isEmpty() ? CloudMusicMenguData::kDefaultListName : defaults.first().listName;
    }
    const auto own = controller->getCustomList();
    return tag >= 2 && tag - 2 < own.size() ? own[tag - 2].listName : QString();
}

void AddAlertRecentData::addOneMusicToCollection(const std::shared_ptr<SongInfo>& song, int tag)
{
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
    if (songs.isEmpty())
        return;
    auto self = getAddAlertRecentData();
    OperationQueue::dispatchGlobal([self, songs, tag] { self->doMoreMusicsToCollectionList(songs, tag); });
}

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
    if (info.value(QStringLiteral("DOWNLOAD_NOTIFY_REASON")).toInt() != 20)
        return;
    setAddCachItem(false);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("REMOVE_NETLOAD_VIEW"),
                                                        {{QStringLiteral("object"), QStringLiteral("manyCaching")}});
}

QString AddAlertRecentData::lastMessage() const
{
    QMutexLocker lock(&m_lock);
    return m_message;
}

void AddAlertRecentData::showAlerView(const QString& text)
{
    QMutexLocker lock(&m_lock);
    m_message = text.isEmpty() ? QStringLiteral("歌曲收藏成功") : text;
    qCInfo(lcCloud) << "add worker:" << m_message;
}

void AddAlertRecentData::showAlertView(bool allAdded)
{
    platform::NotificationCenter::defaultCenter()->post(
        QStringLiteral("ALERT_INFO"),
        {{QStringLiteral("message"), allAdded ? QStringLiteral("全部歌曲已添加下载！") : QStringLiteral("已下载全部歌曲！")},
         {QStringLiteral("sec"), 2}});
}
