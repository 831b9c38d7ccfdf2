#include "screens/nowplaying/HDPlayMusicImageLoader.h"

#include "foundation/fileengine.h"
#include "platform/NotificationCenter.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "screens/nowplaying/SongImageLogicThread.h"
#include "settings/ConfigProtocol.h"

#include <QCoreApplication>

namespace {
HDPlayMusicImageLoader* g_loader = nullptr;
}

HDPlayMusicImageLoader* HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance()
{
    if (!g_loader)
        g_loader = new HDPlayMusicImageLoader;
    return g_loader;
}

void HDPlayMusicImageLoader::resetInstance()
{
    delete g_loader;
    g_loader = nullptr;
}

HDPlayMusicImageLoader::HDPlayMusicImageLoader()
    : m_cache(kCacheCount)
{
    m_requests.reserve(20);
}

void HDPlayMusicImageLoader::loadCollectionListItemImage(const SongInfoPtr& song, const QString& listName)
{
    if (!song || listName.isNull())
        return;
    const auto it = m_requests.constFind(listName);
    if (it == m_requests.constEnd() || (!it->isStarRequest && !it->isRequestSuccess)) {
        CollectionItemInfo record;
        record.collectionListName = listName;
        record.songinfoName = song->musictitle();
        record.isStarRequest = true;
        m_requests.insert(listName, record);
    }
    SongImageLogic::ShareInstance()->GetSongImage(song, this);
}

bool HDPlayMusicImageLoader::listPicisHave(const QString& listName) const
{
    const auto it = m_requests.constFind(listName);
    return it != m_requests.constEnd() && !it->isStarRequest;
}

std::optional<CollectionItemInfo> HDPlayMusicImageLoader::getCollectionItemInfoForListName(const QString& listName) const
{
    const auto it = m_requests.constFind(listName);
    return it == m_requests.constEnd() ? std::nullopt : std::optional(*it);
}

QImage HDPlayMusicImageLoader::getColletionImageForCach(const QString& fileName) const
{
    const QImage* image = m_cache.object(fileName);
    return image ? *image : QImage();
}

void HDPlayMusicImageLoader::SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request,
                                                        const QString& image, int error)
{
    if (!request)
        return;
    const SongInfoPtr song = request->song();
    const QString title = song ? song->musictitle() : QString();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [title, image, error] {
            if (g_loader)
                g_loader->saveRequestReturnValue(title, image, error);
        },
        Qt::QueuedConnection);
}

// One answer serves every list whose cover comes from that song.
void HDPlayMusicImageLoader::saveRequestReturnValue(const QString& title, const QString& fileName, int code)
{
    for (CollectionItemInfo& record : m_requests) {
        if (record.songinfoName != title)
            continue;
        record.isStarRequest = false;
        record.isRequestSuccess = code == 0;
        record.imageSavepath = code == 0 ? fileName : QString();
        if (code != 0)
            continue;
        setTheImageInCach(fileName);
        platform::NotificationCenter::defaultCenter()->post(
            QStringLiteral("nofication_for_refreshLocalPlayList_forgetImage"));
    }
}

void HDPlayMusicImageLoader::setTheImageInCach(const QString& fileName)
{
    if (fileName.isNull())
        return;
    const QImage picture(fileengine::pathFromImagePath(fileName));
    if (picture.isNull())
        return;
    m_cache.insert(fileName, new QImage(PlayBarViewHD::imageWithImage(picture, QSize(kCoverSide, kCoverSide))));
}

QVariantMap HDPlayMusicImageLoader::getRequestDict()
{
    m_plist.clear();
    for (const CollectionItemInfo& record : std::as_const(m_requests))
        if (!record.imageSavepath.isEmpty() && !record.songinfoName.isEmpty())
            m_plist.insert(record.collectionListName, QStringList{record.imageSavepath, record.songinfoName});
    return m_plist;
}

void HDPlayMusicImageLoader::setRequestDict(const QVariantMap& saved)
{
    m_requests.clear();
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        const QStringList value = it.value().toStringList();
        if (value.size() < 2)
            continue;
        CollectionItemInfo record;
        record.collectionListName = it.key();
        record.imageSavepath = value[0];
        record.songinfoName = value[1];
        record.isRequestSuccess = true;
        m_requests.insert(it.key(), record);
        setTheImageInCach(record.imageSavepath);
    }
}

void HDPlayMusicImageLoader::getLocalCollectionListImagePathDict()
{
    setRequestDict(ConfigProtocol::getLocalCollectionImageDict());
}

void HDPlayMusicImageLoader::delectCollectionListItem(const QString& listName)
{
    if (!m_requests.remove(listName))
        return;
    ConfigProtocol::setLocalCollectionImageDict(getRequestDict());
}

void HDPlayMusicImageLoader::delectCollectionListItemWithMusicName(const QString& title)
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it->songinfoName == title) {
            m_plist.remove(it.key());
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
}

void HDPlayMusicImageLoader::reNameCollectionListItem(const QString& oldName, const QString& newName)
{
    const auto it = m_requests.constFind(oldName);
    if (it == m_requests.constEnd())
        return;
    CollectionItemInfo record = *it;
    record.collectionListName = newName;
    m_requests.remove(oldName);
    m_requests.insert(newName, record);
}
