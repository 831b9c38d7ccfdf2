#pragma once

#include "library/SongInfo.h"
#include "platform/SharedInstance.h"
#include "playback/AudioQueue.h"
#include "playback/AudioStreamFormat.h"
#include "playback/FileBuffer.h"
#include "playback/ParkedThreads.h"
#include "playback/PlayParam.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class AudioFileStream;
class HttpReadStream;
class PlayManager;

// The one object through which the application plays online songs: a play request runs along
// detached steps (on a thread of the engine's that waits parked between requests, each step
// dropping out when a newer request arrived), the song's address is renewed at the song tracker,
// the song is streamed into memory on the network thread, parsed and fed to an audio queue of 64
// buffers on the decode thread, and every change is announced as a play state through the
// PlayManager.
//
// Locks: the engine lock (recursive) guards the stream state and every stream callback; the
// buffer mutex guards listenBuffer between the network and decode threads; the queue-buffer mutex
// guards the 64 buffers between the decode thread and the audio queue. Play states are posted
// after the engine lock is released (a state changed under it takes its place among the posts
// there: PlayManager::changeStateInLine), and nothing that waits for the main thread is done
// under it, since the main thread takes it too. All locks live as long as the engine.
class musicplayengine {
public:
    static constexpr int kNumAQBufs = 64;
    static constexpr int kAQMaxPacketDescs = 512;
    static constexpr int kReadPiece = 1200;
    // A stream cut before its announced length is resumed this many times in a row without a
    // meaningful gain (meaningfulGain()):
    // the first at once, each later one after a pause that doubles from kResumePauseMs (1, 2, 4,
    // 8 s), so that a connection lost for some seconds lets the song go on where it stopped.
    static constexpr int kMaxResumes = 5;
    static constexpr int kResumePauseMs = 1000;
    // A second of sound at 128 kbit/s: the gain that counts as progress while the song's length
    // is unknown (meaningfulGain()).
    static constexpr int kUnknownRateBytesPerSecond = 16000;
    // A stream may not bring more than this (held in a file beyond the buffer's memory bound).
    static constexpr qint64 kMaxSongBytes = 512LL * 1024 * 1024;
    // A stream that ends with fewer bytes than this is no song: the next one follows, no failure.
    static constexpr int kTooShortToPlay = 100;

    enum StreamState {
        AS_INITIALIZED = 0,
        AS_STARTING_FILE_THREAD = 1,
        AS_WAITING_FOR_DATA = 2,
        AS_FLUSHING_EOF = 3,
        AS_WAITING_FOR_QUEUE_TO_START = 4,
        AS_PLAYING = 5,
        AS_BUFFERING = 6,
        AS_STOPPING = 7,
        AS_STOPPED = 8,
        AS_PAUSED = 9
    };
    enum StopReason {
        AS_NO_STOP = 0,
        AS_STOPPING_EOF = 1,
        AS_STOPPING_USER_ACTION = 2,
        AS_STOPPING_ERROR = 3,
        AS_STOPPING_TEMPORARILY = 4
    };
    enum ErrorCode {
        AS_NO_ERROR = 0,
        AS_NETWORK_CONNECTION_FAILED = 1,
        AS_FILE_STREAM_GET_PROPERTY_FAILED = 2,
        AS_FILE_STREAM_SEEK_FAILED = 3,
        AS_FILE_STREAM_PARSE_BYTES_FAILED = 4,
        AS_FILE_STREAM_OPEN_FAILED = 5,
        AS_FILE_STREAM_CLOSE_FAILED = 6,
        AS_AUDIO_DATA_NOT_FOUND = 7,
        AS_AUDIO_QUEUE_CREATION_FAILED = 8,
        AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED = 9,
        AS_AUDIO_QUEUE_ENQUEUE_FAILED = 10,
        AS_AUDIO_QUEUE_ADD_LISTENER_FAILED = 11,
        AS_AUDIO_QUEUE_REMOVE_LISTENER_FAILED = 12,
        AS_AUDIO_QUEUE_START_FAILED = 13,
        AS_AUDIO_QUEUE_PAUSE_FAILED = 14,
        AS_AUDIO_QUEUE_BUFFER_MISMATCH = 15,
        AS_AUDIO_QUEUE_DISPOSE_FAILED = 16,
        AS_AUDIO_QUEUE_STOP_FAILED = 17,
        AS_AUDIO_QUEUE_FLUSH_FAILED = 18,
        AS_AUDIO_STREAMER_FAILED = 19,
        AS_GET_AUDIO_TIME_FAILED = 20,
        AS_AUDIO_BUFFER_TOO_SMALL = 21
    };

