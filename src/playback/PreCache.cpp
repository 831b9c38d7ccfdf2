#include "playback/PreCache.h"

#include "foundation/MXCommonTools.h"
#include "library/CacheDBManager.h"
#include "library/ManageAllMusic.h"
#include "platform/Singleton.h"
#include "playback/HttpReadStream.h"
#include "playback/PlayEngine.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlaybackLog.h"
#include "playback/musicplayengine.h"
#include "settings/NetworkMgr.h"
#include "settings/OfflineMgr.h"

#include <algorithm>

namespace {

std::mutex g_hookLock;
std::function<void()> g_afterDecision;

// The next song's fields that the pre-cache needs, in a record of its own.
SongInfoPtr recordOf(const SongInfo& next)
{
    auto r = std::make_shared<SongInfo>();
    r->setSongURL(next.songURL());
    r->setStrFileHash(next.strFileHash());
    r->setDuration(next.duration());
    r->setFileSize(next.fileSize());
    r->setSuperMp3Hash(next.superMp3Hash());
    r->setSuperMp3Size(next.superMp3Size());
    return r;
}

} // namespace

std::shared_ptr<PreCache> PreCache::instance() { return platform::Singleton<PreCache>::shared(); }

void PreCache::reset() { platform::Singleton<PreCache>::reset(); }

void PreCache::setAfterDecision(std::function<void()> fn)
{
    std::lock_guard lock(g_hookLock);
    g_afterDecision = std::move(fn);
}

PreCache::~PreCache()
{
    closePreCacheStream();
    waitForThread();
}

void PreCache::waitForThread()
{
    std::thread finished;
    {
        std::lock_guard lock(m_mutex);
        finished = std::move(m_thread);
    }
    if (finished.joinable())
        finished.join();
}

void PreCache::preCacheSong(const SongInfoPtr& s)
{
    const auto queue = PlayQueueMgr::playQueueMgr()->playQueue();
    PlayEngine* engine = PlayEngine::instance();
    if (!MXCommonTools::isOSVersion_4_1() && s && queue && engine) {
        const SongInfoPtr next = queue->nextSong(engine->playMode(), s, false);
        const SongInfoPtr last = preCacheSongInfo();
        const bool qualifies = next && next->isOnline() && !ManageAllMusic::isLocalMusicExist(next->fileName())
            && !CacheDBManager::isCacheMusicExist(next->fileName() + u'.' + next->fileExt())
            && !(last && last->songURL() == next->songURL()) && !m_running;
        if (qualifies) {
            waitForThread();
            const SongInfoPtr record = recordOf(*next);
            {
                std::lock_guard lock(m_mutex);
                m_record = record;
                m_buffer.resetWithCapacity(0);
                m_haveHeaders = false;
            }
            m_length = 0;
            m_running = true;
            m_closed = false;
            std::lock_guard lock(m_mutex);
            m_thread = std::thread([this, record] { preCacheSongThreadProc(record); });
        }
    }
    std::function<void()> after;
    {
        std::lock_guard lock(g_hookLock);
        after = g_afterDecision;
    }
    if (after)
        after();
    ++m_decisions;
}

void PreCache::preCacheSongThreadProc(SongInfoPtr record)
{
    record->changeSongURLForListen();
    const QString url = record->songURL();
    if (!url.isEmpty() && url.contains(QLatin1String("http://"))) {
        auto stream = std::make_unique<HttpReadStream>(
            url, QList<HttpReadStream::Header>{{"MX-Proxy-UNI", musicplayengine::proxyUniHeaderValue().toUtf8()}});
        HttpReadStream* raw = stream.get();
        stream->setClient([this](HttpReadStream* s, HttpReadStream::Event event, const char* bytes, int length) {
            if (event == HttpReadStream::HasBytesAvailable)
                handleBytes(s, bytes, length);
        });
        bool opened = stream->setShouldAutoredirect(true) && stream->open();
        {
            std::lock_guard lock(m_mutex);
            if (opened && !m_closed)
                m_stream = std::move(stream);
            else
                opened = false;
        }
        auto offlineOffWifi = [] {
            return OfflineMgr::shareOfflineMgr()->isOffline() && !NetworkMgr::networkMgrInstance()->isWideNet();
        };
        // The stream is driven only here; a close from another thread ends the loop first. Short
        // slices: each play request waits on the main thread for the lock to close the stream.
        while (opened && !m_closed && !isPreCacheFinished() && !offlineOffWifi()) {
            std::lock_guard lock(m_mutex);
            if (m_stream.get() != raw || !raw->runFor(100))
                break;
        }
        // A refused answer takes no more bytes: its connection goes at once.
        if (m_closed)
            closePreCacheStream();
    }
    m_running = false;
}

void PreCache::handleBytes(HttpReadStream* stream, const char* bytes, int length)
{
    // Called from inside runFor, which holds m_mutex.
    if (!m_haveHeaders) {
        m_haveHeaders = true;
        const std::optional<int> announced = musicplayengine::announcedSongLength(stream->responseHeaders());
        if (!announced) {
            // No song is that long: its quarter is not fetched (nor would a stream take it).
            qCWarning(lcPlayback, "pre-cache: the answer announces more bytes than a song may hold");
            m_closed = true;
            return;
        }
        m_length = *announced;
        m_buffer.resetWithCapacity(m_length);
    }
    if (m_closed)
        return;
    // Only bytes held in memory can start the song (the engine takes them from there): the
    // pre-cache ends at the buffer's memory bound, short of a quarter of a very long song.
    const int quarter = m_length / 4;
    const int fits = std::min(length, m_buffer.memoryBound() - m_buffer.bufferedLength());
    if (fits > 0 && !(m_buffer.bufferedLength() > quarter) && !m_buffer.appendData(bytes, fits)) {
        // The bytes held so far are the song's start still; nothing more can be taken.
        qCWarning(lcPlayback, "pre-cache: bytes from %d could not be held; fetching ends", m_buffer.bufferedLength());
        m_closed = true;
    }
}

bool PreCache::isPreCacheFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_buffer.bufferedLength() > m_length / 4 || m_buffer.bufferedLength() >= m_buffer.memoryBound();
}

void PreCache::closePreCacheStream()
{
    m_closed = true;
    std::lock_guard lock(m_mutex);
    if (m_stream)
        m_stream->close();
    m_stream.reset();
}

SongInfoPtr PreCache::preCacheSongInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_record;
}

QByteArray PreCache::preListenBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_buffer.data().left(m_buffer.bufferedLength());
}
