/*
 * Keeps a folder of received songs and a table of rows in step, with the file name as the link
 * between them. A song is checked, its file written if missing, and only then is its row added or
 * given a new time; a new row is followed by trimming the oldest. A cached file that does not play
 * is dropped together with its row.
 */
#include "playback/ListenCache.h"

#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/CacheDBManager.h"
#include "platform/Clock.h"
#include "platform/KeptFile.h"
#include "platform/NotificationCenter.h"
#include "playback/LocalAudioPlayer.h"
#include "playback/PlaybackLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Stands before writing and removing, so that a name such as "../a" never becomes a path out of
// the folder.
bool ListenCache::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

bool ListenCache::isTheSong(const SongInfo& song, const QByteArray& bytes)
{
    const QString hash = song.deliveredFileMd5(song.urlFileType());
    static const QRegularExpression md5(QStringLiteral("^[0-9a-fA-F]{32}$"));
    // A hash that is not 32 hex digits is not compared, and decoding is then the only test.
    // toHex() gives lower case, hence the lowering of the expected hash.
    if (md5.match(hash).hasMatch()
        && QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() != hash.toLatin1().toLower()) {
        qCWarning(lcPlayback, "received song %s does not match its hash", qPrintable(song.fileName()));
        return false;
    }
    // Opening finds an audio stream and its decoder but does not play the song through; empty
    // bytes fail here too.
    if (!LocalAudioPlayer::fromData(bytes)) {
        qCWarning(lcPlayback, "received song %s does not decode", qPrintable(song.fileName()));
        return false;
    }
    return true;
}

// Compares the parent folder only: a file in a subfolder does not count, and the file need not
// exist.
bool ListenCache::isCachedFile(const QString& path)
{
    return !path.isEmpty()
        && QFileInfo(path).absolutePath() == QFileInfo(MXCommonTools::cacheFileDir()).absoluteFilePath();
}

bool ListenCache::dropCachedFile(const QString& path)
{
    if (!isCachedFile(path))
        return false;
    const QFileInfo file(path);
    qCWarning(lcPlayback, "listening cache %s does not play: dropped", qPrintable(path));
    QFile::remove(path);
    CacheDBManager::deleteCacheMusicRecord(file.fileName());
    return true;
}

bool ListenCache::saveBuffToCacheFiles(const SongInfoPtr& song, const QByteArray& bytes)
{
    if (!song || !isTheSong(*song, bytes))
        return false;
    // The cache path and store type set below go on this copy, which the notification carries.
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
    // A file already there is neither rewritten nor announced; only its row is seen to below.
    if (!QFile::exists(path)) {
        QString why;
        if (!platform::KeptFile::write(path, bytes, &why)) {
            // No row for a file that is not there: the next play fetches the song again.
            qCWarning(lcPlayback, "listening cache %s not written: %s", qPrintable(path), qPrintable(why));
            return false;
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
    // A new time adds no row, so nothing needs trimming.
    if (CacheDBManager::isCacheMusicExist(name))
        return CacheDBManager::updateCacheMusic(name, now);
    const bool added = CacheDBManager::addCacheMusicPath(path, name, now);
    trimToLimit();
    return added;
}

// Takes rows from the end, so it relies on the list coming newest first: with 32 rows the last two
// go. A row whose name is not plain is deleted without touching a file.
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
