#include "EngineFixture.h"
#include "MemoryBound.h"

#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/CacheDBManager.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/DeviceMusicLibrary.h"
#include "library/ManageAllMusic.h"
#include "platform/AudioSession.h"
#include "platform/RemoteControlCenter.h"
#include "playback/AudioSessionControl.h"
#include "playback/EnginePlayControl.h"
#include "playback/LocalPlayback.h"
#include "playback/OutputDeviceWatch.h"
#include "playback/PlayEndRecorder.h"
#include "playback/PlayFailedCacheItems.h"
#include "playback/PlayFailedIpodItems.h"
#include "playback/PlayFlags.h"
#include "playback/PlayManager.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlayState.h"
#include "playback/PreCache.h"
#include "playback/RecentPlayList.h"
#include "playback/UserHandle.h"
#include "settings/ServiceRoutes.h"
#include "statistic/StatisticDatabase.h"
#include "statistic/UserActionMgr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

class LocalPlay : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        fileengine::InitPath();
        g_isplaymv = false;
        LocalPlayback::install(engine.get());
        PlayFailedCacheItems::playFailedCacheItems()->removeAllItems();
        PlayFailedIpodItems::playFailedIpodItems()->removeAllItems();
        platform::NotificationCenter::defaultCenter()->addObserver(
            "ipod_music_synch_for_playView", this, [this](const QString&, const QVariantMap&) { ++synchPosts; });
    }
    void TearDown() override
    {
        PreCache::reset();
        PlayQueueMgr::reset();
        EnginePlayControl::uninstall();
        LocalPlayback::reset();
        LocalPlayback::setFreeMemorySource(nullptr);
        EngineFixture::TearDown();
    }

    // A file in a song folder of this installation.
    QString put(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(folder);
        QFile f(folder + u'/' + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    static SongInfoPtr localSong(const QString& name, const QString& url, double duration = 0)
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(name);
        s->setMusictitle(name);
        s->setSongURL(url);
        s->setStoreType(2);
        s->setDuration(duration);
        return s;
    }
    bool failedCache(const QString& url) { return PlayFailedCacheItems::playFailedCacheItems()->isFailedItem(url); }
    // A downloaded song of the library with the file hash "HASHK".
    static bool storeDownload(const QString& name, const QString& singer, const QString& path, double seconds)
    {
        ManageAllMusic::NewRow row;
        row.musicName = name;
        row.singer = singer;
        row.musicPath = path;
        row.musicHash = "HASHK";
        row.musicTime = seconds;
        row.musicAttribution = ManageAllMusic::OriginProgramFile;
        return ManageAllMusic::createWithMusicName(row);
    }
    // A queue of a local song and, after it, the online song at path of the service whose address
    // was resolved before (as a song of an online list that played is); the local song.
    SongInfoPtr localThenOnline(const QString& path, double onlineSeconds)
    {
        EnginePlayControl::install();
        routeTracker(service.url(path), onlineSeconds);
        put(fileengine::GetDocumentPath() + "/mxmusic", "a.mp3", ToneFiles::mp3(1));
        auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
        const auto local = localSong("a", "/x/mxmusic/a.mp3", 1);
        auto next = onlineSong("b", onlineSeconds);
        next->setSongURL(service.url(path));
        queue->addSongs({local, next});
        queue->setCurPlayIndex(0);
        return local;
    }

    std::atomic<int> synchPosts{0}; // posted on the engine's thread
};

TEST_F(LocalPlay, AStoredSongPlaysFromTheCurrentFolderToTheEnd)
{
    const QByteArray tone = ToneFiles::mp3(2);
    put(fileengine::GetDocumentPath() + "/mxmusic", "a.mp3", tone);
    // The stored path names the folder of an older installation.
    auto song = localSong("a", "/var/old-install/Documents/mxmusic/a.mp3");
    engine->prePlay(song, false);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    EXPECT_EQ(mainStates(),
              (QList<int>{PlayStateStopped, PlayStateSongChosen, PlayStateSongStarts, PlayStatePlaying,
                          PlayStateLocalEnded, PlayStateSongOver}));
    EXPECT_NEAR(capture->seconds(), 2.0, 0.1);
    EXPECT_NEAR(song->duration(), 2.0, 0.1);                            // learnt from the file
    EXPECT_EQ(engine->playManager()->curPlayState(), PlayStatePlaying); // the end is the engine's own post
    // The position is posted while the song plays, as for an online song, and goes on while the
    // output plays out its last buffers. How many posts a busy machine makes room for is its own.
    const QList<double> pos = positionsSeen();
    ASSERT_FALSE(pos.isEmpty());
    EXPECT_GT(*std::max_element(pos.begin(), pos.end()), 0.5);
    EXPECT_LE(*std::max_element(pos.begin(), pos.end()), 2.1);
}

// Every song that plays from a file moves where it is asked to: the listener's own songs, the
// downloads and the songs kept while listening. Remote controls may seek it and hear where it went.
TEST_F(LocalPlay, EverySongFileSeeksAndRemoteControlsHearOfIt)
{
    EnginePlayControl::install();
    struct ForgetListeners {
        ~ForgetListeners() { platform::RemoteControlCenter::defaultCenter()->reset(); }
    } forget;
    QList<double> announced;
    platform::RemoteControlCenter::defaultCenter()->addSeekListener([&](double s) { announced << s; });
    for (const char* folder : {"ShareSongs", "mxmusic", "mxcache"}) {
        SCOPED_TRACE(folder);
        put(fileengine::GetDocumentPath() + u'/' + QLatin1String(folder), "long.mp3", ToneFiles::mp3(30));
        engine->prePlay(localSong("long", QStringLiteral("/x/%1/long.mp3").arg(QLatin1String(folder)), 30), false);
        ASSERT_TRUE(processEventsUntil([&] { return engine->isPlaying() && PlayEngine::instance()->canSeek(); }))
            << describe();
        announced.clear();
        QElapsedTimer clock;
        clock.start();
        engine->setAudioCurTime(25);
        // What the song still plays is counted from the seek on, not from a moment before it: at
        // the test's pace a busy machine lets seconds of the song pass between the two.
        const double heard = capture->seconds();
        // From 25 on; at the test's pace the song moves on while a loaded machine gets here.
        const double at = engine->audioCurrentTime();
        EXPECT_GE(at, 24.95);
        EXPECT_LE(at, 25.1 + speed() * double(clock.elapsed()) / 1000);
        EXPECT_EQ(announced, QList<double>{25});
        // The sound goes on from there: the song ends having played a little over five seconds more.
        ASSERT_TRUE(processEventsUntil([&] { return !engine->isPlaying(); }, 20000)) << describe();
        EXPECT_LT(capture->seconds() - heard, 7.0);
        EXPECT_FALSE(PlayEngine::instance()->canSeek()) << "a song at its end no longer moves";
    }
}