    // Settings key of the salt of the operator header; the built-in value answers until one is stored.
    static constexpr const char* kProxySaltKey = "proxyUniSalt";
    static constexpr const char* kProxyBuiltInSalt = "817zemia";

    // Each queue buffer is handed over with this many packets (or at the end of the data), so
    // that the decode thread and the queue's thread meet once for many packets; its size in
    // bytes for a stream whose largest packet is largestPacket.
    static constexpr quint32 kPacketsPerBuffer = 16;
    static_assert(kPacketsPerBuffer <= kAQMaxPacketDescs);
    static quint32 bufferCapacityFor(quint32 largestPacket) { return largestPacket * kPacketsPerBuffer; }
    // The queue holds about as much sound as 64 buffers of one packet: it counts as full with
    // this many packets queued, and it starts (or restarts after running dry) once 63 buffers
    // or 63 packets are queued; a song whose stream has ended (held whole) starts with its first
    // buffer, since nothing on the network can hold the rest up.
    static constexpr quint32 kQueuedPackets = kNumAQBufs;
    static constexpr quint32 kStartPackets = kNumAQBufs - 1;
    // While a song plays, the decode thread tops the queue up to twice that and sleeps until
    // fewer than kQueuedPackets are left: it wakes once for several buffers, not once a buffer.
    static constexpr quint32 kAheadPackets = 2 * kQueuedPackets;

    static std::shared_ptr<musicplayengine> CreateSingleton();
    // Readies in the background what the process's first song would otherwise wait for
    // (FirstSongWarmUp), once per engine; later calls do nothing. Not done at start-up: it
    // loads FFmpeg, whose libraries a start that plays nothing need not map. It is asked for
    // when a song comes within one tap (PlayEngine::songWithinReach), when a song was
    // remembered, and at the latest by the first play request, beside the request's road.
    void prepareForFirstSong();
    // Stops every stream and thread of the engine and forgets it; for tests and shutdown.
    static void destroySingleton();

    PlayManager* playManager() const { return m_playerMgr.get(); }

    // --- Play requests ---
    void prePlay(const SongInfoPtr& song, bool bIsPlayOnline);
    void play(const SongInfoPtr& song, bool bIsPlayOnline);
    void openPlaySong();

    // --- Current song ---
    SongInfoPtr curPlaySongInfo() const;
    void setCurPlaySongInfo(const SongInfoPtr& song);
    QString curPlayMusicURL() const;
    void setCurPlayMusciURL(const QString& url);
    void setSongNameToPlay(const QString& name);
    bool isSongToPlay(const QString& name) const;
    void setIsPlayed(bool played) { m_isPlayed = played; }
    bool isPlayed() const { return m_isPlayed; }
    void setCurSongTitle(const QString& title);
    QString curSongTitle() const;
    void setMusicDuration(double d) { m_musicDuration = d; }
    double audioDuration() const { return m_musicDuration; }
    // The play mode that repeats the song that plays.
    static constexpr int kRepeatOne = 2;
    void setPlayMode(int mode);
    int playMode() const { return m_playMode; }
    bool isFirstPlayingNotify() const { return m_bFirstPlayingNotify; }
    void setIsFirstPlayingNotify(bool on) { m_bFirstPlayingNotify = on; }

    // --- Stopping ---
    void stopCurPlay();
    void stopAudio();
    void justStopAudio();
    void stopLocalAudio();

