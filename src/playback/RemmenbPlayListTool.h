#pragma once

#include "library/SongInfo.h"

#include <QList>
#include <QMutex>
#include <QVariantList>

#include <atomic>
#include <optional>

// Keeps the latest (index, song, songs) of the normal queue in memory while the play controls
// and the play helpers move through it, and writes and reads the stored form of that record
// under the settings key "userPlayList".
class RemmenbPlayListTool {
public:
    struct Remembered {
        QList<SongInfoPtr> songs;
        SongInfoPtr song;
        qint32 index = 0;
    };

    static std::shared_ptr<RemmenbPlayListTool> getRemmenbPlayListToolStance();
    // Drops the instance; for tests.
    static void reset();

    // Remembers the triple when songs is not empty and 0 <= index < its count.
    void remmenbPlayListSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs);
    // Remembers the current queue at its play index with the engine's song.
    void addPlayMusicList();
    // The triple last remembered, if any.
    std::optional<Remembered> playListArray() const;
    void beginInsertToPlist();
    // Stores the fuller record (with the high-quality hash, its size and the page path).
    void storeRemmenbPlaySong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs);
    void playRemmenbPlaySong(const QVariantList& stored);

    qint32 currentSongIndex() const { return m_currentSongIndex; }
    void setCurrentSongIndex(qint32 index) { m_currentSongIndex = index; }

    // The stored record of the queue when the application goes to the background: written
    // unless there is no queue or a radio queue plays; without an engine song only the song
    // list is stored. Main thread.
    static void saveUserPlayList();
    // The start-up restore: rebuilds the stored queue and opens its song without sound, unless
    // a normal queue with songs already exists or the record has another shape.
    static void playLastSongThreadProc();

private:
    mutable QMutex m_lock;
    std::optional<Remembered> m_playListArray;
    std::atomic<qint32> m_currentSongIndex{0};
};