TEST_F(LocalPlay, OnlySongsTheLibraryKnowsEnterRecentlyPlayed)
{
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    RecentPlayList::reset();
    const QString docs = fileengine::GetDocumentPath();
    const QString known = put(docs + "/mxmusic", "known.mp3", ToneFiles::mp3(1));
    put(docs + "/mxmusic", "stranger.mp3", ToneFiles::mp3(1));
    ASSERT_TRUE(storeDownload("known", "Singer", known, 1));

    for (const char* name : {"stranger", "known"}) {
        {
            std::lock_guard<std::mutex> l(mutex);
            states.clear();
        }
        engine->prePlay(localSong(name, known.left(known.lastIndexOf('/') + 1) + name + ".mp3", 1), false);
        ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    }
    const auto recent = RecentPlayList::recentPlayList();
    ASSERT_EQ(recent->songCount(), 1);
    const SongInfoPtr entry = recent->songInfoForIndex(0);
    EXPECT_EQ(entry->strFileHash(), "HASHK");
    EXPECT_EQ(entry->songURL(), known);
    EXPECT_EQ(entry->songType(), 1);
    EXPECT_EQ(entry->storeType(), 2);
    RecentPlayList::reset();
    DataPersistenceFactory::reset();
}

// A song sounds, then enters recently played, then ends, however short it is: the next song,
// which its end starts, never enters the list before it.
TEST_F(LocalPlay, ASongSoundsThenEntersRecentlyPlayedThenEnds)
{
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    RecentPlayList::reset();
    const QString known = put(fileengine::GetDocumentPath() + "/mxmusic", "known.mp3", ToneFiles::mp3(1));
    ASSERT_TRUE(storeDownload("known", "Singer", known, 1));
    std::mutex seenLock;
    QStringList seen;
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("PALY_STATE"), &seen, [&](const QString&, const QVariantMap& info) {
        const int state = info.value(QStringLiteral("CurState")).toInt();
        std::lock_guard l(seenLock);
        if (state == PlayStatePlaying || state == PlayStateLocalEnded || state == PlayStateSongOver)
            seen << QString::number(state);
    });
    center->addObserver(QStringLiteral("recent_play_list_change"), &seen, [&](const QString&, const QVariantMap&) {
        std::lock_guard l(seenLock);
        seen << QStringLiteral("recent");
    });
    engine->prePlay(localSong("known", known, 1), false);
    const bool over = waitForState(PlayStateSongOver, 20000);
    center->removeObserver(&seen);
    ASSERT_TRUE(over) << describe();
    std::lock_guard l(seenLock);
    EXPECT_EQ(seen.join(u' ').toStdString(), "2 recent 5 6");
    RecentPlayList::reset();
    DataPersistenceFactory::reset();
}

// A song whose file hash the library knows plays from the library's file; asked again while the
// engine holds that file, nothing starts over. A hash the library does not know plays nothing.
TEST_F(LocalPlay, ASongTheLibraryKnowsByHashPlaysFromItsFile)
{
    EnginePlayControl::install();
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    const QString file = put(fileengine::GetDocumentPath() + "/mxmusic", "kept.mp3", ToneFiles::mp3(30));
    ASSERT_TRUE(storeDownload("kept", QString(), file, 30));
    {
        std::lock_guard<std::mutex> l(mutex);
        states.clear();
    }

    const auto stranger = onlineSong("stranger", 30);
    EXPECT_FALSE(MXCommonTools::playLocalSongWhenExist(stranger.get()));
    EXPECT_FALSE(MXCommonTools::playLocalSongWhenExist(nullptr));
    EXPECT_TRUE(statesSeen().isEmpty());

    auto known = onlineSong("kept", 30);
    known->setStrFileHash("hashk");
    ASSERT_TRUE(MXCommonTools::playLocalSongWhenExist(known.get()));
    ASSERT_TRUE(waitForState(PlayStatePlaying)) << describe();
    ASSERT_EQ(engine->curPlayMusicURL(), file);
    // A second start would drop the song the engine holds at once.
    const SongInfoPtr playing = engine->curPlaySongInfo();
    ASSERT_TRUE(playing);
    ASSERT_TRUE(MXCommonTools::playLocalSongWhenExist(known.get()));
    EXPECT_EQ(engine->curPlaySongInfo(), playing);
    EXPECT_EQ(statesSeen().count(PlayStateSongChosen), 1) << describe();
    DataPersistenceFactory::reset();
}

// An online song whose copy is kept on the disk after the request looked for one (here while the
// song before is stopped) is found by the road's second look: it plays from the disk, and neither
// the song tracker nor the song is asked for.
TEST_F(LocalPlay, AnOnlineSongKeptOnTheDiskSinceItWasAskedForPlaysFromTheDisk)
{
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    const QByteArray tone = ToneFiles::mp3(2);
    service.serveFile("/songs/tone.mp3", tone);
    routeTracker(service.url("/songs/tone.mp3"), 2);
    // The new song is announced between the two looks, and the road waits for the post.
    QString kept;
    const int owner = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "PALY_STATE", &owner, [&](const QString&, const QVariantMap& info) {
            if (info.value("CurState").toInt() != PlayStateSongChosen || !kept.isEmpty())
                return;
            kept = put(MXCommonTools::cacheFileDir(), "tone.mp3", tone);
            CacheDBManager::addCacheMusicPath(kept, "tone.mp3", 1);
        });
    engine->prePlay(onlineSong("tone", 2), true);
    const bool over = waitForState(PlayStateSongOver);
    platform::NotificationCenter::defaultCenter()->removeObserver(&owner);
    ASSERT_TRUE(over) << describe();
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_TRUE(sawState(PlayStateLocalEnded)) << describe();
    EXPECT_EQ(service.requestCount("/i/"), 0);
    EXPECT_EQ(service.requestCount("/songs/tone.mp3"), 0);
    EXPECT_NEAR(capture->seconds(), 2.0, 0.1);
    DataPersistenceFactory::reset();
}

