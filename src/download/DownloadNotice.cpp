/*
 * Wraps a reason and the object it concerns into one map, delivers that map on the main thread
 * under the DOWNLOAD_INFO name, and unpacks it again for observers.
 */
#include "download/DownloadNotice.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

const QString DownloadNotice::kName = QStringLiteral("DOWNLOAD_INFO");
const QString DownloadNotice::kReasonKey = QStringLiteral("DOWNLOAD_NOTIFY_REASON");
const QString DownloadNotice::kTargetKey = QStringLiteral("DOWNLOAD_NOTIFY_TASK_ID");

void DownloadNotice::post(int reason, const QVariant& target, bool wait)
{
    const QVariantMap info{{kReasonKey, reason}, {kTargetKey, target}};
    // The map is captured by value because, without waiting, the delivery can run after this call
    // has returned.
    auto deliver = [info] { platform::NotificationCenter::defaultCenter()->post(kName, info); };
    if (wait)
        platform::performOnMainWaitingWhereAllowed(std::move(deliver));
    else
        platform::performOnMain(std::move(deliver));
}

// A map without a reason reads as -1, since 0 is already Queued.
int DownloadNotice::reason(const QVariantMap& info) { return info.value(kReasonKey, -1).toInt(); }

DownTaskPtr DownloadNotice::task(const QVariantMap& info) { return info.value(kTargetKey).value<DownTaskPtr>(); }

SongInfoPtr DownloadNotice::song(const QVariantMap& info) { return info.value(kTargetKey).value<SongInfoPtr>(); }

QList<SongInfoPtr> DownloadNotice::songs(const QVariantMap& info)
{
    return info.value(kTargetKey).value<QList<SongInfoPtr>>();
}
