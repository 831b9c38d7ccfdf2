/*
 * Hands playing samples to the statistics manager and measures the wait for a song's first sound,
 * by pairing onlineSongStarted() with queueStarted() through an entry kept under the song's
 * address.
 */
#include "playback/EngineStatistics.h"

#include "platform/Clock.h"
#include "platform/Singleton.h"
#include "statistic/StatisticMgr.h"

#include <QVariantList>

namespace {
std::shared_ptr<StatisticMgr> manager() { return platform::Singleton<StatisticMgr>::current(); }
} // namespace

void EngineStatistics::onlineSongStarted(const QString& url)
{
    if (const auto stats = manager()) {
        stats->addFirstBufferingCostInfo({url, platform::Clock::shared()->nowSeconds()});
        stats->addOnlinePlaySong(url);
    }
}

void EngineStatistics::queueStarted(const QString& url)
{
    const auto stats = manager();
    if (!stats)
        return;
    const QVariantList entry = stats->firstBufferingCostInfo(url);
    if (entry.size() < 2)
        return;
    const double since = platform::Clock::shared()->nowSeconds() - entry.at(1).toDouble();
    // Seconds become whole milliseconds: a request at 11.25 and a start at 12.5 give 1250.
    stats->sendFirstBufferingTime(int(since * 1000));
    // With the entry gone, a queue that starts again after buffering does not report a second
    // first sound.
    stats->removeFirstBufferingCostInfo(entry);
}

void EngineStatistics::stoppedForBuffering(const QString& url)
{
    if (const auto stats = manager())
        stats->onlineSongStopForBuffering(url);
}

void EngineStatistics::onlineSongPlayed(int pageId, int seconds)
{
    if (const auto stats = manager())
        stats->sendOnlineSongPlay(pageId, seconds);
}

int EngineStatistics::curPageClass()
{
    const auto stats = manager();
    return stats ? stats->curPageClass() : 0;
}