TEST_F(LocalPlay, TheNextOnlineSongIsPreCachedOnce)
{
    const QByteArray online = ToneFiles::mp3(8);
    service.serveFile("/songs/b.mp3", online);
    const auto local = localThenOnline("/songs/b.mp3", 8);
    const auto queue = PlayQueueMgr::playQueueMgr()->playQueue();

    const auto cache = PreCache::instance();
    for (int round = 0; round < 2; ++round) {
        {
            std::lock_guard<std::mutex> l(mutex);
            states.clear();
        }
        engine->prePlay(local, false);
        ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
        processEventsUntil([&] { return !cache->isRunning() && !cache->preListenBytes().isEmpty(); }, 10000);
        cache->waitForThread();
    }
    const auto asked = service.requestsTo("/songs/b.mp3");
    ASSERT_EQ(asked.size(), 1); // the same next song is not fetched twice
    EXPECT_FALSE(asked.first().headers.value("mx-proxy-uni").isEmpty());
    EXPECT_EQ(cache->preListenBufferLength(), online.size());
    EXPECT_GT(cache->preListenBytes().size(), online.size() / 4);
    EXPECT_EQ(cache->preListenBytes(), online.left(cache->preListenBytes().size()));
    EXPECT_EQ(cache->preCacheSongInfo()->strFileHash(), queue->songInfoForIndex(1)->strFileHash());
}

// A local song that does not open still has the next online song's start fetched while the next
// song's turn comes.
TEST_F(LocalPlay, ALocalSongThatDoesNotOpenStillHasTheNextOnePreCached)
{
    EnginePlayControl::install();
    service.serveFile("/songs/b.mp3", ToneFiles::mp3(8));
    routeTracker(service.url("/songs/b.mp3"), 8);
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
    const auto missing = localSong("gone", "/x/mxmusic/gone.mp3", 1);
    auto next = onlineSong("b", 8);
    next->setSongURL(service.url("/songs/b.mp3"));
    queue->addSongs({missing, next});
    queue->setCurPlayIndex(0);
    engine->prePlay(missing, false);
    ASSERT_TRUE(waitForState(PlayStateOpenFailed)) << describe();
    const auto cache = PreCache::instance();
    EXPECT_TRUE(processEventsUntil([&] {
        const SongInfoPtr pre = cache->preCacheSongInfo();
        return pre && pre->strFileHash() == next->strFileHash();
    })) << describe();
    cache->waitForThread();
}

// An answer that claims more than a song may hold is not pre-cached: nothing of it is kept and
// its connection goes at once.
TEST_F(LocalPlay, ThePreCacheRefusesAnAnswerLongerThanASong)
{
    FakeService::Reply reply;
    reply.body = ToneFiles::mp3(8);
    reply.contentType = "audio/mpeg";
    reply.repeatTo = 2147483000;
    service.route("GET", "/songs/b.mp3", reply);
    const auto local = localThenOnline("/songs/b.mp3", 8);

    const auto cache = PreCache::instance();
    engine->prePlay(local, false);
    ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
    EXPECT_TRUE(processEventsUntil([&] { return service.abandonedAnswers("/songs/b.mp3") == 1; }))
        << "the connection stays open";
    EXPECT_TRUE(processEventsUntil([&] { return !cache->isRunning(); }));
    cache->waitForThread();
    EXPECT_EQ(service.requestCount("/songs/b.mp3"), 1);
    EXPECT_TRUE(cache->preListenBytes().isEmpty());
    EXPECT_EQ(cache->preListenBufferLength(), 0);
}

// The engine starts a song from pre-cached bytes held in memory only: the pre-cache of a song
// whose quarter is more than that holds what fits and ends, instead of going on in a file.
TEST_F(LocalPlay, ThePreCacheEndsAtItsMemoryBound)
{
    constexpr int kBound = 16 * 1024;
    const MemoryBound bound(kBound);
    const QByteArray online = ToneFiles::mp3(8);
    ASSERT_GT(online.size() / 4, kBound);
    service.serveFile("/songs/b.mp3", online);
    const auto local = localThenOnline("/songs/b.mp3", 8);
    const auto cache = PreCache::instance();
    engine->prePlay(local, false);
    ASSERT_TRUE(waitForState(PlayStateSongOver)) << describe();
    ASSERT_TRUE(processEventsUntil([&] { return !cache->preListenBytes().isEmpty() && !cache->isRunning(); }));
    cache->waitForThread();
    EXPECT_EQ(cache->preListenBytes(), online.left(kBound));
    EXPECT_TRUE(cache->isPreCacheFinished());
}

TEST_F(LocalPlay, ADeviceLibraryItemPlaysOrIsReportedMissing)
{
    // The library the application reads: its music folder, and a song outside it.
    const QString music = home.path() + "/Music";
    const auto library = DeviceMusicLibrary::defaultMediaLibrary();
    const QString before = library->musicFolder();
    library->setMusicFolder(music);
    const QByteArray tone = ToneFiles::mp3(1);
    const QString file = put(music + "/album", "b.mp3", tone);
    const QString outside = put(home.path() + "/Other", "c.mp3", tone);

    const QString missing[] = {DeviceMusicLibrary::assetURLForPath(music + "/gone.mp3"),
                               DeviceMusicLibrary::assetURLForPath(outside),
                               DeviceMusicLibrary::assetURLForPath(music + "/../Other/c.mp3"),
                               DeviceMusicLibrary::assetURLForPath(music + "/album")};
    for (const QString& url : missing) {
        {
            std::lock_guard<std::mutex> l(mutex);
            states.clear();
        }
        const int posts = synchPosts;
        engine->prePlay(localSong("gone", url), false);
        ASSERT_TRUE(waitForState(PlayStateItemMissing)) << url.toStdString() << " " << describe();
        // The library is asked to look again; the post follows the state, on the engine's thread.
        EXPECT_TRUE(processEventsUntil([&] { return synchPosts == posts + 1; })) << url.toStdString();
        EXPECT_TRUE(PlayFailedIpodItems::playFailedIpodItems()->isFailedItem(url)) << url.toStdString();
    }

    engine->prePlay(localSong("b", DeviceMusicLibrary::assetURLForPath(file), 1.0), false);
    ASSERT_TRUE(waitForState(PlayStateSongOver, 20000)) << describe();
    EXPECT_NEAR(capture->seconds(), 1.0, 0.1);
    EXPECT_FALSE(sawState(PlayStateOpenFailed));
    library->setMusicFolder(before);
}

