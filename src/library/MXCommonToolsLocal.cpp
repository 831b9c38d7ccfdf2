// Local copies of online songs and song record builders of MXCommonTools.
#include "foundation/MXCommonTools.h"

#include "library/CacheDBManager.h"
#include "library/DataPersistenceFactory.h"
#include "library/DeviceMusicLibrary.h"
#include "library/LibraryLog.h"
#include "library/ManageAllMusic.h"
#include "library/SongInfo.h"
#include "library/SongURLServices.h"
#include "platform/Clock.h"

#include <QFile>

#include <algorithm>

namespace {

// The record's path re-rooted under the current download folder, when that file exists.
bool moveToExistingDownload(const MusicInfoPtr& record)
{
    // On failure the record keeps its stored path, and the callers then do not return it.
    const QString path = MXCommonTools::realLocalSongPath(record->songURL());
    if (path.isNull() || !QFile::exists(path))
        return false;
    record->setSongURL(path);
    return true;
}

// The search for a local copy, in its order; the first step that finds one ends it.
SongInfoPtr localCopyOf(const SongInfo* song)
{
    const QString name = song->fileName();
    // Gives the found record the requested song's name as title and file name, whatever its row
    // says, and hands back the same object.
    auto named = [&name](const MusicInfoPtr& r) {
        r->setMusictitle(name);
        r->setFileName(name);
        return r;
    };
    SongInfoPtr answer;
    // The super hash is tried first. Unlike the plain hash below, a record found here whose file
    // is gone does not end the search.
    if (!song->superMp3Hash().isEmpty()) {
        if (MusicInfoPtr r = ManageAllMusic::createLocalMusicByHash(song->superMp3Hash());
            r && moveToExistingDownload(named(r)))
            answer = r;
    }
    bool searchOn = !answer;
    if (searchOn && !song->strFileHash().isEmpty()) {
        if (MusicInfoPtr r = ManageAllMusic::createLocalMusicByHash(song->strFileHash())) {
            // A known download whose file is gone ends the search.
            searchOn = false;
            if (moveToExistingDownload(named(r)))
                answer = r;
        }
    }
    if (searchOn) {
        // The first lookup that knows the name wins, so the order matters. These records are taken
        // with the path they have; their file is not checked here.
        for (auto lookup : {&ManageAllMusic::createShareSongByName, &ManageAllMusic::createLocalMusicByName,
                            &ManageAllMusic::createOfflineMusicByName}) {
            if (MusicInfoPtr r = lookup(name)) {
                answer = named(r);
                break;
            }
        }
    }
    // The last resort is the song cache, asked only when no record was found. The path must still
    // exist on disk, since a cache entry can outlive its file.
    if (searchOn && !answer) {
        const QString cached = CacheDBManager::cacheMusicPathLikeName(name);
        if (!cached.isNull() && QFile::exists(cached)) {
            // A clone takes the cached path, so the caller's song stays unchanged.
            answer = MXCommonTools::cloneSongInfo(song);
            answer->setSongURL(cached);
            answer->setStoreType(2);
            // The cache is told the bare file name: "/a/b/x.mp3" gives "x.mp3".
            const QString cachedName = cached.section(QLatin1Char('/'), -1);
            // The song's time moves it to the front of the cache; the play road does not wait for
            // that write (with its sync to the disk).
            CacheDBManager::updateCacheMusicLater(cachedName, platform::Clock::shared()->nowSeconds());
        }
    }
    // Whichever step found the copy, it carries the request's super hash and size. When the
    // request has none, the record keeps its own.
    if (answer && !song->superMp3Hash().isEmpty()) {
        answer->setSuperMp3Hash(song->superMp3Hash());
        answer->setSuperMp3Size(song->superMp3Size());
    }
    return answer;
}

} // namespace

SongInfoPtr MXCommonTools::localSongInfoForSong(const SongInfo* song)
{
    if (!song)
        return nullptr;
    // Every play request of an online song searches, up to six lookups: as one task of the
    // database's queue they cost one hand-over to its thread, not one apiece.
    SongInfoPtr answer;
    // The task writes to a local variable through a reference, so it has to be finished before
    // this method returns.
    DataPersistenceFactory::dataPersistence()->runOnQueue([&] { answer = localCopyOf(song); });
    return answer;
}

SongInfoPtr MXCommonTools::localSongInfoForHash(const QString& hash)
{
    if (hash.isEmpty())
        return nullptr;
    // Unlike the search above, this keeps the record's own names, and a record whose file is gone
    // gives null.
    MusicInfoPtr r = ManageAllMusic::createLocalMusicByHash(hash);
    return r && moveToExistingDownload(r) ? r : nullptr;
}

SongInfoPtr MXCommonTools::localSongInfoForName(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // Matches the stored music name and has no second try: when the record found has no file in
    // the download folder, the answer is null.
    MusicInfoPtr r = ManageAllMusic::createMusicInfoKey(QStringLiteral("musicname"), name);
    return r && moveToExistingDownload(r) ? r : nullptr;
}

