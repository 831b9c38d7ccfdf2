#pragma once

#include "playback/PlayState.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Holds the play state and announces each change as "PALY_STATE" (object the manager, user info
// "CurState" and "PreState", each a PlayState). Posts go to the main thread, except
// PlayStateBufferProgress and PlayStateRestored, which are posted at once on the announcing
// thread. Each post carries the pair as it was when the change was made, so that no state is lost
// when changes follow each other quickly, and posts reach the main thread's observers in the order
// the changes were made, wherever they were made: they wait in one line, which the main thread
// empties in order whenever a change reaches it. The payload's "object" is the announcing object's
// address, for identity only.
class PlayManager {
public:
    // isPlayOnline tells whether announcing threads need not wait for the main thread's post.
    explicit PlayManager(std::function<bool()> isPlayOnline = {});

    void changeStateNotify(int state);
    void changeState(int state);
    void notifyNormalStateToMainThread();
    // changeStateNotify in two halves, for a thread that holds a lock the main thread may wait
    // for: the change and its place in the line are taken under that lock, so that a change made
    // after it is posted after it; the post, which may wait for the main thread, after the lock
    // is left. A change the main thread makes meanwhile posts the ones in line before its own.
    void changeStateInLine(int state);
    void postChangesInLine();
    void notifyNormalState();
    // "PALY_INFO" with the number n, on the calling thread.
    void notifySpecialPlayInfo(int n);

    int curPlayState() const;
    int prePlayState() const;
    bool isPlayLocalOrPod() const { return false; }

    // The local player as the manager drives and asks it; an empty member does nothing.
    struct LocalPlayer {
        std::function<bool()> play; // false when the player refuses to start
        std::function<void()> pause;
        std::function<void()> stop;
        std::function<bool()> isPlaying;
        std::function<double()> currentTime;
        std::function<bool(double)> seek; // false when the player cannot move
        std::function<bool()> canSeek;
        std::function<void(float)> setVolume;
        std::function<bool()> holdsSong; // a song is loaded, playing, paused or played out
    };

    // Act on the local player's sound, then announce (play: 2, pause: 4, stop: 3). A player that
    // refuses to play is reported as "nextmusic" before the announcement.
    void play();
    void pause();
    void stop();
    void playWithoutNotify();
    void pauseWithoutNotify();
    void stopWithoutNotify();
    // Without a local player nothing plays locally and the controls only announce.
    void setLocalPlayer(LocalPlayer player);
    bool isplaying() const;
    double currentTime() const;
    // Moves the local player to seconds; false without one that can move.
    bool setCurrentTime(double seconds);
    bool canSeek() const;
    // Whether the local player holds a song; false without a local player.
    bool holdsSong() const;
    // The local player's volume, 0 silent to 1.
    void setVolume(float volume);

private:
    // Changes not yet posted, oldest first; shared with the calls queued for the main thread,
    // which may run after the manager is gone.
    struct Line {
        std::mutex mutex;
        std::deque<std::pair<int, int>> changes; // current and previous state
    };

    static bool postedAtOnce(int state);
    static void post(const void* object, int cur, int pre);
    // On the main thread: posts the changes in line, in order.
    static void postLine(Line& line, const void* object);
    void lineUpLocked();
    // The installed player, copied under the lock so that it is called outside it.
    LocalPlayer localPlayer() const;

    std::function<bool()> m_isPlayOnline;
    LocalPlayer m_local;
    mutable std::mutex m_mutex;
    int m_preState = 0;
    int m_curState = 0;
    std::shared_ptr<Line> m_line = std::make_shared<Line>();
};
