#pragma once

#include "playback/PlayState.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Holds the play state and announces each change as "PALY_STATE" (object the manager, user info
// "CurState" and "PreState", each a PlayState). Posts go to the main thread, except
// PlayStateBufferProgress and PlayStateRestored, which are posted at once on the announcing
// thread. Each post carries the pair as it was when the change was made, so that no state is lost
// when changes follow each other quickly, and posts reach the main thread's observers in the order
// the changes were made, wherever they were made. The payload's "object" is the announcing object's
// address, for identity only.
class PlayManager {
public:
    // isPlayOnline tells whether announcing threads need not wait for the main thread's post.
    explicit PlayManager(std::function<bool()> isPlayOnline = {});

    void changeStateNotify(int state);
    void changeState(int state);
    void notifyNormalStateToMainThread();
    void notifyNormalState();
    // "PALY_INFO" with the number n, on the calling thread.
    void notifySpecialPlayInfo(int n);

    int curPlayState() const;
    int prePlayState() const;
    bool isPlayLocalOrPod() const { return false; }

    // The local player as the manager drives and asks it; an empty member does nothing.
    struct LocalPlayer {
        std::function<void()> play;
        std::function<void()> pause;
        std::function<void()> stop;
        std::function<bool()> isPlaying;
        std::function<double()> currentTime;
        std::function<bool(double)> seek; // false when the player cannot move
        std::function<bool()> canSeek;
        std::function<void(float)> setVolume;
        std::function<bool()> holdsSong; // a song is loaded, playing, paused or played out
    };

    // Act on the local player's sound, then announce (play: 2, pause: 4, stop: 3).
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
    // One post on its way to the main thread, counted in the manager's count until it arrives.
    class OnTheWay {
    public:
        explicit OnTheWay(std::shared_ptr<std::atomic<int>> count);
        ~OnTheWay();
        void arrive();

    private:
        std::shared_ptr<std::atomic<int>> m_count;
        std::atomic<bool> m_arrived{false};
    };

    static void post(const void* object, int cur, int pre);
    // The installed player, copied under the lock so that it is called outside it.
    LocalPlayer localPlayer() const;

    std::function<bool()> m_isPlayOnline;
    LocalPlayer m_local;
    mutable std::mutex m_mutex;
    int m_preState = 0;
    int m_curState = 0;
    // Posts made for the main thread that have not reached it yet.
    std::shared_ptr<std::atomic<int>> m_postsOnTheWay = std::make_shared<std::atomic<int>>(0);
};
