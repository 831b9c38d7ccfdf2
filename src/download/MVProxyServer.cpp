#include "download/MVProxyServer.h"

#include "download/DownloadLog.h"
#include "download/P2PMgr.h"
#include "settings/OperationQueue.h"

#include "p2p/mvproxy/MVProxy.h"

#include <mutex>

namespace {
std::mutex g_lock;
std::shared_ptr<mubix_p2p::detail::MVProxy> mvProxy_;
} // namespace

std::shared_ptr<mubix_p2p::detail::MVProxy> MVProxyServer::bound()
{
    std::lock_guard hold(g_lock);
    Q_ASSERT_X(mvProxy_, "MVProxyServer", "mvProxy_");
    if (!mvProxy_)
        qCWarning(lcDownload) << "mv proxy: asked before it was bound";
    return mvProxy_;
}

bool MVProxyServer::initDownloadProxy(int)
{
    std::shared_ptr<mubix_p2p::detail::MVProxy> made(P2PMgr::p2pMgr()->mvProxy());
    std::shared_ptr<mubix_p2p::detail::MVProxy> old;
    {
        std::lock_guard hold(g_lock);
        old = std::exchange(mvProxy_, made);
    }
    return true;
}

void MVProxyServer::bindAtStartup()
{
    OperationQueue::dispatchGlobal([] { initDownloadProxy(0); });
}

void MVProxyServer::unbind()
{
    std::shared_ptr<mubix_p2p::detail::MVProxy> old;
    {
        std::lock_guard hold(g_lock);
        old.swap(mvProxy_);
    }
}

QString MVProxyServer::getProxyURLForMV(const QString& url, const QString& mvHash, qint32 mvSize,
                                        const QString& mp3Hash, const QString& savePath, qint32 freeSpace)
{
    const auto proxy = bound();
    if (!proxy)
        return QString();
    std::string address;
    if (!proxy->CreateMVProxy(url.toStdString(), mvHash.toStdString(), mvSize,
                              mp3Hash.isEmpty() ? std::string() : mp3Hash.toStdString(), qint64(freeSpace),
                              savePath.toStdString(), address)) {
        qCWarning(lcDownload) << "mv proxy: no address for" << mvHash;
        return QString();
    }
    return QString::fromLocal8Bit(address.c_str());
}

float MVProxyServer::GetDownloadProgressForMvHash(const QString& mvHash)
{
    const auto proxy = bound();
    if (!proxy)
        return -1.0f;
    int64_t size = 0, downloaded = 0;
    int status = 0;
    proxy->GetMVDownloadProgress(mvHash.toStdString(), std::string(), size, downloaded, status);
    if ((status == 0 || status == 1) && size > 0 && downloaded > 0)
        return float(double(downloaded) / double(size));
    return -1.0f;
}

void MVProxyServer::DeleteMVCache(const QString& mvHash, const QString& path)
{
    if (const auto proxy = bound())
        proxy->RemoveMVCache(mvHash.toStdString(), path.toStdString());
}
