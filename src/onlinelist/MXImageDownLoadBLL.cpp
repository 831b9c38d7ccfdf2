/*
 * Waits for one picture address at a time. loadImage starts observing the manager's announcement
 * and then asks the manager; the handler passes on the first announcement whose url matches and
 * stops observing. A new address replaces the old one, whose later announcement is ignored.
 */
#include "onlinelist/MXImageDownLoadBLL.h"

#include "onlinelist/MXImageDownLoadBLLDelegate.h"
#include "onlinelist/MXImageDownLoadBLLManager.h"
#include "platform/NotificationCenter.h"

MXImageDownLoadBLL::~MXImageDownLoadBLL() { stopObserving(); }

int MXImageDownLoadBLL::loadImage(const QString& url) { return loadImage(url, QStringLiteral("AsyncImage")); }

int MXImageDownLoadBLL::loadImage(const QString& url, const QString& userAgent)
{
    if (url == m_url)
        return MXImageDownLoadBLLManager::AlreadyRunning;
    m_url = url;
    stopObserving();
    // Observed before asking, so that an answer from the cache is not missed.
    m_observing = true;
    platform::NotificationCenter::defaultCenter()->addObserver(
        MXImageDownLoadBLLManager::kLoadImageFinish, this, [this](const QString&, const QVariantMap& info) {
            if (info.value(QStringLiteral("url")).toString() != m_url)
                return;
            // Ended before the delegate is called: a delegate that asks for another address from
            // inside the call starts a new observation, which a later stop would remove.
            stopObserving();
            if (auto delegate = m_delegate.lock())
                delegate->MXImageDownLoadBLLDidLoad(this, info.value(QStringLiteral("imagePatch")).toString(),
                                                    info.value(QStringLiteral("error")).toInt());
        });
    return MXImageDownLoadBLLManager::ShareInstance()->loadImage(url, userAgent);
}

void MXImageDownLoadBLL::stopObserving()
{
    if (!m_observing)
        return;
    m_observing = false;
    platform::NotificationCenter::defaultCenter()->removeObserver(this, MXImageDownLoadBLLManager::kLoadImageFinish);
}
