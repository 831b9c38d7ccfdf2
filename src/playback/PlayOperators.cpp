#include "playback/PlayOperators.h"

#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "playback/PlayEngine.h"
#include "playback/PlayState.h"

#include <algorithm>

void PlayOperators::playFileToMainThread(const SongInfoPtr& song, bool isOnline)
{
    if (!song)
        return;
    // Posted from a worker, which goes on: the station's start hands the song over on a job of
    // AppThreads, which may not wait for the main thread.
    platform::performOnMainUnlessClosed([song, isOnline] {
        if (PlayEngine* engine = PlayEngine::instance())
            engine->prePlay(song, isOnline);
    });
}

void PlayOperators::playNextOnlineFileByThread()
{
    // The second before the song's end is announced passes on a worker, never on the main thread:
    // held there, it froze the window and left a quit unheard until it was over. A caller on a
    // worker waits it itself (the application's end cuts it short on the threads it owns); a caller
    // on the main thread hands it to such a thread. The end is posted: the job may not wait for
    // the main thread, and nothing follows it on the worker.
    const auto endSongAfterASecond = [] {
        platform::Clock::shared()->sleepFor(1000);
        platform::performOnMainUnlessClosed([] {
            if (PlayEngine* engine = PlayEngine::instance())
                engine->changeStateNotify(PlayStateSongOver);
        });
    };
    if (platform::isMainThread())
        platform::AppThreads::start(endSongAfterASecond);
    else
        endSongAfterASecond();
}

float PlayOperators::getFileValue(int bytes) { return float(std::max(bytes * 9.53674316e-07, 0.01)); }
