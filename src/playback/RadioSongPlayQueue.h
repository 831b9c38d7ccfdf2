#pragma once

#include "playback/CasualSongList.h"
#include "playback/PlayQueueBase.h"

#include <optional>

// The queue of one radio station. The next song comes from the station's list, which grows
// while songs arrive; there is no wrap at either end and the play mode does not matter.
class RadioSongPlayQueue : public PlayQueueBase {
public:
    SongInfoPtr nextSong(int mode, const SongInfoPtr& curSong, bool isManual) override;
    SongInfoPtr previousSong(int mode, const SongInfoPtr& curSong) override;
    qint32 queueType() const override { return TypeRadio; }
    void insertSongs(const QList<SongInfoPtr>& songs, qint32 index) override;

    // Up to 5 songs before the given one, nearest first; std::nullopt when it is not queued.
    std::optional<QList<SongInfoPtr>> historySongs(const SongInfoPtr& song) const;
    bool isHistorySong(const SongInfoPtr& song) const;
    void deleteHistory();
    void deleteArray(const QList<SongInfoPtr>& songs);

    // The station list registered under the name (nullptr when absent).
    void setCurSongList(const QString& name);
    CasualSongListPtr curRadioSongList() const;
    void setCurRadioSongList(const CasualSongListPtr& list);
    QString curRadioName() const;
    void setCurRadioName(const QString& name);
    void setCurImage(const QImage& image) { setImage(image); }

private:
    mutable QMutex m_radioLock;
    CasualSongListPtr m_curRadioSongList;
    QString m_curRadioName;
};
