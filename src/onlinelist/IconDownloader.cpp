/*
 * Puts a decoded station icon into its station record and passes the news on. didDecodeImage
 * stores the picture first, then hands the station to the play queues, and only then posts the
 * notification. The base class calls iconsToMain afterwards, or didFail when the download ends
 * without a picture. The two hooks of the play queues are shared by all loaders and guarded by one
 * mutex.
 */
#include "onlinelist/IconDownloader.h"

#include "onlinelist/OnlineListLog.h"
#include "platform/NotificationCenter.h"

#include <mutex>

namespace {

std::mutex g_checkLock;
std::function<bool()> g_radioQueueCheck;
std::function<void(const RadioInfo&)> g_stationIconReceiver;

bool isRadioQueueCurrent()
{
    // The check runs with the lock held, so it must not call either setter of this class: the
    // mutex is not recursive.
    std::lock_guard lock(g_checkLock);
    return g_radioQueueCheck && g_radioQueueCheck();
}

void handToQueues(const RadioInfo& station)
{
    // Copied under the lock and called after its release, so the receiver may itself install
    // another one without blocking.
    std::function<void(const RadioInfo&)> receiver;
    {
        std::lock_guard lock(g_checkLock);
        receiver = g_stationIconReceiver;
    }
    if (receiver)
        receiver(station);
}

} // namespace

void IconDownloader::setStationIconReceiver(std::function<void(const RadioInfo&)> receiver)
{
    std::lock_guard lock(g_checkLock);
    g_stationIconReceiver = std::move(receiver);
}

void IconDownloader::setRadioQueueCheck(std::function<bool()> check)
{
    std::lock_guard lock(g_checkLock);
    g_radioQueueCheck = std::move(check);
}

QString IconDownloader::pictureAddress() const { return m_appRecord ? m_appRecord->imageName : QString(); }

void IconDownloader::didDecodeImage(const QImage& image)
{
    if (m_appRecord) {
        m_appRecord->radioIcon = image;
        handToQueues(*m_appRecord);
    }
    if (isRadioQueueCurrent()) {
        platform::NotificationCenter::defaultCenter()->post(
            QStringLiteral("Radio_Icon_DownLoad_Finish"),
            {{QStringLiteral("object"), QVariant::fromValue(static_cast<void*>(this))}});
    }
}

void IconDownloader::iconsToMain()
{
    // The delegate may drop this loader from inside a call: keep it alive to the end.
    auto self = shared_from_this();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    delegate->appImageDidLoad(indexPathInTableView(), pictureAddress());
    delegate->IconDownloaderDidLoad(this);
}

void IconDownloader::didFail()
{
    qCWarning(lcOnlineList) << "station icon" << pictureAddress() << "not loaded";
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->IconDownloaderFail(this);
}