TEST_F(LocalPlay, FilesThatCannotPlayGiveTheirStates)
{
    const QString docs = fileengine::GetDocumentPath();
    put(docs + "/mxmusic", "junk.mp3", QByteArray(4096, 'x'));
    auto big = localSong("junk", "/x/mxmusic/junk.mp3");
    big->setFileSize(20u * 1024 * 1024);
    struct Case {
        SongInfoPtr song;
        quint64 freeMemory;
        int state;
        bool failedListed;
    };
    const Case cases[] = {
        {localSong("none", "/x/mxmusic/none.mp3"), 0, 8, true}, // no folder holds it
        {localSong("plain", "/x/Music/plain.mp3"), 0, 8, true}, // no song folder named
        {big, 10u * 1024 * 1024, 9, false},                     // too large for free memory
        {big, 30u * 1024 * 1024, 8, true},                      // read into memory, still no audio
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> l(mutex);
            states.clear();
        }
        PlayFailedCacheItems::playFailedCacheItems()->removeAllItems();
        const quint64 memory = c.freeMemory;
        LocalPlayback::setFreeMemorySource([memory] { return memory; });
        engine->setPlayMode(2); // a failing song stays current
        engine->prePlay(c.song, false);
        ASSERT_TRUE(waitForState(c.state)) << c.song->songURL().toStdString() << " " << describe();
        EXPECT_EQ(failedCache(c.song->songURL()), c.failedListed) << c.song->songURL().toStdString();
    }
}

TEST_F(LocalPlay, PlayPauseThroughTheControlsPausesAndResumesALocalSong)
{
    EnginePlayControl::install();
    put(fileengine::GetDocumentPath() + "/mxmusic", "c.mp3", ToneFiles::mp3(30));
    auto song = localSong("c", "/x/mxmusic/c.mp3", 30);
    engine->prePlay(song, false);
    ASSERT_TRUE(processEventsUntil([] { return PlayEngine::instance()->isPlaying(); }, 10000)) << describe();
    // The start is announced after the sound begins; a pause asked for before that is undone.
    ASSERT_TRUE(waitForState(PlayStatePlaying)) << describe();
    PlayEngine::instance()->pauseAudio();
    EXPECT_FALSE(PlayEngine::instance()->isPlaying());
    ASSERT_TRUE(waitForState(PlayStatePaused));
    PlayEngine::instance()->prePlay(nullptr, false);
    EXPECT_TRUE(processEventsUntil([] { return PlayEngine::instance()->isPlaying(); }, 10000)) << describe();
    // The engine's own toggle pauses what plays and plays on what is paused.
    engine->playOrPauseAudio();
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(engine->playManager()->curPlayState(), PlayStatePaused);
    engine->playOrPauseAudio();
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(engine->playManager()->curPlayState(), PlayStatePlaying);
    PlayEngine::instance()->stopLocalAudio();
}

// Each song the road starts and each resume takes the remote controls back, whoever took them.
TEST_F(LocalPlay, EveryStartAndResumeTakesTheRemoteControlsBack)
{
    EnginePlayControl::install();
    struct ForgetReceiver {
        ~ForgetReceiver() { platform::RemoteControlCenter::defaultCenter()->reset(); }
    } forget;
    // Songs long enough to play on through every step on a busy machine.
    put(fileengine::GetDocumentPath() + "/mxmusic", "c.mp3", ToneFiles::mp3(300));
    service.serveFile("/songs/o.mp3", ToneFiles::mp3(60));
    routeTracker(service.url("/songs/o.mp3"), 60);
    struct Case {
        const char* name;
        std::function<void()> play;
    };
    const Case cases[] = {
        {"a local song", [&] { engine->prePlay(localSong("c", "/x/mxmusic/c.mp3", 300), false); }},
        {"a resume", [&] { engine->playAudio(); }},
        {"an online song", [&] { engine->prePlay(onlineSong("o", 60), true); }},
    };
    const auto center = platform::RemoteControlCenter::defaultCenter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->pauseAudio();
        center->setReceiver(nullptr); // as a video player takes them
        c.play();
        EXPECT_TRUE(processEventsUntil([&] { return center->hasReceiver(); })) << describe();
        ASSERT_TRUE(processEventsUntil([&] { return engine->isPlaying(); }, 10000)) << describe();
    }
    engine->stopAudio();
}

// The engine's own local operations: a song started on the calling thread remembers whether it
// started at random; the volume scales what reaches the output; a released player falls silent.
TEST_F(LocalPlay, TheEnginesLocalOperationsStartScaleAndReleaseThePlayer)
{
    put(fileengine::GetDocumentPath() + "/mxmusic", "v.mp3", ToneFiles::mp3(30));
    const auto capturedSamples = [this] {
        std::lock_guard<std::mutex> l(capture->mutex);
        return capture->samples.size();
    };
    const auto loudest = [this](qsizetype from) {
        std::lock_guard<std::mutex> l(capture->mutex);
        int peak = 0;
        for (qsizetype i = from; i < capture->samples.size(); ++i)
            peak = std::max(peak, std::abs(int(capture->samples[i])));
        return peak;
    };
    const auto samplesIn = [this](double seconds) {
        std::lock_guard<std::mutex> l(capture->mutex);
        return qsizetype(seconds * capture->sampleRate * capture->channels);
    };

    for (int mode : {1, 0}) {
        engine->setPlayMode(mode);
        engine->startPlayLocal(localSong("v", "/x/mxmusic/v.mp3", 30));
        EXPECT_EQ(engine->IsRandomPlay(), mode == 1);
    }
    ASSERT_TRUE(processEventsUntil([&] { return capturedSamples() > samplesIn(0.5); }, 10000)) << describe();
    const int full = loudest(0);
    ASSERT_GT(full, 1000);

    engine->setAudioVolume(0.25f);
    const qsizetype from = capturedSamples() + samplesIn(0.2); // past what was on its way
    ASSERT_TRUE(processEventsUntil([&] { return capturedSamples() > from + samplesIn(0.5); }, 10000));
    EXPECT_NEAR(loudest(from), full / 4, full / 50);

    engine->releaseAudio();
    EXPECT_FALSE(LocalPlayback::instance()->isPlaying());
    const qsizetype released = capturedSamples();
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(capturedSamples(), released);
}

