#include "foundation/MXCommonTools.h"

#include "foundation/NSStringMD5.h"
#include "foundation/fileengine.h"
#include "library/CacheDBManager.h"
#include "library/ManageAllMusic.h"
#include "platform/AppThreads.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/EngineStatistics.h"
#include "playback/NormalPlayQueue.h"
#include "playback/PlayEngine.h"
#include "playback/PlayFlags.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlaybackLog.h"
#include "playback/RandomPlayQueue.h"
#include "playback/RemmenbPlayListTool.h"
#include "settings/OfflineMgr.h"
#include "statistic/UserActionMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QMutex>

#include <atomic>

namespace {

std::atomic<bool> g_isFirstListPlay{true};

QMutex g_titleMutex;
std::function<void(const QString&)> g_titleHandler;

// Whether an online song has a copy on the device that plays without the network.
bool hasCopyOnDevice(const SongInfo& song)
{
    const QString hash = song.strFileHash();
    if (ManageAllMusic::isLocalMusicExistByHash(hash) || ManageAllMusic::isOfflineMusicExistByHash(hash))
        return true;
    const QString cached = CacheDBManager::cacheMusicPathLikeName(song.fileName());
    PlayEngine* engine = PlayEngine::instance();
    return !cached.isNull() && engine && fileengine::isFileExistByFullPath(engine->cacheMusicPathName(cached));
}

// Where play-next songs go: after the last marked song, else after the playing song (whose
// index the queue then takes), else at the end; at 0 while nothing plays.
qint32 playLaterPlace(PlayQueueBase& queue)
{
    const auto songs = queue.songs();
    qint32 lastMarked = -1;
    for (qint32 i = qint32(songs.size()) - 1; i >= 0; --i) {
        if (songs[i] && songs[i]->isPrioritySong()) {
            lastMarked = i;
            break;
        }
    }
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr cur = engine ? engine->curPlaySongInfo() : nullptr;
    if (!cur)
        return 0;
    if (lastMarked >= 0)
        return lastMarked + 1;
    qint32 k = queue.songInfoIndexForSongInfo(cur);
    if (k < 0 && !cur->strFileHash().isEmpty())
        k = queue.songInfoIndexForHash(cur->strFileHash());
    if (k < 0 && !cur->fileName().isEmpty())
        k = queue.songInfoIndexForSongName(cur->fileName());
    if (k >= 0 && k < queue.songCount()) {
        queue.setCurPlayIndex(k);
        return k + 1;
    }
    return queue.songCount();
}

// A radio queue refuses play-next songs; with no queue a normal one is made. Null when refused.
PlayQueuePtr queueForPlayLater()
{
    const auto mgr = PlayQueueMgr::playQueueMgr();
    auto queue = mgr->curPlayQueue();
    if (queue && queue->queueType() == PlayQueueBase::TypeRadio) {
        platform::NotificationCenter::postToDefaultCenter("cannot_play_later_for_radio_playing");
        return nullptr;
    }
    if (!queue) {
        mgr->setEditMode(1);
        queue = mgr->buildPlayQueue(PlayQueueBase::TypeNormal);
    }
    return queue;
}

// Online songs carry the page they were put in the queue from, for the report of their play.
void giveOnlineSongsPage(const QList<SongInfoPtr>& songs, int page)
{
    for (const auto& s : songs)
        if (s && s->isOnline())
            s->setFromPageID(page);
}

QList<SongInfoPtr> markedClones(const QList<SongInfoPtr>& songs)
{
    QList<SongInfoPtr> clones;
    for (const auto& s : songs) {
        if (!s)
            continue;
        SongInfoPtr c = MXCommonTools::cloneSongInfo(s.get());
        c->setIsPrioritySong(true);
        clones.append(c);
    }
    return clones;
}

// Whether the songs went into the queue (not while a radio station plays). One song takes the
// page it was put from also when it plays at once on an empty queue; several take it only when
// they go into a queue that has songs.
bool insertPlayLater(const QList<SongInfoPtr>& songs, bool pagedWhenPlayedAtOnce)
{
    auto queue = queueForPlayLater();
    if (!queue)
        return false;
    const int page = EngineStatistics::curPageClass();
    const QList<SongInfoPtr> clones = markedClones(songs);
    if (clones.isEmpty())
        return false;
    if (queue->songCount() < 1) {
        if (pagedWhenPlayedAtOnce)
            giveOnlineSongsPage(clones, page);
        MXCommonTools::playQueueAtOnce(clones);
        return true;
    }
    giveOnlineSongsPage(clones, page);
    queue->insertSongs(clones, playLaterPlace(*queue));
    const auto mgr = PlayQueueMgr::playQueueMgr();
    mgr->notifyQueueContentChanged();
    mgr->setEditMode(1);
    return true;
}

// The file a song address names inside one song folder, or a null text when the address is not
// in that folder or would leave it. The real folders are looked up once for a whole batch of
// songs: two lookups of every folder on the way for each song took seconds for thirty thousand.
class SongFolderCheck {
public:
    QString pathInside(const QString& songURL, const QString& folderName)
    {
        const qsizetype at = songURL.indexOf(folderName);
        if (at < 0)
            return {};
        const QString folder = QDir::cleanPath(fileengine::GetDocumentPath() + u'/' + folderName);
        const QString rest = songURL.mid(at + folderName.size() + 1);
        const QString path = QDir::cleanPath(folder + u'/' + rest);
        if (rest.isEmpty() || !path.startsWith(folder + u'/'))
            return {};
        // A linked folder on the way could lead out of the song folder: the real folder that
        // holds the file must lie inside the real song folder.
        const QString parent = QFileInfo(path).absolutePath();
        const auto known = m_parentInside.constFind(parent);
        if (known != m_parentInside.cend())
            return *known ? path : QString();
        auto realFolder = m_realFolders.constFind(folder);
        if (realFolder == m_realFolders.cend())
            realFolder = m_realFolders.insert(folder, QFileInfo(folder).canonicalFilePath());
        const QString realParent = QFileInfo(parent).canonicalFilePath();
        const bool inside =
            !realFolder->isEmpty() && (realParent == *realFolder || realParent.startsWith(*realFolder + u'/'));
        m_parentInside.insert(parent, inside);
        return inside ? path : QString();
    }

