#include "playback/ListenCache.h"

#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/CacheDBManager.h"
#include "platform/Clock.h"
#include "platform/KeptFile.h"
#include "platform/NotificationCenter.h"
#include "playback/PlaybackLog.h"

#include <QDir>
#include <QFile>

bool ListenCache::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

bool ListenCache::saveBuffToCacheFiles(const SongInfoPtr& song, const QByteArray& bytes)
{
    const SongInfoPtr copy = MXCommonTools::cloneSongInfo(song.get());
    if (!copy)
        return false;
    const QString name = MXCommonTools::createFileNameFromSongInfo(copy.get());
    if (!isPlainFileName(name))
        return false;
    const QString path = MXCommonTools::cacheFilePath(name);
    if (!QDir(MXCommonTools::cacheFileDir()).exists()) {
        fileengine::CreateDir(MXCommonTools::cacheFileDir());
        MXCommonTools::addSkipBackupAttributeToItemAtPath(MXCommonTools::cacheFileDir());
    }
    if (!QFile::exists(path)) {
        QString why;
        if (!platform::KeptFile::write(path, bytes, &why)) {
            qCWarning(lcPlayback, "listening cache %s not written: %s", qPrintable(path), qPrintable(why));
        } else {
            MXCommonTools::addSkipBackupAttributeToItemAtPath(path);
            copy->setSongURL(path);
            copy->setStoreType(2);
            platform::NotificationCenter::defaultCenter()->post(
                QStringLiteral("songbuffered_cache"),
                {{QStringLiteral("songInfo"), QVariant::fromValue(copy)}, {QStringLiteral("savePath"), path}});
        }
    }
    const double now = platform::Clock::shared()->nowSeconds();
    if (CacheDBManager::isCacheMusicExist(name))
        return CacheDBManager::updateCacheMusic(name, now);
    const bool added = CacheDBManager::addCacheMusicPath(path, name, now);
    trimToLimit();
    return added;
}

void ListenCache::trimToLimit()
{
    QList<QVariantMap> rows = CacheDBManager::allCacheMusicSortByTime();
    while (rows.size() > kMaxSongs) {
        const QString name = rows.takeLast().value(QStringLiteral("musicname")).toString();
        if (isPlainFileName(name))
            QFile::remove(MXCommonTools::cacheFilePath(name));
        CacheDBManager::deleteCacheMusicRecord(name);
    }
}
