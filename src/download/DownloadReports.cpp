/*
 * Passes download events on to the statistics manager, the user action log and the realtime
 * monitor. The first two are looked up anew for each report, which is skipped when no instance
 * exists. Speed is measured in two steps tied by the task's save path: speedSample stores a time
 * and the bytes still missing, and speedStatistics reads them back after the transfer, so the path
 * must stay the same in between.
 */
#include "download/DownloadReports.h"

#include "foundation/MXCommonTools.h"
#include "platform/Clock.h"
#include "platform/Singleton.h"
#include "statistic/CacheEndAction.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticMgr.h"
#include "statistic/UserActionMgr.h"

namespace {

std::shared_ptr<StatisticMgr> stats() { return platform::Singleton<StatisticMgr>::current(); }
std::shared_ptr<UserActionMgr> actions() { return platform::Singleton<UserActionMgr>::current(); }

constexpr int kDownloadEvent = 18;

// Takes the begin record by reference so that cacheEnd can pass its CacheEndAction and both
// records describe the song with the same fields.
void fill(CacheBeginAction& a, const DownTask* task)
{
    const SongInfoPtr s = task->songInfo();
    a.mediaQuality = s->downloadFileType();
    a.mediaHash = s->strFileHash();
    a.mediaSize = s->fileSize();
    a.mediaDuration = quint32(s->duration());
    a.mediaType = 1;
    a.mediaBitRate = s->bitrate();
    a.fileName = s->fileName();
    a.singerName = s->singerName();
    a.fromSource = s->fromPagePath();
}

} // namespace

void DownloadReports::countRequest()
{
    if (const auto s = stats()) {
        s->setRequestDownTotalCount(s->requestDownTotalCount() + 1);
        if (MXCommonTools::isUseWifi())
            s->setWebDownWifiCount(s->webDownWifiCount() + 1);
        else
            s->setWebDownNonWifiCount(s->webDownNonWifiCount() + 1);
    }
}

void DownloadReports::realtime(bool success, int speed)
{
    RealtimeMonitor::report(kDownloadEvent, success ? 1 : 0, speed);
}

void DownloadReports::realtimeStart() { RealtimeMonitor::reportWhenConnected(kDownloadEvent, 1, 0); }

void DownloadReports::cacheBegin(const DownTask* task)
{
    if (const auto a = actions()) {
        CacheBeginAction record;
        fill(record, task);
        a->addUserActionRecord(record);
    }
}

void DownloadReports::batchAdded()
{
    const auto a = actions();
    if (!a)
        return;
    if (a->ifmultiDownloadType() == 0)
        a->addSongCacheAction();
    else if (a->ifmultiDownloadType() == 1)
        a->MultiDownloadAction();
}

void DownloadReports::cacheEnd(const DownTask* task, bool success, int type, int failCode, int speed)
{
    if (const auto a = actions()) {
        // The status counts the other way round from isSuccess: 0 is a success and 1 a failure.
        a->setM_cacheEndStatus(success ? 0 : 1);
        a->setM_cacheVerSpeed(speed);
        CacheEndAction record;
        fill(record, task);
        record.isSuccess = success;
        record.errorCode = success ? 0 : failCode;
        record.downLoadType = type;
        a->addUserActionRecord(record);
    }
}

void DownloadReports::failed()
{
    if (const auto s = stats())
        s->setDownFailCount(s->downFailCount() + 1);
}

void DownloadReports::finished()
{
    if (const auto s = stats())
        s->sendImgLryicDown(2);
}

void DownloadReports::speedSample(const DownTask* task, qint64 remaining)
{
    if (const auto s = stats())
        s->addDownloadSpeedInfo({task->savePath(), platform::Clock::shared()->nowSeconds(),
                                 QString::asprintf("%f", double(remaining))});
}

void DownloadReports::speedStatistics(DownTask* task, const QString& kind)
{
    const auto s = stats();
    // Clients that are not sampled leave here, so their tasks are not marked unhealthy either.
    if (!s || !s->isSamplingClinet())
        return;
    const QVariantList sample = s->downloadSpeedInfo(task->savePath());
    // The fields go by position as speedSample stored them: path, time, bytes. A shorter list
    // holds no usable sample.
    if (sample.size() < 3)
        return;
    const double elapsed = platform::Clock::shared()->nowSeconds() - sample.at(1).toDouble();
    if (elapsed <= 0)
        return;
    // The bytes missing at the sample have arrived since then: 2048000 bytes over 10 seconds give
    // 200 KiB/s.
    const double speed = double(sample.at(2).toString().toDouble()) / 1024 / elapsed;
    // The flag keeps one task from being counted as slow twice.
    if (speed < s->webSlowThreshhold() && !task->isUnhealth) {
        task->isUnhealth = true;
        if (MXCommonTools::isUseWifi())
            s->setWebSlowWifiCount(s->webSlowWifiCount() + 1);
        else
            s->setWebSlowNonWifiCount(s->webSlowNonWifiCount() + 1);
    }
    // The fraction is cut off, so 199.9 is sent as 199; a p2p run reaches only this general
    // report.
    s->sendDownloadSpeed(int(speed));
    if (kind == QLatin1String("http"))
        s->sendDownloadSpeedForHttp(int(speed));
}

void DownloadReports::sendActive()
{
    if (const auto s = stats()) {
        s->sendActive();
        s->senduserActive();
    }
}

void DownloadReports::mediaType(int kind)
{
    // Kinds other than 1 are all recorded as 0.
    if (const auto a = actions())
        a->setM_mediaType(kind == 1 ? 1 : 0);
}