SongInfoPtr MXCommonTools::cloneSongInfo(const SongInfo* s)
{
    if (!s)
        return nullptr;
    // Copies field by field into a plain SongInfo, so a field added to SongInfo is lost in clones
    // until it is added here. A MusicInfo passed in loses what only MusicInfo holds.
    auto c = std::make_shared<SongInfo>();
    c->setFileName(s->fileName());
    c->setFileHash(s->fileHash());
    c->setStrFileHash(s->strFileHash());
    c->setDuration(s->duration());
    c->setFileSize(s->fileSize());
    c->setBitrate(s->bitrate());
    c->setSongURL(s->songURL());
    c->setMp3FileSize(s->mp3FileSize());
    c->setM4aFileSize(s->m4aFileSize());
    c->setMusictitle(s->musictitle());
    c->setStoreType(s->storeType());
    c->setFileExt(s->fileExt());
    c->setOwnerCount(s->ownerCount());
    c->setFlag(s->flag());
    c->setMvHash(s->mvHash());
    c->setMvTrac(s->mvTrac());
    c->setUrlFileType(s->urlFileType());
    c->setSongURLCheckTime(s->songURLCheckTime());
    c->setSongType(s->songType());
    c->setLocalType(s->localType());
    c->setDownloadFileType(s->downloadFileType());
    c->setModifiedDate(s->modifiedDate());
    c->setStr_mvhash(s->str_mvhash());
    c->setStr_mvimg(s->str_mvimg());
    c->setStr_mvtrack(s->str_mvtrack());
    c->setStr_mvtype(s->str_mvtype());
    c->setIsPrioritySong(s->isPrioritySong());
    c->setSuperMp3Hash(s->superMp3Hash());
    c->setSuperMp3Size(s->superMp3Size());
    return c;
}

SongInfoPtr MXCommonTools::createSongInfoFromMusicInfo(const SongInfo* music)
{
    if (!music)
        return nullptr;
    // Carries over only name, hashes, length, sizes and bit rate. The song's path is not copied,
    // so the new record does not point at the local file.
    auto c = std::make_shared<SongInfo>();
    const auto* m = dynamic_cast<const MusicInfo*>(music);
    // A MusicInfo gives its song name; any other record gives its file name.
    c->setFileName(m ? m->songName() : music->fileName());
    c->setStrFileHash(music->strFileHash());
    c->setDuration(music->duration());
    c->setFileSize(music->fileSize());
    c->setBitrate(music->bitrate());
    c->setSuperMp3Hash(music->superMp3Hash());
    c->setSuperMp3Size(music->superMp3Size());
    return c;
}

QString MXCommonTools::realFileURL(const SongInfo* song)
{
    // The cast of a null pointer gives null, so a null song falls through to the last line and
    // yields a null string.
    if (const auto* m = dynamic_cast<const MusicInfo*>(song))
        return m->fileURL();
    return song ? song->songURL() : QString();
}

SongInfoPtr MXCommonTools::createSongInfoFromFileHash(const QString& hash, const QString& fileName)
{
    // Only a null hash is refused; an empty one still goes to the service.
    if (hash.isNull())
        return nullptr;
    const SongURLServices services = SongURLServices::current();
    std::optional<QVariantMap> answer;
    // The service may be unset; that is handled like a missing answer.
    if (services.downloadSongInfo)
        answer = services.downloadSongInfo(hash, true);
    if (!answer)
        qCWarning(lcLibrary, "Song tracker: no answer for %s; the record has no length, size or bit rate",
                  qPrintable(hash));
    // Without an answer the map is empty and the numbers become 0, but the record is still
    // returned with its name and hash.
    const QVariantMap a = answer.value_or(QVariantMap());
    auto s = std::make_shared<SongInfo>();
    s->setDuration(a.value(QStringLiteral("timeLength")).toDouble());
    s->setFileSize(quint32(a.value(QStringLiteral("fileSize")).toLongLong()));
    // Divides before narrowing: 320000 becomes 320, while 320000 itself would not fit into 16
    // bits.
    s->setBitrate(quint16(a.value(QStringLiteral("bitRate")).toLongLong() / 1000));
    s->setFileName(fileName);
    s->setStrFileHash(hash);
    return s;
}

bool MXCommonTools::isIpodMusicExist(const QString& url)
{
    // Fetches the whole device song list on each call, so asking for many songs in a loop is
    // costly. The URL must match exactly; an empty library gives false.
    const QList<DeviceMusicLibrary::Item> items = DeviceMusicLibrary::defaultMediaLibrary()->songsQuery();
    return std::any_of(items.cbegin(), items.cend(),
                       [&url](const DeviceMusicLibrary::Item& item) { return item.assetURL == url; });
}