    // Removes the song's file when its address names one inside a song folder; never a folder.
    bool deleteSongFile(const QString& songURL)
    {
        QString path;
        if (songURL.contains(QStringLiteral("mxmusic")))
            path = pathInside(songURL, QStringLiteral("mxmusic"));
        else if (songURL.contains(QStringLiteral("ShareSongs")))
            path = pathInside(songURL, QStringLiteral("ShareSongs"));
        // Only a file goes: never a folder, so an address ending in the folder name removes
        // nothing.
        if (path.isNull() || !QFileInfo(path).isFile())
            return false;
        return fileengine::DeleteFileAtPath(path);
    }

private:
    QHash<QString, QString> m_realFolders;
    QHash<QString, bool> m_parentInside;
};

} // namespace

void MXCommonTools::resetFirstListPlay() { g_isFirstListPlay = true; }

void MXCommonTools::playNetListSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs)
{
    g_isFirstPlayLocalMusic = false;
    g_isFirstClickPlaylMusic = true;
    RemmenbPlayListTool::getRemmenbPlayListToolStance()->remmenbPlayListSong(index, song, songs);
    const int page = EngineStatistics::curPageClass();

    const auto mgr = PlayQueueMgr::playQueueMgr();
    mgr->setEditMode(0);
    auto queue = mgr->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs(songs);
    giveOnlineSongsPage(songs, page);
    queue->setCurPlayIndex(index);
    mgr->notifyQueueContentChanged();
    if (!g_isFirstListPlay)
        RandomPlayQueue::randomPlayQueue()->initRandomPlayQueue(queue->songs());
    g_isFirstListPlay = false;
    platform::NotificationCenter::postToDefaultCenter("play_mode_enable");

    if (!song)
        return;
    if (song->isOnline() && OfflineMgr::shareOfflineMgr()->isOffline() && !hasCopyOnDevice(*song)) {
        platform::NotificationCenter::postToDefaultCenter("is_connect_net");
        return;
    }
    notifyShowCurrentSongTitle(song->musictitle());
    PlayEngine* engine = PlayEngine::instance();
    if (!engine)
        return;
    engine->setIsPlayed(true);
    engine->setSongNameToPlay(song->fileName());
    engine->stopLocalAudio();
    platform::AppThreads::start([engine, song] { engine->prePlay(song, song->isOnline()); });
    UserActionMgr::shareInstance()->addSongPlayAction();
}

void MXCommonTools::playLocalSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs)
{
    playNetListSong(index, song, songs);
}

void MXCommonTools::playCloudSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs)
{
    playNetListSong(index, song, songs);
}

void MXCommonTools::addRemmenberPlayList(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs)
{
    if (songs.isEmpty())
        return;
    const auto mgr = PlayQueueMgr::playQueueMgr();
    mgr->setEditMode(0);
    auto queue = mgr->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSongs(songs);
    queue->setCurPlayIndex(index);
    notifyShowCurrentSongTitle(song ? song->musictitle() : QString());
    PlayEngine* engine = PlayEngine::instance();
    if (!engine || !song)
        return;
    engine->setIsPlayed(false);
    engine->setSongNameToPlay(song->fileName());
    engine->setCurPlayMusciURL(song->songURL());
    engine->setCurPlaySongInfo(song);
    engine->openPlaySong();
}

