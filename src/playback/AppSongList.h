#pragma once

#include "playback/SongList.h"

#include <QImage>
#include <QSet>

#include <atomic>

// A song list with a play index and lookups by identity, URL, file hash and file name. Every
// lookup answers -1 or nullptr when nothing matches and works on a snapshot of the entries, so
// it never reads past the end while another thread removes entries.
class AppSongList : public SongList {
public:
    void clearAllSongs() override;
    void addSongs(const QList<SongInfoPtr>& songs) override;
    // Appends the record; nullptr is ignored.
    void addSong(const SongInfoPtr& song);
    void addSongAtFront(const SongInfoPtr& song);
    // Inserts the records at index, keeping their order; an index outside 0..count is ignored.
    void insertSongsAt(const QList<SongInfoPtr>& songs, qint32 index);

    void deleteSongAtIndex(qint32 index);
    // Removes every entry that is this record.
    void deleteSong(const SongInfoPtr& song);
    void deleteSongArray(const QList<SongInfoPtr>& songs);
    // For each given record, removes the entry found by its URL (or file name).
    void deleteSongArrayBySongURL(const QList<SongInfoPtr>& songs);
    void deleteSongArrayBySongName(const QList<SongInfoPtr>& songs);
    // Removes every entry whose URL equals the text.
    void deleteSongsBySongURL(const QString& url);
    // Removes, in one pass, every entry whose URL equals one of the texts: as the one-text form
    // called for each, without a pass over the list for each text.
    void deleteSongsBySongURLs(const QSet<QString>& urls);

    qint32 startIndex() const { return m_startIndex; }
    void setStartIndex(qint32 index) { m_startIndex = index; }
    qint32 curPlayIndex() const { return m_curPlayIndex; }
    void setCurPlayIndex(qint32 index) { m_curPlayIndex = index; }
    QImage image() const;
    void setImage(const QImage& image);

    SongInfoPtr songInfoForIndex(qint32 index) const;
    qint32 songInfoIndexForSongInfo(const SongInfoPtr& song) const;
    SongInfoPtr songInfoForURL(const QString& url) const;
    qint32 songInfoIndexForURL(const QString& url) const;
    // Hashes compare ignoring case; an empty hash matches nothing.
    qint32 songInfoIndexForHash(const QString& hash) const;
    qint32 songInfoIndexForSongName(const QString& name) const;

    // How an entry is found for a song: by its URL (an empty one finds nothing), its hash
    // (songInfoIndexForHash) or its file name (songInfoIndexForSongName).
    enum class Key { URL, Hash, FileName };
    // For each song in turn, removes the first entry that the first of the keys to find one
    // finds, as deleteSongAtIndex with those lookups would song after song; the entries' fields
    // are read once, where the lookups read every entry's again for each song.
    void deleteFirstFound(const QList<SongInfoPtr>& songs, const QList<Key>& keys);

private:
    std::atomic<qint32> m_startIndex{0};
    std::atomic<qint32> m_curPlayIndex{0};
    QImage m_image;
};
