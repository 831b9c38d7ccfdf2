#pragma once

#include "library/SongInfo.h"
#include "playback/PlayQueueBase.h"

#include <atomic>
#include <functional>

class PlayEngine;

// Turns next, previous and play/pause into a song for the engine: asks the current queue by the
// engine's play mode, moves the queue's play index, remembers the normal queue, asks the radio
// data for more songs when a station runs short, shows the title and hands the song over. Runs
// on the caller's thread; the engine plays on threads of its own.
class PlayMgr {
public:
    static std::shared_ptr<PlayMgr> shareInstance();
    // Drops the instance; for tests.
    static void reset();
    // The id of the radio station that plays, from the radio data; without it the station list
    // keeps its own index.
    static void setCurrentRadioIdSource(std::function<int()> source);

    // isManual: the user asked (YES) or the song ended by itself (NO).
    void playNextMusic(bool isManual);
    void playPreMusic(bool isManual);
    void PlayOrPause();
    void playCurrMusic();

    qint32 casualListenLastRequestCount() const { return m_casualListenLastRequestCount; }
    void setCasualListenLastRequestCount(qint32 count) { m_casualListenLastRequestCount = count; }

private:
    // Rebuilds the random order when it holds fewer songs than the queue.
    static void keepRandomOrder(const PlayQueueBase& queue);
    static SongInfoPtr currentSong(const PlayQueueBase& queue, PlayEngine& engine);
    static void rememberNormalQueue(const PlayQueueBase& queue, qint32 index, const SongInfoPtr& song);
    void playAt(PlayQueueBase& queue, qint32 index, const SongInfoPtr& song, PlayEngine& engine);

    std::atomic<qint32> m_casualListenLastRequestCount{0};
};
