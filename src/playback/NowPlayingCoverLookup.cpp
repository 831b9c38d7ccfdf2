/*
 * Holds the installed lookup under a mutex; installed() returns a shared pointer, so a lookup in
 * use survives being replaced.
 */
#include "playback/NowPlayingCoverLookup.h"

#include <mutex>

namespace {
std::mutex g_lock;
std::shared_ptr<NowPlayingCoverLookup> g_lookup;
} // namespace

void NowPlayingCoverLookup::install(std::shared_ptr<NowPlayingCoverLookup> lookup)
{
    std::lock_guard lock(g_lock);
    g_lookup = std::move(lookup);
}

std::shared_ptr<NowPlayingCoverLookup> NowPlayingCoverLookup::installed()
{
    std::lock_guard lock(g_lock);
    return g_lookup;
}
