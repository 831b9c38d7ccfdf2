#include "playback/PlayOperators.h"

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
    platform::performOnMain(
        [] {
            platform::Clock::shared()->sleepFor(1000);
            if (PlayEngine* engine = PlayEngine::instance())
                engine->changeStateNotify(PlayStateSongOver);
        },
        true);
}

float PlayOperators::getFileValue(int bytes) { return float(std::max(bytes * 9.53674316e-07, 0.01)); }
