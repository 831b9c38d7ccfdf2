#pragma once

#include "library/SongInfo.h"

#include <QString>

// What the queues, the play controls and the play helpers ask of the playback engine. The
// engine installs itself with setInstance; until one is installed instance() is nullptr and the
// callers do nothing that needs it. Tests install their own.
class PlayEngine {
public:
    virtual ~PlayEngine() = default;

    static PlayEngine* instance();
    // The caller keeps ownership; nullptr uninstalls.
    static void setInstance(PlayEngine* engine);
    // A song is one tap away (a song row is shown, a station tapped): the installed engine
    // readies what the process's first song would otherwise wait for. Any thread; cheap after
    // the first call.
    static void songWithinReach();

    // 0 list loop, 1 random, 2 repeat one.
    virtual int playMode() const = 0;
    virtual SongInfoPtr curPlaySongInfo() const = 0;
    virtual void setCurPlaySongInfo(const SongInfoPtr& song) = 0;
    virtual QString curPlayMusicURL() const = 0;
    virtual void setCurPlayMusciURL(const QString& url) = 0;
    // State of the online stream reader; 0 while it has not started.
    virtual int state() const = 0;
    virtual bool IsPlayOnline() const = 0;
    virtual bool isPlaying() const = 0;

    virtual void pauseAudio() = 0;
    // The engine's own toggle: the user's pause while a song plays, else play on.
    virtual void playOrPauseAudio() = 0;
    virtual void stopAudio() = 0;
    // Stops a local player and clears the current address and song.
    virtual void stopLocalAudio() = 0;
    // Plays the song (nullptr: plays on with the song held); returns at once.
    virtual void prePlay(const SongInfoPtr& song, bool online) = 0;
    // Announces the held song as restored without sound.
    virtual void openPlaySong() = 0;

    virtual void setIsPlayed(bool played) = 0;
    virtual void setSongNameToPlay(const QString& name) = 0;
    virtual void setCurSongTitle(const QString& title) = 0;
    // The branch the engine is in: online while a station starts, before its songs arrive.
    virtual void setPlayOnline(bool online) = 0;
    // The name of the radio song list that plays.
    virtual void setCasualListName(const QString& name) = 0;
    // The duration in seconds of the song about to play, as its record gives it.
    virtual void setMusicDuration(double seconds) = 0;
    // Announces a play state as the engine's state holder does (6: the song is over).
    virtual void changeStateNotify(int state) = 0;
    // The absolute path of a stored listening-cache path.
    virtual QString cacheMusicPathName(const QString& storedPath) const = 0;

    // Seconds into the song that plays, for the remote control.
    virtual double currentTime() const { return 0; }
    // Whether seekTo can move the song that plays.
    virtual bool canSeek() const { return false; }
    virtual void seekTo(double /*seconds*/) {}
    // Readies, once and in the background, what the first song would wait for.
    virtual void prepareForFirstSong() {}
};
