#include "playback/AppSongList.h"

#include "foundation/MXCommonTools.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

template <typename Pred> qint32 firstIndex(const QList<SongInfoPtr>& songs, Pred pred)
{
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (songs[i] && pred(*songs[i]))
            return qint32(i);
    }
    return -1;
}

} // namespace

void AppSongList::clearAllSongs()
{
    QMutexLocker lock(&m_songsLock);
    m_songs.clear();
}

void AppSongList::addSongs(const QList<SongInfoPtr>& songs)
{
    QMutexLocker lock(&m_songsLock);
    for (const auto& s : songs) {
        if (s)
            m_songs.append(s);
    }
}

void AppSongList::addSong(const SongInfoPtr& song)
{
    if (!song)
        return;
    QMutexLocker lock(&m_songsLock);
    m_songs.append(song);
}

void AppSongList::addSongAtFront(const SongInfoPtr& song)
{
    if (!song)
        return;
    QMutexLocker lock(&m_songsLock);
    m_songs.prepend(song);
}

void AppSongList::insertSongsAt(const QList<SongInfoPtr>& songs, qint32 index)
{
    QMutexLocker lock(&m_songsLock);
    if (index < 0 || index > m_songs.size())
        return;
    for (const auto& s : songs) {
        if (s)
            m_songs.insert(index++, s);
    }
}

void AppSongList::deleteSongAtIndex(qint32 index)
{
    QMutexLocker lock(&m_songsLock);
    if (index >= 0 && index < m_songs.size())
        m_songs.removeAt(index);
}

void AppSongList::deleteSong(const SongInfoPtr& song)
{
    QMutexLocker lock(&m_songsLock);
    m_songs.removeAll(song);
}

void AppSongList::deleteSongArray(const QList<SongInfoPtr>& songs)
{
    QMutexLocker lock(&m_songsLock);
    m_songs.removeIf([&](const SongInfoPtr& s) { return songs.contains(s); });
}

void AppSongList::deleteSongArrayBySongURL(const QList<SongInfoPtr>& songs)
{
    for (const auto& s : songs) {
        if (s)
            deleteSongAtIndex(songInfoIndexForURL(s->songURL()));
    }
}

void AppSongList::deleteSongArrayBySongName(const QList<SongInfoPtr>& songs)
{
    for (const auto& s : songs) {
        if (s)
            deleteSongAtIndex(songInfoIndexForSongName(s->fileName()));
    }
}

void AppSongList::deleteSongsBySongURL(const QString& url)
{
    QMutexLocker lock(&m_songsLock);
    m_songs.removeIf([&](const SongInfoPtr& s) {
        const QString own = s ? s->songURL() : QString();
        return !own.isNull() && own == url;
    });
}

void AppSongList::deleteSongsBySongURLs(const QSet<QString>& urls)
{
    if (urls.isEmpty())
        return;
    QMutexLocker lock(&m_songsLock);
    m_songs.removeIf([&](const SongInfoPtr& s) {
        const QString own = s ? s->songURL() : QString();
        return !own.isNull() && urls.contains(own);
    });
}

namespace {

// The text a key compares, null where that key finds nothing: hashes compare without regard to
// case, a URL must not be empty, a file name must not be null.
QString keyText(const SongInfo& song, AppSongList::Key key)
{
    switch (key) {
    case AppSongList::Key::URL: {
        const QString url = song.songURL();
        return url.isEmpty() ? QString() : url;
    }
    case AppSongList::Key::Hash: {
        const QString hash = song.strFileHash();
        return hash.isEmpty() ? QString() : hash.toCaseFolded();
    }
    case AppSongList::Key::FileName: return song.fileName();
    }
    return {};
}

} // namespace

void AppSongList::deleteFirstFound(const QList<SongInfoPtr>& songs, const QList<Key>& keys)
{
    QMutexLocker lock(&m_songsLock);
    // For each key, the entries of each text in their order.
    std::vector<QHash<QString, std::deque<qsizetype>>> byKey(keys.size());
    for (qsizetype i = 0; i < m_songs.size(); ++i) {
        if (!m_songs[i])
            continue;
        for (qsizetype k = 0; k < keys.size(); ++k)
            if (const QString text = keyText(*m_songs[i], keys[k]); !text.isNull())
                byKey[k][text].push_back(i);
    }
    std::vector<bool> gone(size_t(m_songs.size()), false);
    for (const SongInfoPtr& song : songs) {
        if (!song)
            continue;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const QString text = keyText(*song, keys[k]);
            const auto found = text.isNull() ? byKey[k].end() : byKey[k].find(text);
            if (found == byKey[k].end())
                continue;
            std::deque<qsizetype>& entries = found.value();
            while (!entries.empty() && gone[size_t(entries.front())])
                entries.pop_front();
            if (entries.empty())
                continue;
            gone[size_t(entries.front())] = true;
            break;
        }
    }
    QList<SongInfoPtr> kept;
    kept.reserve(m_songs.size());
    for (qsizetype i = 0; i < m_songs.size(); ++i)
        if (!gone[size_t(i)])
            kept.append(m_songs[i]);
    m_songs = std::move(kept);
}

QImage AppSongList::image() const
{
    QMutexLocker lock(&m_songsLock);
    return m_image;
}

void AppSongList::setImage(const QImage& image)
{
    QMutexLocker lock(&m_songsLock);
    m_image = image;
}

SongInfoPtr AppSongList::songInfoForIndex(qint32 index) const
{
    const auto snapshot = songs();
    return index >= 0 && index < snapshot.size() ? snapshot[index] : nullptr;
}

qint32 AppSongList::songInfoIndexForSongInfo(const SongInfoPtr& song) const
{
    if (!song)
        return -1;
    return qint32(songs().indexOf(song));
}

SongInfoPtr AppSongList::songInfoForURL(const QString& url) const { return songInfoForIndex(songInfoIndexForURL(url)); }

qint32 AppSongList::songInfoIndexForURL(const QString& url) const
{
    if (url.isNull())
        return -1;
    return firstIndex(songs(), [&](const SongInfo& s) {
        const QString own = s.songURL();
        return !own.isNull() && own == url;
    });
}

qint32 AppSongList::songInfoIndexForHash(const QString& hash) const
{
    if (hash.isEmpty())
        return -1;
    return firstIndex(songs(), [&](const SongInfo& s) { return MXCommonTools::isHashEqual(s.strFileHash(), hash); });
}

qint32 AppSongList::songInfoIndexForSongName(const QString& name) const
{
    if (name.isNull())
        return -1;
    return firstIndex(songs(), [&](const SongInfo& s) {
        const QString own = s.fileName();
        return !own.isNull() && own == name;
    });
}