// The application's end as the run's first sound starts: the player's thread makes its output,
// which asks the main thread (for the sound device), just as the main thread ends the player.
TEST_F(LocalPlay, TheEndAsTheFirstSoundStartsWaitsForNoMainThreadCall)
{
    struct Output {
        std::atomic<bool> asking{false};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
    };
    const auto output = std::make_shared<Output>();
    platform::AudioSink::setFactory([output] {
        output->asking = true;
        output->released.wait();
        platform::performOnMain([] {}, true); // as the device check does
        return std::unique_ptr<platform::AudioSink>();
    });
    put(fileengine::GetDocumentPath() + "/mxmusic", "a.mp3", ToneFiles::mp3(2));
    engine->prePlay(localSong("a", "/x/mxmusic/a.mp3", 2), false);
    // The play road has started the player and announced it; from here the main loop stands
    // still, so the player's call waits in its queue.
    ASSERT_TRUE(processEventsUntil([&] { return output->asking && sawState(PlayStatePlaying); })) << describe();

    // Were the end to wait for that call, the call is dropped after a while, and the test says so.
    std::mutex guardLock;
    std::condition_variable changed;
    bool ended = false;
    bool waitedForever = false;
    std::thread guard([&] {
        std::unique_lock lock(guardLock);
        if (!changed.wait_for(lock, std::chrono::milliseconds(kPatientWaitMs), [&] { return ended; })) {
            waitedForever = true;
            platform::setMainThreadClosing(true);
        }
    });
    // As the application ends: the engine's threads first, so that the player is the main
    // thread's to end.
    engine.reset();
    musicplayengine::destroySingleton();
    output->release.set_value();
    LocalPlayback::reset();
    const bool openAfter = !platform::mainThreadClosing();
    {
        std::lock_guard lock(guardLock);
        ended = true;
    }
    changed.notify_all();
    guard.join();
    platform::setMainThreadClosing(false);
    EXPECT_FALSE(waitedForever) << "the player's end waited for its call to the main thread";
    EXPECT_TRUE(waitedForever || openAfter) << "the main thread takes no calls after the end";
}

// What the sinks of the players were told, so that a test sees whether the sound itself stopped.
struct SinkLog {
    std::atomic<int> open{0}; // sinks that exist
    std::atomic<bool> paused{false};
    std::atomic<int> resets{0};
};

class LoggedSink : public platform::AudioSink {
public:
    LoggedSink(std::unique_ptr<platform::AudioSink> inner, std::shared_ptr<SinkLog> log)
        : m_inner(std::move(inner))
        , m_log(std::move(log))
    {
        ++m_log->open;
    }
    ~LoggedSink() override { --m_log->open; }
    bool open(int rate, int channels) override { return m_inner->open(rate, channels); }
    void write(const qint16* samples, qint64 frames) override { m_inner->write(samples, frames); }
    void pause() override
    {
        m_log->paused = true;
        m_inner->pause();
    }
    void resume() override
    {
        m_log->paused = false;
        m_inner->resume();
    }
    void reset() override
    {
        ++m_log->resets;
        m_inner->reset();
    }
    void drain() override { m_inner->drain(); }
    qint64 framesPlayed() const override { return m_inner->framesPlayed(); }

private:
    std::unique_ptr<platform::AudioSink> m_inner;
    std::shared_ptr<SinkLog> m_log;
};

// A long local song plays in real time into logged sinks.
class LocalSound : public LocalPlay {
protected:
    void SetUp() override
    {
        LocalPlay::SetUp();
        EnginePlayControl::install();
        auto inner = platform::CaptureAudioSink::factory(capture, speed());
        platform::AudioSink::setFactory([inner, log = log] { return std::make_unique<LoggedSink>(inner(), log); });
        put(fileengine::GetDocumentPath() + "/mxmusic", "long.mp3", ToneFiles::mp3(30));
        engine->prePlay(localSong("long", "/x/mxmusic/long.mp3", 30), false);
        ASSERT_TRUE(processEventsUntil([this] { return capture->seconds() > 0.05; }, 10000)) << describe();
        ASSERT_EQ(log->open, 1);
    }
    double speed() const override { return 1; }

    std::shared_ptr<SinkLog> log = std::make_shared<SinkLog>();
};

TEST_F(LocalSound, PauseAndPlayHoldAndResumeTheSound)
{
    engine->pauseAudio();
    EXPECT_TRUE(log->paused);
    EXPECT_FALSE(LocalPlayback::instance()->isPlaying());
    engine->playAudio();
    EXPECT_FALSE(log->paused);
    const double heard = capture->seconds();
    EXPECT_TRUE(processEventsUntil([&] { return capture->seconds() > heard + 0.05; })) << describe();
}

// A paused local song that is moved stays paused at its new place, and plays on from there.
TEST_F(LocalSound, ASeekWhilePausedStaysPaused)
{
    engine->pauseAudio();
    engine->setAudioCurTime(10);
    EXPECT_FALSE(LocalPlayback::instance()->isPlaying());
    EXPECT_TRUE(log->paused);
    EXPECT_NEAR(engine->audioCurrentTime(), 10, 0.5);
    engine->playAudio();
    const double heard = capture->seconds();
    ASSERT_TRUE(processEventsUntil([&] { return capture->seconds() > heard + 0.05; })) << describe();
    EXPECT_GE(engine->audioCurrentTime(), 10);
}

