#pragma once

#include "playback/PlayEngine.h"

// The engine as the queues and play controls see it: every call goes to the process-wide
// musicplayengine. install() makes it the PlayEngine of the process.
class EnginePlayControl : public PlayEngine {
public:
    static void install();
    // Undoes install: no PlayEngine, the download timer stopped and no longer following; for tests.
    static void uninstall();

    int playMode() const override;
    SongInfoPtr curPlaySongInfo() const override;
    void setCurPlaySongInfo(const SongInfoPtr& song) override;
    QString curPlayMusicURL() const override;
    void setCurPlayMusciURL(const QString& url) override;
    int state() const override;
    bool IsPlayOnline() const override;
    bool isPlaying() const override;
    void pauseAudio() override;
    void playOrPauseAudio() override;
    void stopAudio() override;
    void stopLocalAudio() override;
    void prePlay(const SongInfoPtr& song, bool online) override;
    void openPlaySong() override;
    void setIsPlayed(bool played) override;
    void setSongNameToPlay(const QString& name) override;
    void setCurSongTitle(const QString& title) override;
    void setPlayOnline(bool online) override;
    void setCasualListName(const QString& name) override;
    void setMusicDuration(double seconds) override;
    void changeStateNotify(int state) override;
    QString cacheMusicPathName(const QString& storedPath) const override;
    double currentTime() const override;
    // Online songs seek within their received bytes, local ones anywhere.
    bool canSeek() const override;
    void seekTo(double seconds) override;
    void prepareForFirstSong() override;
};