void MXCommonTools::playLater(const SongInfoPtr& song)
{
    if (song && insertPlayLater({song}, true))
        UserActionMgr::shareInstance()->addPlayLaterAction();
}

void MXCommonTools::playQueueLater(const QList<SongInfoPtr>& songs)
{
    if (insertPlayLater(songs, false))
        UserActionMgr::shareInstance()->addMorePlayLaterAction();
}

void MXCommonTools::playQueueAtOnce(const QList<SongInfoPtr>& songs)
{
    const auto mgr = PlayQueueMgr::playQueueMgr();
    auto queue = mgr->curPlayQueue();
    if (!queue || queue->queueType() == PlayQueueBase::TypeRadio) {
        mgr->setEditMode(1);
        queue = mgr->buildPlayQueue(PlayQueueBase::TypeNormal);
    }
    queue->insertSongs(songs, 0);
    RandomPlayQueue::randomPlayQueue()->initRandomPlayQueue(queue->songs());
    const SongInfoPtr first = queue->songInfoForIndex(0);
    queue->setCurPlayIndex(0);
    if (!first)
        return;
    if (PlayEngine* engine = PlayEngine::instance()) {
        engine->setCurSongTitle(first->musictitle());
        engine->prePlay(first, first->isOnline());
    }
    notifyShowCurrentSongTitle(first->musictitle());
    mgr->notifyQueueContentChanged();
    mgr->setEditMode(1);
}

bool MXCommonTools::isPlayingSong(const SongInfoPtr& song)
{
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr cur = engine ? engine->curPlaySongInfo() : nullptr;
    if (!song || !cur)
        return false;
    const QString curTitle = cur->musictitle();
    const QString title = song->musictitle();
    const bool titlesMatch =
        !curTitle.isNull() && (curTitle == title || NSStringMD5::mxsquareBrackets(curTitle) == title);
    if (!titlesMatch)
        return song->songURL().isNull() && cur->fileName() == song->fileName();
    if (song->isOnline()) {
        const int kind = g_playListType;
        return (kind != PlayListLocal && kind != PlayListRecentOrFavor) || curTitle == title;
    }
    if (!cur->strFileHash().isEmpty() && isHashEqual(cur->strFileHash(), song->strFileHash()))
        return true;
    return !cur->songURL().isNull() && cur->songURL() == song->songURL();
}

void MXCommonTools::deleteLocalSongInfoArray(const QList<SongInfoPtr>& songs)
{
    SongFolderCheck folders;
    for (const auto& s : songs) {
        if (s)
            folders.deleteSongFile(s->songURL());
    }
}

bool MXCommonTools::deleteLocalSongInfo(const SongInfoPtr& song)
{
    return song && !song->songURL().isNull() && deleteLocalSongInfoByPath(song->songURL());
}

bool MXCommonTools::deleteLocalSongInfoByPath(const QString& songURL)
{
    return SongFolderCheck().deleteSongFile(songURL);
}

void MXCommonTools::notifyShowCurrentSongTitle(const QString& title)
{
    std::function<void(const QString&)> handler;
    {
        QMutexLocker lock(&g_titleMutex);
        handler = g_titleHandler;
    }
    if (handler)
        handler(title);
    QVariantMap info;
    if (!title.isNull())
        info.insert(QStringLiteral("object"), title);
    // Observers hear it on the main thread after this call returns, from any caller.
    QMetaObject::invokeMethod(QCoreApplication::instance(), platform::handOff([info] {
                                  platform::NotificationCenter::defaultCenter()->post(
                                      QStringLiteral("show_current_song_title"), info);
                              }),
                              Qt::QueuedConnection);
}

void MXCommonTools::setCurSongTitleHandler(std::function<void(const QString&)> handler)
{
    QMutexLocker lock(&g_titleMutex);
    g_titleHandler = std::move(handler);
}

bool MXCommonTools::playLocalSongWhenExist(const SongInfo* song)
{
    if (!song)
        return false;
    const MusicInfoPtr row = ManageAllMusic::createMusicInfoKey(QStringLiteral("musichash"), song->strFileHash());
    if (!row)
        return false;
    PlayEngine* engine = PlayEngine::instance();
    if (!engine) {
        qCWarning(lcPlayback, "No engine to play the local copy of %s", qPrintable(song->fileName()));
        return false;
    }
    if (row->fileURL() != engine->curPlayMusicURL()) {
        engine->stopAudio();
        // The whole play request: the engine plays only the song it was last asked for by name.
        engine->prePlay(row, false);
    }
    return true;
}