TEST_F(LocalSound, EveryStopSilencesThePlayer)
{
    struct Case {
        const char* name;
        std::function<void(musicplayengine&)> stop;
    };
    const Case cases[] = {
        {"engine stop", [](musicplayengine& e) { e.stopAudio(); }},
        {"local stop", [](musicplayengine& e) { e.stopLocalAudio(); }},
        {"silent stop", [](musicplayengine& e) { e.playManager()->stopWithoutNotify(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (log->open == 0) {
            {
                std::lock_guard<std::mutex> l(mutex);
                states.clear();
            }
            engine->prePlay(localSong("long", "/x/mxmusic/long.mp3", 30), false);
            ASSERT_TRUE(processEventsUntil([this] { return log->open == 1 && engine->isPlaying(); }, 10000));
            // The start is announced by playing the player once more: stop after that, not before.
            ASSERT_TRUE(waitForState(PlayStatePlaying)) << describe();
            // And once the sink holds sound: a sink just opened has nothing to drop.
            const double heard = capture->seconds();
            ASSERT_TRUE(processEventsUntil([&] { return capture->seconds() > heard; }, 10000)) << describe();
        }
        const int resets = log->resets;
        c.stop(*engine);
        EXPECT_GT(log->resets, resets); // what the sink held is dropped
        EXPECT_FALSE(LocalPlayback::instance()->isPlaying());
        EXPECT_TRUE(processEventsUntil([this] { return log->open == 0; })) << describe();
    }
}

// A file player that refuses to start (it was stopped) is reported as "nextmusic"; the start is
// announced all the same. The silent play reports nothing.
TEST_F(LocalSound, APlayerThatRefusesToStartIsReported)
{
    int refusals = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "nextmusic", &refusals, [&refusals](const QString&, const QVariantMap&) { ++refusals; });
    PlayManager* manager = engine->playManager();
    struct Case {
        const char* name;
        bool stopFirst;
        std::function<void()> play;
        int refusals;
    };
    const Case cases[] = {
        {"a playing player", false, [manager] { manager->play(); }, 0},
        {"a stopped player, silently", true, [manager] { manager->playWithoutNotify(); }, 0},
        {"a stopped player", true, [manager] { manager->play(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopFirst)
            engine->stopAudio();
        refusals = 0;
        c.play();
        EXPECT_EQ(refusals, c.refusals);
    }
    EXPECT_EQ(manager->curPlayState(), PlayStatePlaying);
    platform::NotificationCenter::defaultCenter()->removeObserver(&refusals);
}

TEST_F(LocalSound, AnOnlineSongTakesOverFromTheLocalOne)
{
    service.serveFile("/songs/o.mp3", ToneFiles::mp3(8));
    routeTracker(service.url("/songs/o.mp3"), 8);
    engine->prePlay(onlineSong("o", 8), true);
    ASSERT_TRUE(processEventsUntil([this] { return engine->IsPlayOnline() && engine->isPlaying(); }, 10000))
        << describe();
    EXPECT_FALSE(LocalPlayback::instance()->isPlaying());
    // Only the online song's sink is left.
    EXPECT_TRUE(processEventsUntil([this] { return log->open == 1; })) << describe();
}

TEST_F(LocalSound, AResetWhileASongStartsLeavesNoSoundBehind)
{
    // State 21 is announced from inside the engine's local branch, which waits for it.
    bool reset = false;
    platform::NotificationCenter::defaultCenter()->addObserver("PALY_STATE", &reset,
                                                               [&reset](const QString&, const QVariantMap& info) {
                                                                   if (info.value("CurState").toInt() == 21 && !reset) {
                                                                       reset = true;
                                                                       LocalPlayback::reset();
                                                                   }
                                                               });
    engine->prePlay(localSong("long", "/x/mxmusic/long.mp3", 30), false);
    // This request's 21 is the one that resets; the observer goes before any return (it holds reset).
    const bool wasReset = processEventsUntil([&reset] { return reset; });
    platform::NotificationCenter::defaultCenter()->removeObserver(&reset);
    ASSERT_TRUE(wasReset) << describe();
    // The branch finished on the instance it began with, and that one took its player along.
    EXPECT_TRUE(processEventsUntil([this] { return log->open == 0; })) << describe();
    EXPECT_FALSE(LocalPlayback::instance()->isPlaying());
}

class AudioSessionEvents : public LocalPlay {
protected:
    void SetUp() override
    {
        LocalPlay::SetUp();
        platform::AudioSession::sharedInstance()->reset();
        UserHandle::userHandle()->resetAllPauseStatus();
        control = std::make_unique<AudioSessionControl>(*engine);
        control->setAudioSession();
        control->setAudioSession(); // set up twice, still handled once
        control->callfor4_1();
        platform::NotificationCenter::defaultCenter()->addObserver(
            "DeviceAvailable", this, [this](const QString&, const QVariantMap&) { ++deviceAvailable; });
        put(fileengine::GetDocumentPath() + "/mxmusic", "long.mp3", ToneFiles::mp3(30));
        const int decided = PreCache::instance()->decisionsMade();
        engine->prePlay(localSong("long", "/x/mxmusic/long.mp3", 30), false);
        ASSERT_TRUE(processEventsUntil([this] { return control->isPlaying(); }, 10000)) << describe();
        ASSERT_TRUE(waitForState(PlayStatePlaying));
        // The song's pre-cache decision, posted to the main thread as it starts, ends any
        // interruption: one a test begins before it came would end at once.
        ASSERT_TRUE(processEventsUntil([decided] { return PreCache::instance()->decisionsMade() > decided; }))
            << describe();
        clearStates();
    }
    void TearDown() override
    {
        control.reset();
        platform::AudioSession::sharedInstance()->reset();
        UserHandle::userHandle()->resetAllPauseStatus();
        LocalPlay::TearDown();
    }
    void clearStates()
    {
        processEventsUntil([] { return false; }, 20);
        std::lock_guard<std::mutex> l(mutex);
        states.clear();
    }
    QList<int> settledStates()
    {
        processEventsUntil([] { return false; }, 50);
        return mainStates();
    }

    std::unique_ptr<AudioSessionControl> control;
    int deviceAvailable = 0;
};

TEST_F(AudioSessionEvents, ACallPausesAndItsEndResumes)
{
    const auto session = platform::AudioSession::sharedInstance();
    EXPECT_EQ(session->category(), "AVAudioSessionCategoryPlayback");
    EXPECT_FALSE(session->mixWithOthers());

    session->raiseCallEvent(platform::AudioSession::kCallIncoming);
    EXPECT_FALSE(control->isPlaying());
    EXPECT_TRUE(UserHandle::userHandle()->pausePlayBySystem());
    EXPECT_TRUE(UserHandle::userHandle()->pausePlayByInterruption());
    // The session's own interruption for the same call finds nothing playing.
    session->raiseInterruption(platform::AudioSession::BeginInterruption);
    EXPECT_EQ(settledStates(), QList<int>{PlayStatePaused});

    clearStates();
    session->raiseCallEvent(platform::AudioSession::kCallDisconnected);
    EXPECT_TRUE(session->isActive());
    EXPECT_TRUE(control->isPlaying());
    EXPECT_FALSE(UserHandle::userHandle()->isUserPausePlay());
    EXPECT_EQ(settledStates(), (QList<int>{PlayStatePlaying, PlayStatePlaying}));
}

// A pre-cache decision (a local song's start, an online song received whole) ends an interruption
// whose end never came: what it paused plays on. A pause of the user's stays.
TEST_F(AudioSessionEvents, APreCacheDecisionResumesWhatAnInterruptionLeftPaused)
{
    const auto session = platform::AudioSession::sharedInstance();
    struct Case {
        const char* name;
        std::function<void()> pause;
        bool resumes;
    };
    const Case cases[] = {
        {"an interruption without its end",
         [&] { session->raiseInterruption(platform::AudioSession::BeginInterruption); }, true},
        {"the user's pause", [&] { engine->pauseAudio(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!control->isPlaying())
            control->playAudio();
        ASSERT_TRUE(control->isPlaying());
        c.pause();
        ASSERT_FALSE(control->isPlaying());
        PreCache::instance()->preCacheSong(engine->curPlaySongInfo());
        EXPECT_EQ(control->isPlaying(), c.resumes);
        EXPECT_FALSE(UserHandle::userHandle()->pausePlayByInterruption());
        EXPECT_FALSE(UserHandle::userHandle()->pausePlayBySystem());
    }
}

// The video player pauses the song through a control of its own, made for that pause only. The
// hooks of the control that set the session up stay: a pre-cache decision still ends an
// interruption whose end never came, and a play request still claims the session.
TEST_F(AudioSessionEvents, AControlMadeOnlyToPauseLeavesTheSessionHooks)
{
    AudioSessionControl(*engine).forcePauseAudio();
    ASSERT_FALSE(control->isPlaying());
    control->playAudio();
    const auto session = platform::AudioSession::sharedInstance();
    session->raiseInterruption(platform::AudioSession::BeginInterruption);
    ASSERT_FALSE(control->isPlaying());
    PreCache::instance()->preCacheSong(engine->curPlaySongInfo());
    EXPECT_TRUE(control->isPlaying()) << "the pre-cache decision lost its hook";

    session->setActive(false);
    engine->prePlay(localSong("long", "/x/mxmusic/long.mp3", 30), false);
    EXPECT_TRUE(processEventsUntil([&] { return session->isActive(); })) << "the play request lost its hook";
    EXPECT_TRUE(processEventsUntil([this] { return control->isPlaying(); }, 10000)) << describe();
}

// Every play request sets the audio session up and claims it again.
TEST_F(AudioSessionEvents, EveryPlayRequestClaimsTheSessionAgain)
{
    const auto session = platform::AudioSession::sharedInstance();
    session->setActive(false);
    engine->prePlay(localSong("long", "/x/mxmusic/long.mp3", 30), false);
    ASSERT_TRUE(processEventsUntil([&] { return session->isActive(); })) << describe();
    EXPECT_EQ(session->category(), "AVAudioSessionCategoryPlayback");
}

TEST_F(AudioSessionEvents, NothingResumesWhatTheUserPaused)
{
    control->forcePauseAudio(); // as the user's pause leaves it
    clearStates();
    const auto session = platform::AudioSession::sharedInstance();
    session->raiseInterruption(platform::AudioSession::BeginInterruption);
    session->raiseInterruption(platform::AudioSession::EndInterruption);
    session->raiseRouteChange(platform::AudioSession::OldDeviceUnavailable);
    session->raiseRouteChange(platform::AudioSession::NewDeviceAvailable);
    EXPECT_TRUE(settledStates().isEmpty());
    EXPECT_FALSE(control->isPlaying());
    EXPECT_EQ(deviceAvailable, 1);
}

TEST_F(AudioSessionEvents, HeadphonesPulledPauseAndPluggedInResume)
{
    const auto session = platform::AudioSession::sharedInstance();
    session->raiseRouteChange(platform::AudioSession::OldDeviceUnavailable);
    EXPECT_FALSE(control->isPlaying());
    EXPECT_TRUE(UserHandle::userHandle()->pausePlayByUnplugHeadset());
    session->raiseRouteChange(platform::AudioSession::NewDeviceAvailable);
    EXPECT_TRUE(control->isPlaying());
    EXPECT_FALSE(UserHandle::userHandle()->pausePlayByUnplugHeadset());
    EXPECT_EQ(settledStates(), (QList<int>{PlayStatePaused, PlayStatePlaying}));

    // Pulled during a call: the end of the call does not resume into the speaker.
    clearStates();
    session->raiseInterruption(platform::AudioSession::BeginInterruption);
    session->raiseRouteChange(platform::AudioSession::OldDeviceUnavailable);
    session->raiseInterruption(platform::AudioSession::EndInterruption);
    EXPECT_FALSE(control->isPlaying());
    EXPECT_EQ(settledStates(), QList<int>{PlayStatePaused});
}

// The system's audio outputs: the one in use going away pauses the song, another one going away
// changes nothing, and an output coming back resumes what the unplugging paused.
TEST_F(AudioSessionEvents, TheOutputInUseGoingAwayPausesAndItsReturnResumes)
{
    OutputDeviceWatch watch;
    watch.outputsChanged({"speakers", "headset"}, "headset");
    watch.outputsChanged({"speakers", "headset", "hdmi"}, "headset");
    EXPECT_TRUE(control->isPlaying());
    watch.outputsChanged({"speakers", "hdmi"}, "speakers");
    EXPECT_FALSE(control->isPlaying());
    EXPECT_TRUE(UserHandle::userHandle()->pausePlayByUnplugHeadset());
    watch.outputsChanged({"speakers"}, "speakers");
    EXPECT_FALSE(control->isPlaying());
    watch.outputsChanged({"speakers", "headset"}, "headset");
    EXPECT_TRUE(control->isPlaying());
    EXPECT_EQ(settledStates(), (QList<int>{PlayStatePaused, PlayStatePlaying}));
}

// The engine playing local songs through its control, its audio session, and the play-end
// recorder writing into a user action log that records every action (a real SQLite file).
class PlayEndRecords : public LocalPlay {
protected:
    void SetUp() override
    {
        LocalPlay::SetUp();
        EnginePlayControl::install();
        QFile config(ConfigProtocol::GetCDNConfigPath());
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(ServiceRoutes::document(1, "<useractionsample2>100</useractionsample2>"));
        config.close();
        CdnProtocol::reset();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        StatisticDatabase::install({
            [](const QString& sql) { return DataPersistenceFactory::dataPersistence()->executeUpdate(sql); },
            [](const QString& sql) {
                const auto result = DataPersistenceFactory::dataPersistence()->executeQuery(sql);
                return result ? result->rows() : QList<QVariantMap>();
            },
        });
        UserActionMgr::resetInstance();
        ASSERT_TRUE(UserActionMgr::shareInstance()->allRecords().isEmpty());
        PlayEndRecorder::install();
        platform::AudioSession::sharedInstance()->reset();
        UserHandle::userHandle()->resetAllPauseStatus();
        control = std::make_unique<AudioSessionControl>(*engine);
        control->setAudioSession();
        for (const char* name : {"a", "b"})
            put(fileengine::GetDocumentPath() + "/mxmusic", QStringLiteral("%1.mp3").arg(QLatin1String(name)),
                ToneFiles::mp3(30));
    }
    void TearDown() override
    {
        control.reset();
        PlayEndRecorder::uninstall();
        UserActionMgr::resetInstance();
        StatisticDatabase::install({});
        platform::AudioSession::sharedInstance()->reset();
        UserHandle::userHandle()->resetAllPauseStatus();
        LocalPlay::TearDown();
        DataPersistenceFactory::reset();
    }

    static SongInfoPtr hashedSong(const char* name)
    {
        auto s = localSong(QLatin1String(name), QStringLiteral("/x/mxmusic/%1.mp3").arg(QLatin1String(name)), 30);
        s->setStrFileHash(QStringLiteral("hash-%1").arg(QLatin1String(name)));
        return s;
    }
    bool playing()
    {
        return processEventsUntil([this] { return control->isPlaying(); }, 10000);
    }
    bool paused()
    {
        return processEventsUntil([this] { return !control->isPlaying(); }, 10000);
    }
    static qint64 wholeSecondsNow() { return qint64(std::trunc(platform::Clock::shared()->nowSeconds())); }

    struct Line {
        QString hash;
        qint64 startMs = 0;
        qint64 playedMs = 0;
    };
    static QList<Line> records()
    {
        static const QRegularExpression fields(QStringLiteral("&sh=([^&]*)&spt=(\\d+)&svar1=(\\d+)&"));
        QList<Line> out;
        for (const QString& line : UserActionMgr::shareInstance()->allRecords()) {
            const auto m = fields.match(line);
            if (line.contains(QLatin1String("&a=1052&")) && m.hasMatch())
                out.append({m.captured(1), m.captured(3).toLongLong(), m.captured(2).toLongLong()});
        }
        return out;
    }

    std::unique_ptr<AudioSessionControl> control;
};

// The user's pause and the request of another song hand the song's record, with the time it was
// asked for, a paused song too; the pauses that an output going away or an interruption force
// hand none.
TEST_F(PlayEndRecords, TheUsersPausesAndRequestsGiveRecordsForcedPausesNone)
{
    const qint64 before = wholeSecondsNow();
    engine->prePlay(hashedSong("a"), false);
    const qint64 after = wholeSecondsNow();
    ASSERT_TRUE(playing()) << describe();
    ASSERT_TRUE(waitForState(PlayStatePlaying)) << describe();

    PlayEngine::instance()->pauseAudio();
    ASSERT_TRUE(paused());
    // On a busy machine the playing notice can come late, and the first pause well into the song.
    const double firstPausedAt = engine->audioCurrentTime();
    engine->playAudio();
    ASSERT_TRUE(playing());

    const auto session = platform::AudioSession::sharedInstance();
    session->raiseRouteChange(platform::AudioSession::OldDeviceUnavailable);
    ASSERT_TRUE(paused());
    session->raiseRouteChange(platform::AudioSession::NewDeviceAvailable);
    ASSERT_TRUE(playing());
    session->raiseInterruption(platform::AudioSession::BeginInterruption);
    ASSERT_TRUE(paused());
    session->raiseInterruption(platform::AudioSession::EndInterruption);
    ASSERT_TRUE(playing());
    const double playOnTo = std::max(1.0, firstPausedAt + 0.3);
    ASSERT_TRUE(processEventsUntil([&] { return engine->audioCurrentTime() > playOnTo; }, 10000)) << describe();
    EXPECT_EQ(records().size(), 1) << "forced pauses leave no record";

    PlayEngine::instance()->pauseAudio();
    ASSERT_TRUE(paused());
    const double pausedAt = engine->audioCurrentTime();
    engine->prePlay(hashedSong("b"), false);
    ASSERT_TRUE(playing()) << describe();

    const QList<Line> lines = records();
    ASSERT_EQ(lines.size(), 3);
    for (const Line& line : lines) {
        EXPECT_EQ(line.hash, "hash-a");
        EXPECT_TRUE(line.startMs == before * 1000 || line.startMs == after * 1000)
            << "asked at " << before << ", recorded " << line.startMs;
    }
    EXPECT_LT(lines[0].playedMs, lines[1].playedMs);
    EXPECT_NEAR(double(lines[1].playedMs), pausedAt * 1000, 500) << "the position at the pause";
    EXPECT_EQ(lines[2].playedMs, qint64(pausedAt * 1000)) << "the paused song is left where it was paused";
    PlayEngine::instance()->stopLocalAudio();
}

// Only a song that was never given a hash has no play-end record: one given an empty hash has
// its record at the user's pause.
TEST_F(PlayEndRecords, ASongGivenAnEmptyHashHasItsRecordOneGivenNoneHasNone)
{
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "an empty hash" : "no hash");
        const SongInfoPtr song = localSong(QStringLiteral("a"), QStringLiteral("/x/mxmusic/a.mp3"), 30);
        if (given)
            song->setStrFileHash(QStringLiteral(""));
        const qsizetype before = records().size();
        engine->prePlay(song, false);
        ASSERT_TRUE(playing()) << describe();
        ASSERT_TRUE(waitForState(PlayStatePlaying)) << describe();
        PlayEngine::instance()->pauseAudio();
        ASSERT_TRUE(paused());
        const QList<Line> lines = records();
        ASSERT_EQ(lines.size(), before + (given ? 1 : 0));
        if (given) {
            EXPECT_EQ(lines.last().hash, "");
        }
        PlayEngine::instance()->stopLocalAudio();
    }
}

// Whoever hears of the user's pause finds the record of the play that it ended already handed over.
TEST_F(PlayEndRecords, TheUsersPauseHandsItsRecordBeforeThePauseIsAnnounced)
{
    engine->prePlay(hashedSong("a"), false);
    ASSERT_TRUE(playing()) << describe();
    ASSERT_TRUE(waitForState(PlayStatePlaying)) << describe();
    ASSERT_TRUE(records().isEmpty());
    qsizetype recordsAtPause = -1;
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("PALY_STATE"), &recordsAtPause, [&](const QString&, const QVariantMap& info) {
        if (info.value(QStringLiteral("CurState")).toInt() == PlayStatePaused && recordsAtPause < 0)
            recordsAtPause = records().size();
    });
    PlayEngine::instance()->pauseAudio();
    ASSERT_TRUE(processEventsUntil([&] { return recordsAtPause >= 0; })) << describe();
    center->removeObserver(&recordsAtPause);
    EXPECT_EQ(recordsAtPause, 1);
    PlayEngine::instance()->stopLocalAudio();
}

// The second interruption handler pauses only what sounds and plays on only what it paused.
TEST_F(AudioSessionEvents, TheSecondInterruptionHandlerResumesOnlyItsOwnPause)
{
    const auto session = platform::AudioSession::sharedInstance();
    control->handleInterruptionChangeToStateBeta(platform::AudioSession::BeginInterruption);
    EXPECT_FALSE(control->isPlaying());
    session->setActive(false);
    control->handleInterruptionChangeToStateBeta(platform::AudioSession::EndInterruption);
    EXPECT_TRUE(session->isActive());
    EXPECT_TRUE(control->isPlaying());
    EXPECT_EQ(settledStates(), (QList<int>{PlayStatePaused, PlayStatePlaying}));

    clearStates();
    control->forcePauseAudio(); // paused before the interruption
    clearStates();
    control->handleInterruptionChangeToStateBeta(platform::AudioSession::BeginInterruption);
    control->handleInterruptionChangeToStateBeta(platform::AudioSession::EndInterruption);
    control->handleInterruptionChangeToStateBeta(7);
    EXPECT_FALSE(control->isPlaying());
    EXPECT_TRUE(settledStates().isEmpty());
}
