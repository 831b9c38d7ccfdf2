#pragma once

#include "playback/PlayEngine.h"
#include "playback/PlayFlags.h"
#include "support/SettleWork.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <functional>

// Stands in for the playback engine: records what it is asked and plays nothing. prePlay may
// arrive on another thread.
class FakePlayEngine : public PlayEngine {
public:
    struct PlayCall {
        SongInfoPtr song;
        bool online = false;
    };

    int mode = 0;
    int streamState = 0;
    bool playing = false;
    std::atomic<bool> playOnline{false};
    double position = 0; // seconds into the song
    std::atomic<double> duration{0};

    int playMode() const override { return mode; }
    SongInfoPtr curPlaySongInfo() const override
    {
        if (onSongAsked)
            onSongAsked();
        QMutexLocker l(&m_lock);
        return m_song;
    }
    void setCurPlaySongInfo(const SongInfoPtr& song) override
    {
        QMutexLocker l(&m_lock);
        m_song = song;
    }
    QString curPlayMusicURL() const override
    {
        QMutexLocker l(&m_lock);
        return m_url;
    }
    void setCurPlayMusciURL(const QString& url) override
    {
        QMutexLocker l(&m_lock);
        m_url = url;
    }
    int state() const override { return streamState; }
    bool IsPlayOnline() const override { return playOnline; }
    bool isPlaying() const override { return playing; }

    void pauseAudio() override { record(QStringLiteral("pause")); }
    // As the engine's toggle: a pause while playing, else play on.
    void playOrPauseAudio() override { record(playing ? QStringLiteral("pause") : QStringLiteral("play")); }
    void stopAudio() override
    {
        if (onStop)
            onStop();
        record(QStringLiteral("stop"));
    }
    void stopLocalAudio() override { record(QStringLiteral("stopLocal")); }
    void prePlay(const SongInfoPtr& song, bool online) override
    {
        {
            QMutexLocker l(&m_lock);
            m_plays.append({song, online});
            // The engine makes the song it is given its current song.
            if (song)
                m_song = song;
        }
        if (onPlay)
            onPlay(song);
    }
    void openPlaySong() override { record(QStringLiteral("open")); }
    void setIsPlayed(bool) override {}
    void setSongNameToPlay(const QString& name) override
    {
        QMutexLocker l(&m_lock);
        songNameToPlay = name;
    }
    void setCurSongTitle(const QString& title) override
    {
        QMutexLocker l(&m_lock);
        title_ = title;
    }
    void setPlayOnline(bool online) override { playOnline = online; }
    void setCasualListName(const QString& name) override
    {
        QMutexLocker l(&m_lock);
        casualListName_ = name;
    }
    void setMusicDuration(double seconds) override { duration = seconds; }
    void changeStateNotify(int state) override { record(QStringLiteral("state %1").arg(state)); }
    QString cacheMusicPathName(const QString& storedPath) const override { return storedPath; }
    double currentTime() const override { return position; }
    void prepareForFirstSong() override { ++readied; }

    QList<PlayCall> plays() const
    {
        QMutexLocker l(&m_lock);
        return m_plays;
    }
    QStringList calls() const
    {
        QMutexLocker l(&m_lock);
        return m_calls;
    }
    QString title() const
    {
        QMutexLocker l(&m_lock);
        return title_;
    }
    QString casualListName() const
    {
        QMutexLocker l(&m_lock);
        return casualListName_;
    }
    QString songNameToPlay;
    // Called as each song is asked for, once it is the current one: a test acts there as the user
    // does while a song starts. Set it before the songs are played.
    std::function<void(const SongInfoPtr&)> onPlay;
    // Called on the asking thread as the current song is asked for. Set it before any thread asks.
    std::function<void()> onSongAsked;
    // Called on the asking thread as the engine is told to stop, before it is recorded.
    std::function<void()> onStop;
    // How often the engine was asked to ready the first song.
    std::atomic<int> readied{0};

private:
    void record(const QString& call)
    {
        QMutexLocker l(&m_lock);
        m_calls.append(call);
    }

    mutable QMutex m_lock;
    SongInfoPtr m_song;
    QString m_url;
    QString title_;
    QString casualListName_;
    QList<PlayCall> m_plays;
    QStringList m_calls;
};

// The fake as the process's engine for a test's scope. At its end the work the test left (a play
// handed to a thread of its own) settles before the engine goes, and no song counts as restored.
class InstalledFakePlayEngine : public FakePlayEngine {
public:
    InstalledFakePlayEngine() { PlayEngine::setInstance(this); }
    ~InstalledFakePlayEngine() override
    {
        settleWork();
        PlayEngine::setInstance(nullptr);
        g_isFirstPlayLocalMusic = false;
    }
};
