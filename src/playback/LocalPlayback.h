#pragma once

#include "library/MusicInfo.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class LocalAudioPlayer;
class musicplayengine;

// The engine's local branch: plays a song file of the application's song folders, a file URL,
// or a device-library item through a LocalAudioPlayer, announces the play states of each
// failure, and ends a song with states 5 and 6 (object the engine) so that the next one follows.
// The engine's threads reach it through shared(), so that a reset cannot free it under them.
class LocalPlayback {
public:
    // Address kinds.
    enum Kind { KindFile = 1, KindDeviceLibrary = 2, KindOnline = 3, KindFileURL = 4 };
    // Files above this size may be refused when memory is short.
    static constexpr quint64 kLargeFile = 15ULL * 1024 * 1024;
    static constexpr quint64 kMemoryReserve = 5ULL * 1024 * 1024;

    // The instance, held for the length of a use.
    static std::shared_ptr<LocalPlayback> instance();
    static std::shared_ptr<LocalPlayback> shared() { return instance(); }
    // Drops the player (stopping its sound); for tests and shutdown.
    static void reset();
    // Makes this the local branch of the engine and the player its play manager drives.
    static void install(musicplayengine* engine);
    // Free memory in bytes; tests replace it.
    static void setFreeMemorySource(std::function<quint64()> source);

    static int musicFromFormat(const QString& url);
    // The first of the song folders that holds the stored path's file; else the last path formed.
    static QString localFilePath(const QString& storedPath);

    // The branch itself, on the play road's thread; without a song it resumes the loaded player.
    void ipodPlay(musicplayengine& engine, const SongInfoPtr& song);
    // The local record of a song path: the application's song dictionaries, else the all-music
    // table by path, else by the current song's hash. nullptr when none.
    static MusicInfoPtr musicInLocalPlayList(const QString& path, const SongInfoPtr& current);
    // Enters a local song into the recently played list; nothing without a local record.
    static void addLocalRecentPlayItem(const QString& path, const SongInfoPtr& current, int songType);

    bool isPlaying() const;
    void pause();
    // Plays the loaded player on; false when the loaded player refuses (it was stopped). With no
    // player loaded nothing refuses.
    bool resume();
    void stop();
    double duration() const;
    double currentTime() const;
    // Moves the loaded song; false without a song that can still move (none, stopped or ended).
    bool seek(double seconds);
    bool canSeek() const;
    // Whether a player is loaded (until releasePlayer lets it go).
    bool hasPlayer() const;
    // The volume of the loaded player (0 silent to 1); a player loaded later starts at 1.
    void setVolume(float volume);
    // Lets the loaded player go; its sound stops with it.
    void releasePlayer();

private:
    void playMusic(musicplayengine& engine, const SongInfoPtr& song, double duration);
    void playFile(musicplayengine& engine, const SongInfoPtr& song, double duration);
    void playDeviceItem(musicplayengine& engine, const SongInfoPtr& song, double duration);
    // Failed-song list, state 8 and the next song after a pause unless one repeats.
    void failToOpen(musicplayengine& engine, const QString& url);
    static void fetchAgain(musicplayengine& engine, const SongInfoPtr& song);
    // file: the file the player opened.
    void start(musicplayengine& engine, std::unique_ptr<LocalAudioPlayer> player, const SongInfoPtr& song,
               const QString& file, double duration, int songType);
    // A song from its listening-cache copy enters as the online song it is; any other as local.
    static void addRecentPlayItem(musicplayengine& engine, const SongInfoPtr& song, const QString& file, int songType);
    static void localPlayEndProc(musicplayengine* engine);

    mutable std::mutex m_mutex;
    std::shared_ptr<LocalAudioPlayer> m_player;
};