    // --- Pause controls and progress of the online stream ---
    void playAudio();
    void pauseAudio();
    // The user's pause while a song plays, else play on.
    void playOrPauseAudio();
    void pauseOnlineAudio();
    void playOnlineAudio();
    bool isPlaying() const;
    bool isPaused() const;
    // No player holds a song: never while the engine is on its online branch; for local play,
    // while the local player has no song loaded (nothing played yet, or the player let go).
    bool IsAudioNil() const;
    double audioCurrentTime();
    // Moves the song that plays, online within the received bytes, locally anywhere; remote
    // controls hear of it unless they asked for it themselves.
    void setAudioCurTime(double seconds, bool tellRemoteControls = true);
    // Whether setAudioCurTime can move the song that plays now.
    bool canSeek() const;
    void setNeedProgress(bool on) { m_bNeedProgress = on; }
    // Turning the 0.005 s pace on wakes the progress thread from a longer sleep.
    void setSendProgressRealTime(bool on);
    bool sendsProgressRealTime() const { return m_bNeedSendProgressRealTime; }
    void setSendProgressPerSec(bool on) { m_bNeedSendProgressPerSec = on; }
    void startProgressThread();
    void sendPlayProgress();

    // --- The stream ---
    void setStreamURL(const QString& url);
    void setPlayOnline(bool on) { m_bIsPlayOnline = on; }
    bool IsPlayOnline() const { return m_bIsPlayOnline; }
    void start();
    void stop();
    void pause();
    void seekToTime(double seconds);
    double progress();
    double calculatedBitRate() const;
    double duration() const;
    int state() const { return m_state; }
    int errorCode() const;
    // The failure of the song that plays (or last played), 0 when none; unlike errorCode it
    // outlives the stream, until the next song starts.
    int lastErrorCode() const;
    // What the screens tell of a song whose stream broke off and could not be had again, once it
    // ended short of its length (by more than a second of sound): the service's error answer or
    // the network's failure, in the HTTP jobs' words. Empty for any other song; until the next
    // song starts.
    QString brokenOffMessage() const;
    int curReceiveLength() const { return m_curReceiveLength; }
    void setCurReceiveLength(int n) { m_curReceiveLength = n; }
    int fileLength() const { return m_fileLength; }
    int filledBufferCount() const { return m_buffersUsedAssitant; }
    int totalBufferCount() const { return kNumAQBufs; }
    double lastProgress() const;
    // Bytes of memory the song that streams holds now.
    qint64 streamMemoryHeld();
    int playerBufSize() const { return m_playerBufSize; }
    void setPlayerBufSize(int size) { m_playerBufSize = size; }
    void playNextSong();
    bool isSongPlayBegin() const;
    // site names where the failure was found, for the log: several places raise the same code.
    bool failWithErrorCode(int code, const char* site = nullptr);
    static QString stringForErrorCode(int code);
    // An answer's Content-Length as a song's length: 0 when it sends none or no count, nullopt
    // when it announces more than a song may hold (refused before a byte is taken).
    static std::optional<int> announcedSongLength(const QMap<QByteArray, QByteArray>& headers);
    // File type of a file-name extension, for the parser.
    static quint32 hintForFileExtension(const QString& ext);
    // The operator header value sent with every song request.
    static QString proxyUniHeaderValue();

    // Starts the next-song timer: state 6 after 5 s unless a song is asked for meanwhile.
    void threadToPlayNext();

    // For tests: called on the decode thread as it queues the end of a song's data, before
    // (false) and after (true) it hands over the last buffer, so that a test can hold it there.
    static void setEndOfDataHook(std::function<void(bool lastBufferHandedOver)> hook);
    // For tests: the steps of a seek, each with the time asked for, so that a test can hold the
    // thread that makes it: the network thread takes the request (Taken) and carries it out
    // (CarriedOut, not called for a seek it ignores); the decode thread reached the end of the
    // data while one was asked for and waits for it (AwaitedAtTheEnd).
    enum class SeekStep { Taken, CarriedOut, AwaitedAtTheEnd };
    static void setSeekHook(std::function<void(SeekStep step, double seconds)> hook);
    // For tests: the first pause between resumes that bring nothing (0 or less: kResumePauseMs).
    static void setResumePause(int ms);

