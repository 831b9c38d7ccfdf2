// Song file names and paths of MXCommonTools.
#include "foundation/MXCommonTools.h"

#include "library/SongInfo.h"
#include "platform/AppHome.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString documents() { return platform::AppHome::documentsPath(); }
QString caches() { return platform::AppHome::cachesPath(); }

// <root>/<folder>/<rest>, where rest follows the first occurrence of the folder name and the one
// separator after it; null when the name is missing or nothing follows it.
QString reroot(const QString& stored, const QString& root, const QString& folder)
{
    // Whatever stands before the folder name is dropped, so a path stored under another root
    // resolves under the current one: "/old/mxmusic/a/b.mp3" with root "/new" gives
    // "/new/mxmusic/a/b.mp3".
    if (stored.isEmpty())
        return QString();
    const int at = stored.indexOf(folder);
    if (at < 0)
        return QString();
    // A path that ends right at the folder name makes mid() start past the end, which yields an
    // empty rest.
    const QString rest = stored.mid(at + folder.size() + 1);
    if (rest.isEmpty())
        return QString();
    // One arg() call fills all three places in a single pass, so a "%1" inside a file name stays
    // as it is.
    return QStringLiteral("%1/%2/%3").arg(root, folder, rest);
}

} // namespace

QString MXCommonTools::cacheFileDir() { return documents() + QStringLiteral("/mxcache"); }
QString MXCommonTools::cacheFilePath(const QString& n) { return cacheFileDir() + QLatin1Char('/') + n; }
QString MXCommonTools::targetFileDir() { return documents() + QStringLiteral("/mxmusic"); }
QString MXCommonTools::targetFilePath(const QString& n) { return targetFileDir() + QLatin1Char('/') + n; }
QString MXCommonTools::offlineFileDir() { return documents() + QStringLiteral("/mxofflinemusic"); }
QString MXCommonTools::offlineFilePath(const QString& n) { return offlineFileDir() + QLatin1Char('/') + n; }

QString MXCommonTools::tempFilePath(const QString& n)
{
    return QStringLiteral("%1/%2/%3.!mx").arg(caches(), QStringLiteral("mxtemp"), n);
}

QString MXCommonTools::offlineTempFilePath(const QString& n)
{
    // A folder apart from that of tempFilePath, so the same name can exist in both without one
    // file replacing the other.
    return QStringLiteral("%1/%2/%3.!mx").arg(caches(), QStringLiteral("mxofflinetemp"), n);
}

QString MXCommonTools::MVFileDir() { return documents() + QStringLiteral("/mxmv"); }
// The extension is added here, so n comes without one; the song paths above take the name with its
// extension.
QString MXCommonTools::MVFilePath(const QString& n) { return QStringLiteral("%1/%2.mp4").arg(MVFileDir(), n); }

QString MXCommonTools::tempMVPath(const QString& n)
{
    return QStringLiteral("%1/%2/%3.mp4").arg(caches(), QStringLiteral("mxtemp"), n);
}

QString MXCommonTools::createFileNameFromSongInfo(const SongInfo* song)
{
    if (!song)
        return QString();
    const int kind = song->downloadFileType();
    // Any kind other than the two tested falls back to plain .mp3. The "_HQ.mp3" ending is the
    // mark isHDFromSongPathName looks for, so the two must change together.
    const QString suffix = kind == SongInfo::KindM4a ? QStringLiteral(".m4a")
        : kind == SongInfo::KindSuperMp3             ? QStringLiteral("_HQ.mp3")
                                                     : QStringLiteral(".mp3");
    return song->fileName() + suffix;
}

bool MXCommonTools::isHDFromSongPathName(const QString& v) { return v.endsWith(QLatin1String("_HQ.mp3")); }

QString MXCommonTools::realLocalSongPath(const QString& s) { return reroot(s, documents(), QStringLiteral("mxmusic")); }
QString MXCommonTools::perVersionLocalSongPath(const QString& s)
{
    return reroot(s, caches(), QStringLiteral("mxmusic"));
}
QString MXCommonTools::shareMusicPathName(const QString& s)
{
    return reroot(s, documents(), QStringLiteral("ShareSongs"));
}
QString MXCommonTools::offlineMusicPathName(const QString& s)
{
    return reroot(s, documents(), QStringLiteral("mxofflinemusic"));
}
QString MXCommonTools::cacheMusicPathName(const QString& s)
{
    return reroot(s, documents(), QStringLiteral("mxcache"));
}

bool MXCommonTools::isLocalFileExsit(const QString& stored)
{
    // A path naming "mxmusic" is tried under documents, then under caches; a path without a
    // folder's name gives null there and is skipped. Offline and cache folders are not looked at.
    for (const QString& p : {realLocalSongPath(stored), perVersionLocalSongPath(stored), shareMusicPathName(stored)})
        if (!p.isNull() && QFile::exists(p))
            return true;
    return false;
}

bool MXCommonTools::isShareSongExsitByName(const QString& name)
{
    return QFile::exists(QStringLiteral("%1/%2/%3").arg(documents(), QStringLiteral("ShareSongs"), name));
}

bool MXCommonTools::isShareSongExistBySong(const SongInfo* song)
{
    if (!song)
        return false;
    // The extension comes from the song's URL, not its download type: file name "a" with a URL
    // ending in "b.m4a" looks for "ShareSongs/a.m4a".
    return QFile::exists(
        QStringLiteral("%1/%2/%3.%4")
            .arg(documents(), QStringLiteral("ShareSongs"), song->fileName(), QFileInfo(song->songURL()).suffix()));
}
