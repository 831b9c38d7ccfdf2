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
    platform::performOnMain(
        [song, isOnline] {
            if (PlayEngine* engine = PlayEngine::instance())
                engine->prePlay(song, isOnline);
        },
        true);
}

void PlayOperators::playNextOnlineFileByThread()
{
    // The second before the song's end is announced passes on a worker, never on the main thread:
    // held there, it froze the window and left a quit unheard until it was over. A caller on a
    // worker waits it itself (the application's end cuts it short on the threads it owns); a caller
    // on the main thread hands it to such a thread.
    const auto endSongAfterASecond = [] {
        platform::Clock::shared()->sleepFor(1000);
        platform::performOnMain(
            [] {
                if (PlayEngine* engine = PlayEngine::instance())
                    engine->changeStateNotify(PlayStateSongOver);
            },
            true);
    };
    if (platform::isMainThread())
        platform::AppThreads::start(endSongAfterASecond);
    else
        endSongAfterASecond();
}

float PlayOperators::getFileValue(int bytes) { return float(std::max(bytes * 9.53674316e-07, 0.01)); }