    // Where local songs go (file and device-library playback are not streamed here).
    // How the audio session is set up and claimed again at each play request (the audio session
    // control installs it); main thread.
    void setAudioSessionActivation(std::function<void()> activation);
    void activeAudioSessionOnUI();
    void setLocalPlayHandler(std::function<void(const SongInfoPtr&)> handler);

    // --- Spare operations: part of the engine's interface, though nothing calls them yet ---
    // State 6 two seconds from now, whether or not a song was asked for meanwhile.
    void threadToPlayNextBeta();
    // State 6 from a thread of the engine's.
    void tellToNextSong();
    // Posts "ASStatusChangedNotification" with the engine as object.
    void mainThreadStateNotification();
    // Closes the read stream, the parser and the queue; a stream under way is stopped first.
    void closeStreamPlayComponent();
    // The local branch on the calling thread, as the play road's step runs it.
    void startPlayLocal(const SongInfoPtr& song);
    // Lets the local player go (its sound stops with it).
    void releaseAudio();
    // The local player's volume, 0 silent to 1 as decoded.
    void setAudioVolume(float volume);
    // Path of a file name in the listening cache.
    static QString cacheMusicName(const QString& name);
    // A 0.01 s timer of the main thread that posts the play progress; stopMusicProgresssTimer ends it.
    void startIpodMusicProgressTimer();
    void stopMusicProgresssTimer();
    // The play progress, posted from the main thread without waiting for it.
    void avPlayerProgressProc();
    // The given position with the song's duration.
    void avPlayerProgressProcToUI(double position);
    // Stream state tests: winding up or waiting (states 1, 2, 4, 6); idle (state 0).
    bool isWaiting() const;
    bool isIdle() const { return m_state == AS_INITIALIZED; }
    int onlinePlayerState() const { return m_state; }
    quint32 bufferSize() const;
    quint32 bufferFilledSize() const;
    int seekBytesOffset() const;
    QMap<QByteArray, QByteArray> httpHeaders() const;
    quint32 bitRate() const;
    void setBitRate(quint32 bitRate);
    // Enters the current queue's record of the song into recently played as an online song (song
    // type 2, store type 1, item type 2); nothing when the queue has no record of it. The online
    // road's entry.
    void addOnlineRecentPlayItem(const SongInfoPtr& song);
    // The entry of a song replayed from its listening-cache copy, which has no record of the
    // library: the online road's, with the song's online address, by which recently played knows
    // each replay for the one song it is. The address is the one recently played holds for the
    // song's hash, else the queue record's (a record of a list just loaded has none), else the
    // song tracker's, asked on a worker (not in offline mode) so that the sound does not wait.
    void addCachedRecentPlayItem(const SongInfoPtr& song);
    // Name of the radio list that plays; a null name is kept as "".
    void setCasualListName(const QString& name);
    QString casualListName() const;
    int prePlayMode() const { return m_prePlayMode; }
    // Set as each local song starts: whether it started in random play.
    void setRandomPlay(bool on) { m_bIsRandomPlay = on; }
    bool IsRandomPlay() const { return m_bIsRandomPlay; }
    void setNextOnlineSong(bool on) { m_isNextOnlineSong = on; }
    bool isNextOnlineSong() const { return m_isNextOnlineSong; }
    void setStopForPhoneCall(bool on) { m_stopForPhoneCall = on; }
    bool IsStopForPhoneCall() const { return m_stopForPhoneCall; }
    void setStopForOutputDeviceMoved(bool on) { m_stopForOutputDeviceMoved = on; }
    bool isStopForOutputDeviceMoved() const { return m_stopForOutputDeviceMoved; }
    std::mutex& ipodLock() { return m_ipodLock; }

private:
    friend class platform::SharedInstance<musicplayengine, musicplayengine>;
    musicplayengine();
    ~musicplayengine();
    static bool isCurrent(const musicplayengine* engine);

