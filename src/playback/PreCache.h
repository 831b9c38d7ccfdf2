#pragma once

#include "library/SongInfo.h"
#include "playback/FileBuffer.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class HttpReadStream;

// Fetches the first quarter (and a little more) of the next online song of the queue while one
// song plays, so that the song starts from the bytes already held. One pre-cache thread at a time;
// its stream stays open and idle once finished until the next play request closes it.
class PreCache {
public:
    static std::shared_ptr<PreCache> instance();
    // Closes the stream and waits for the thread; for tests and shutdown.
    static void reset();
    // Runs after every decision (the engine resumes playback left paused by an interruption).
    static void setAfterDecision(std::function<void()> fn);

    PreCache() = default;
    ~PreCache();

    // Decides about the song after s in the current queue and starts the pre-cache thread when
    // it is an online song with no downloaded or cached copy, not pre-cached last, and no
    // pre-cache runs.
    void preCacheSong(const SongInfoPtr& s);
    // More than a quarter of the expected length is held (without a length: any byte), or all
    // that the buffer holds in memory.
    bool isPreCacheFinished() const;
    void closePreCacheStream();

    SongInfoPtr preCacheSongInfo() const;
    QByteArray preListenBytes() const;
    int preListenBufferLength() const { return m_length; }
    bool isRunning() const { return m_running; }
    // Waits until the running pre-cache thread ended; for tests.
    void waitForThread();
    // How many decisions preCacheSong has made, each with what runs after it; for tests that
    // wait for the decision of a song they started.
    int decisionsMade() const { return m_decisions; }

private:
    void preCacheSongThreadProc(SongInfoPtr record);
    void handleBytes(HttpReadStream* stream, const char* bytes, int length);

    mutable std::mutex m_mutex;
    SongInfoPtr m_record;
    FileBuffer m_buffer;
    std::atomic<int> m_length{0};
    bool m_haveHeaders = false;
    std::unique_ptr<HttpReadStream> m_stream;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_decisions{0};
};
