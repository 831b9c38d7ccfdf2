#include "screens/collect/HDNeCollectionHeadImageData.h"

#include "foundation/fileengine.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "screens/nowplaying/SongImageLogicThread.h"


namespace {
HDNeCollectionHeadImageData* g_store = nullptr;
} // namespace

HDNeCollectionHeadImageData* HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()
{
    if (!g_store)
        g_store = new HDNeCollectionHeadImageData;
    return g_store;
}

void HDNeCollectionHeadImageData::resetInstance()
{
    delete g_store;
    g_store = nullptr;
}

HDNeCollectionHeadImageData::HDNeCollectionHeadImageData()
    : m_cache(kCacheCount)
{
}

void HDNeCollectionHeadImageData::loadNetCollectionListItemImage(const SongInfoPtr& song, const QString& listName)
{
    if (!song)
        return;
    if (platform::isMainThread())
        return record(song, listName);
    platform::performOnMain([song, listName] {
        if (g_store)
            g_store->record(song, listName);
    });
}

void HDNeCollectionHeadImageData::record(const SongInfoPtr& song, const QString& listName)
{
    const auto it = m_requests.constFind(listName);
    if (it == m_requests.constEnd() || (!it->isStarRequest && !it->isRequestSuccess)) {
        CollectionItemInfo info;
        info.collectionListName = listName;
        info.songinfoName = song->musictitle();
        info.isStarRequest = true;
        m_requests.insert(listName, info);
    }
    SongImageLogic::ShareInstance()->GetSongImage(song, this);
}

bool HDNeCollectionHeadImageData::listPicisHave(const QString& listName) const
{
    const auto it = m_requests.constFind(listName);
    return it != m_requests.constEnd() && !it->isStarRequest;
}

std::optional<CollectionItemInfo> HDNeCollectionHeadImageData::getCollectionItemInfoForListName(const QString& listName) const
{
    const auto it = m_requests.constFind(listName);
    return it == m_requests.constEnd() ? std::nullopt : std::optional(*it);
}

QImage HDNeCollectionHeadImageData::getColletionImageForCach(const QString& fileName) const
{
    const QImage* image = m_cache.object(fileName);
    return image ? *image : QImage();
}

void HDNeCollectionHeadImageData::SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request,
                                                             const QString& image, int error)
{
    if (!request)
        return;
    const SongInfoPtr song = request->song();
    const QString title = song ? song->musictitle() : QString();
    platform::performOnMain([title, image, error] {
        if (g_store)
            g_store->saveRequestReturnValue(title, image, error);
    });
}

// One answer serves every list whose cover comes from a song of that title.
void HDNeCollectionHeadImageData::saveRequestReturnValue(const QString& title, const QString& fileName, int code)
{
    for (CollectionItemInfo& info : m_requests) {
        if (info.songinfoName != title)
            continue;
        info.isStarRequest = false;
        info.isRequestSuccess = code == 0;
        info.imageSavepath = code == 0 ? fileName : QString();
        if (code != 0)
            continue;
        setTheImageInCach(fileName);
        platform::NotificationCenter::defaultCenter()->post(
            QStringLiteral("nofication_for_refreshLocalPlayList_forgetImage"));
    }
}

void HDNeCollectionHeadImageData::setTheImageInCach(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const QImage picture(fileengine::pathFromImagePath(fileName));
    if (picture.isNull())
        return;
    m_cache.insert(fileName, new QImage(PlayBarViewHD::imageWithImage(picture, QSize(kCoverSide, kCoverSide))));
}

void HDNeCollectionHeadImageData::delectNetCollectionListItem(const QString& listName) { m_requests.remove(listName); }

void HDNeCollectionHeadImageData::reNameCollectionListItem(const QString& oldName, const QString& newName)
{
    const auto it = m_requests.constFind(oldName);
    if (it == m_requests.constEnd())
        return;
    CollectionItemInfo info = *it;
    info.collectionListName = newName;
    m_requests.remove(oldName);
    m_requests.insert(newName, info);
}

QVariantMap HDNeCollectionHeadImageData::getRequestDict()
{
    if (m_requests.isEmpty())
        return {};
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it)
        if (!it->imageSavepath.isEmpty() && !it->songinfoName.isEmpty())
            m_plist.insert(it.key(), QStringList{it->imageSavepath, it->songinfoName});
    return m_plist;
}

void HDNeCollectionHeadImageData::setNetRequestDict(const QVariantMap& saved)
{
    m_requests.clear();
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        const QStringList value = it.value().toStringList();
        if (value.size() < 2)
            continue;
        CollectionItemInfo info;
        info.collectionListName = it.key();
        info.imageSavepath = value[0];
        info.songinfoName = value[1];
        info.isRequestSuccess = true;
        m_requests.insert(it.key(), info);
        setTheImageInCach(info.imageSavepath);
    }
}

void HDNeCollectionHeadImageData::removeSavaPathAndCach()
{
    if (m_requests.isEmpty())
        return;
    m_requests.clear();
    m_cache.clear();
}