    // The road.
    void playStep(SongInfoPtr song, bool online);
    void playSongThreadProc(SongInfoPtr song);
    void playInMainThread(PlayParam param);
    bool playOnlineSong(const SongInfoPtr& song);
    void failWithoutLocalPlayer(const SongInfoPtr& song);
    // The current queue's record of the song, marked as an online song; null when it has none.
    SongInfoPtr onlineQueueRecord(const SongInfoPtr& song) const;
    void startPlayOnline();
    void notifyTitleChange();
    bool handOverPreCache(const SongInfoPtr& song, int& received);
    void replayOnline();
    void spawn(std::function<void()> fn);
    void joinWorkers();

    // Network thread.
    void startInternal();
    // The statistics hear how long the stream's song played and from which page it was started.
    void reportOnlineSongPlayed();
    // resuming: a cut stream asked again from the byte after the last one held (the state stays).
    bool openReadStream(bool resuming = false);
    // A stream cut before its announced length is asked again from where it stopped, a few times.
    bool scheduleResume();
    int meaningfulGain(int from) const;
    bool resumeIfScheduled();
    void refetchWhenRoom(int from);
    void waitForRoom();
    // Keeps what the screens tell of a stream given up after its resumes (brokenOffMessage).
    void noteBrokenOff(int status);
    // Ends the song's data at what a stream that cannot be resumed any further brought.
    // status: the HTTP status of the answer that broke off (0: none came).
    bool playWhatArrived(int status);
    // Where the body of a resumed or handed-over stream starts; false when it cannot follow on.
    bool placeResumedBody();
    // A stream that broke off, or ended short of the song: asked again, played as far as it came,
    // or failed.
    void takeBrokenOffStream(HttpReadStream* stream);
    bool endsShortOfTheSong();
    void handleReadFromStream(HttpReadStream* stream, int event, const char* bytes, int length);
    void handleBytes(const char* bytes, int length);
    bool takeAnnouncedLength();
    bool letFailedStreamGo();
    bool waitForStopAfterFailure();
    void keepReceivedSong();
    void keepWhenHeard(bool ending);
    bool openParser();
    void zeroOnlineParam(bool keepHeaders);
    // Carries out the seek asked for last.
    void internalSeekToTime();
    bool seekLocked(double seconds, int& failure);

    // Decode thread.
    void decodeProc();
    // Starts the decode thread unless one runs.
    void startDecodeThread();
    int readForParser(char* destination, int capacity);
    bool seekForParser(qint64 pos, bool wait);
    void refetchIfLetGo(qint64 pos);
    qint64 sizeForParser();
    // Queues the end of the data, unless a seek is asked for, or under way, where it is read
    // again; false when one asked for (not yet taken) is to be waited for first.
    bool finishData();
    void takeTheEndOfData(bool hasQueue, int parserStatus);
    bool waitForSeekAskedFor();
    int startQueueLocked();
    // The end of the data is queued: the song is stopping, and the queue stops after it; m_err.
    int stopAfterQueueLocked();
    void waitForQueueToPlayDown();
    void waitAfterEnd();
    void failWithoutAudio(int parserStatus);
    void handlePropertyChange(int property);
    void handleAudioPackets(const char* bytes, quint32 numberBytes, quint32 numberPackets,
                            const AudioStreamPacketDescription* descs);
    // Takes sink, made by the caller outside the engine lock, when the queue is made.
    int createQueueLocked(std::unique_ptr<platform::AudioSink>& sink);
    int startPlayingLocked();
    // Whether the song sounds: it plays, or plays out the end of its data.
    bool soundsLocked() const;
    // progress under the engine lock; a failure to read the queue's time is left in failure.
    double progressLocked(int& failure);
    void keepProgressReached(const AudioQueue& queue);
    int pauseQueueLocked();
    void enqueueBuffer();
    void handleBufferComplete(AudioQueue::Buffer* buffer);
    void handleRunningChange(AudioQueue* queue);
    bool decodeQuitRequested() const;

