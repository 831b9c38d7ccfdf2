/*
 * Passes the lyric views' requests to whatever functions the engine's owner installed, and counts
 * the claims on the fast position pace. Only the step from 0 to 1 claim and the step back to 0
 * reach the engine. One mutex guards both the hooks and the count, and is not held while a hook
 * runs.
 */
#include "lyrics/LyricEngineHooks.h"

#include "lyrics/LyricsLog.h"

#include <mutex>

namespace {

std::mutex g_mutex;
LyricEngineHooks::Hooks g_hooks;
int g_realTimeClaims = 0;

// Returns a copy, so the caller runs the hook after the lock is released and the hook may itself
// call back into this class.
LyricEngineHooks::Hooks hooks()
{
    std::lock_guard lock(g_mutex);
    return g_hooks;
}

} // namespace

void LyricEngineHooks::install(Hooks installed)
{
    std::lock_guard lock(g_mutex);
    g_hooks = std::move(installed);
}

void LyricEngineHooks::setSendProgressRealTime(bool on)
{
    if (auto fn = hooks().setSendProgressRealTime)
        fn(on);
}

void LyricEngineHooks::claimRealTimeProgress()
{
    int claims = 0;
    {
        std::lock_guard lock(g_mutex);
        claims = ++g_realTimeClaims;
    }
    // This must stay outside the locked block: setSendProgressRealTime() takes the same mutex
    // through hooks() and would block on itself.
    if (claims == 1)
        setSendProgressRealTime(true);
}

void LyricEngineHooks::releaseRealTimeProgress()
{
    int claims = 0;
    {
        std::lock_guard lock(g_mutex);
        // A release without a claim is logged and ignored, since a count below 0 would keep the
        // next claim from reaching 1 and switching the pace.
        if (g_realTimeClaims == 0) {
            qCWarning(lcLyrics) << "real-time progress given back without a claim";
            return;
        }
        claims = --g_realTimeClaims;
    }
    if (claims == 0)
        setSendProgressRealTime(false);
}

int LyricEngineHooks::realTimeProgressClaims()
{
    std::lock_guard lock(g_mutex);
    return g_realTimeClaims;
}

void LyricEngineHooks::setNeedProgress(bool on)
{
    if (auto fn = hooks().setNeedProgress)
        fn(on);
}

double LyricEngineHooks::audioCurrentTime()
{
    auto fn = hooks().audioCurrentTime;
    return fn ? fn() : 0.0;
}

void LyricEngineHooks::setAudioCurTime(double seconds)
{
    if (auto fn = hooks().setAudioCurTime)
        fn(seconds);
}

double LyricEngineHooks::currentSongDuration()
{
    auto fn = hooks().currentSongDuration;
    return fn ? fn() : 0.0;
}