    // States.
    void setState(int state);
    void setStateAndReason(int state, int reason);
    bool isFinishing() const;
    bool runLoopShouldExit() const;
    bool isDecodeStop() const;
    void setOnlineStop(bool on);
    bool isOnlineStop() const;
    void makeDecodeProcExist();
    void enqueueBufferQuit();
    void waitForStreamWork();
    bool queueHoldsBuffers();
    void joinNetworkThread();

    // Progress.
    void notifyPlayProgress();
    bool isNeedNotifyProgress() const;
    void postProgress();
    void postProgressWhilePlaying();
    bool positionToPost(double& position, bool onlyWhilePlaying);
    void sendProgress(double cur, double total);
    quint64 progressKicks();
    bool progressSleep(double seconds, quint64 kick);
    void kickProgress();
    int stopReason() const;

    std::unique_ptr<PlayManager> m_playerMgr;
    QObject m_timerContext;

    // Control side.
    std::atomic<bool> m_firstSongPrepared{false};
    std::atomic<bool> m_bIsPlayOnline{false};
    std::atomic<bool> m_bFirstPlayingNotify{false};
    std::atomic<bool> m_receivedWhole{false}; // the song came whole; not yet kept (network thread)
    std::atomic<double> m_musicDuration{0};
    std::atomic<int> m_playMode{0};
    int m_prePlayMode = 0;
    mutable std::mutex m_fieldsMutex; // the texts below
    QString m_curPlayMusicURL;
    QString m_curSongTitle;
    QString m_songNameToPlay;
    bool m_hasSongNameToPlay = false;
    mutable std::mutex m_curSongLock;
    SongInfoPtr m_curPlaySongInfo;
    std::atomic<bool> m_bNeedProgress{true};
    std::atomic<bool> m_bNeedSendProgressRealTime{false};
    std::atomic<bool> m_bNeedSendProgressPerSec{false};
    std::atomic<bool> m_isPlayed{false};
    std::mutex m_nextSongPlayedLock;
    // Held by a play request from its check that it is still the song to play through the stop
    // of what plays and, online, the start of its stream: a request that a newer one overtook
    // stops nothing the newer one started, nor starts its own stream after the newer one's stop.
    std::mutex m_roadLock;
    bool m_isNextSongPlayed = false;
    std::function<void(const SongInfoPtr&)> m_localPlayHandler;
    std::function<void()> m_audioSessionActivation; // main thread only
    QString m_casualListName;
    std::atomic<bool> m_bIsRandomPlay{false};
    std::atomic<bool> m_isNextOnlineSong{false};
    std::atomic<bool> m_stopForPhoneCall{false};
    std::atomic<bool> m_stopForOutputDeviceMoved{false};
    std::mutex m_ipodLock;
    quint64 m_ipodProgressTimer = 0; // main thread only; 0 while none runs
    void scheduleIpodProgressTick();
    // Takes the read stream, the parser and the queue from the engine and closes them.
    void closeStreamObjects();

    // Threads of the road's steps, parked between requests, and the progress thread.
    ParkedThreads m_workers;
    std::thread m_progressThread;
    std::atomic<bool> m_progressDone{false};
    // A progress post queued for the main thread and not yet run: a busy main thread gets one.
    std::atomic<bool> m_progressPosted{false};
    std::mutex m_progressMutex;
    std::condition_variable m_progressWake;
    bool m_quitting = false;
    quint64 m_progressKick = 0;

    // Stream side, under the engine lock unless atomic.
    mutable std::recursive_mutex m_lock;
    std::condition_variable_any m_stateChanged;
    QString m_url;
    std::thread m_internalThread;
    std::unique_ptr<HttpReadStream> m_stream;
    QMap<QByteArray, QByteArray> m_httpHeaders;
    bool m_hasHttpHeaders = false;
    int m_resumeFrom = 0;           // the byte the current request asks from (0: the whole song)
    int m_skipBytes = 0;            // bytes of the answer already held (a range answered from earlier)
    int m_resumeAttempts = 0;       // resumes in a row that brought no meaningfulGain()
    int m_resumeRunFrom = 0;        // the bytes held when m_resumeAttempts last started from 0
    bool m_resumedWithGain = false; // a resume of this song brought new bytes
    bool m_resumePending = false;
    // The stream's bytes are not wanted: the song's window in memory is full, or let go of the
    // bytes a seek goes back to. A request from m_resumeFrom takes its place once there is room.
    bool m_refetchPending = false;
    qint64 m_resumeDueMs = 0; // a pending resume is not asked before (the clock's monotonic time)
    QString m_brokenOffMessage; // brokenOffMessage(), under the engine lock
    int m_lastErrorCode = AS_NO_ERROR; // the failure of the current song, kept after its stream ends
    std::atomic<int> m_fileLength{0};
    // The song's length as the service gave it (the answer's Content-Length, else the song
    // tracker's size); 0 when unknown. A stream may bring no byte beyond it.
    qint64 m_announcedLength = 0;
    int m_seekByteOffset = 0;
    std::atomic<int> m_curReceiveLength{0};
    bool m_isStreamReadCompleted = false;
    bool m_discontinuous = false;
    std::atomic<bool> m_bOnelineStop{false};
    std::atomic<bool> m_seekWasRequested{false};
    bool m_pausedAtSeek = false; // under m_lock: the seek under way was asked of a paused song
    bool m_endQueued = false;    // under m_lock: the end of the data is queued; the song ends after it
    std::atomic<double> m_requestedSeekTime{0};
    std::atomic<int> m_state{AS_INITIALIZED};
    int m_stopReason = AS_NO_STOP;
    int m_errorCode = AS_NO_ERROR;
    int m_err = 0;
    std::atomic<int> m_decodeState{0}; // the decode thread: 0 none (or ended), 1 runs, 2 asked to end
    std::atomic<bool> m_networkRunning{false};
    std::thread m_decodeThread;
    std::atomic<int> m_playerBufSize{kReadPiece};

    // Parser and queue.
    std::unique_ptr<AudioFileStream> m_audioFileStream;
    std::unique_ptr<AudioQueue> m_audioQueue;
    AudioStreamBasicDescription m_asbd;
    AudioQueue::Buffer* m_audioQueueBuffer[kNumAQBufs] = {};
    bool m_inuse[kNumAQBufs] = {};            // under m_queueBuffersMutex
    quint32 m_bufferPackets[kNumAQBufs] = {}; // packets in each used buffer; under m_queueBuffersMutex
    quint32 m_packetsQueued = 0;              // their sum; under m_queueBuffersMutex
    AudioStreamPacketDescription m_packetDescs[kAQMaxPacketDescs];
    unsigned m_fillBufferIndex = 0; // under the engine lock
    quint32 m_packetBufferSize = 0;
    quint32 m_bytesFilled = 0;
    quint32 m_packetsFilled = 0;
    int m_buffersUsed = 0;
    std::atomic<int> m_buffersUsedAssitant{0};
    bool m_isCaching = false;
    qint64 m_dataOffset = 0;
    quint64 m_audioDataByteCount = 0;
    quint32 m_bitRate = 0;
    quint64 m_processedPacketsCount = 0;
    quint64 m_processedPacketsSizeTotal = 0;
    double m_sampleRate = 0;
    double m_packetDuration = 0;
    double m_seekTime = 0;
    double m_lastProgress = 0;
    std::atomic<bool> m_parserSeekPending{false};
    double m_parserSeekTime = 0;

    // The song in memory and its locks.
    FileBuffer m_listenBuffer;
    FileBuffer m_preListenBuffer;
    std::mutex m_fileBufferMutex;
    std::condition_variable m_fileBufferReadyCondition;
    std::mutex m_queueBuffersMutex;
    std::condition_variable m_queueBufferReadyCondition;
};
