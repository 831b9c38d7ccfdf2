#include "download/MVProxyServer.h"

#include "download/DownloadLog.h"
#include "download/P2PMgr.h"
#include "foundation/MXCommonTools.h"
#include "settings/OperationQueue.h"

#include "p2p/mvproxy/MVProxy.h"

#include <condition_variable>
#include <mutex>

namespace {
std::mutex g_lock;
std::condition_variable g_bindEnded; // under g_lock: a bind of the start-up ended
std::shared_ptr<mubix_p2p::detail::MVProxy> mvProxy_;
int g_unbinds = 0; // a bind that began before the latest unbind stores nothing
int g_bindsUnderWay = 0;

int unbinds()
{
    std::lock_guard hold(g_lock);
    return g_unbinds;
}

// The folder of the videos being cached ("mxtemp" of the caches, beside the songs' partial
// downloads), written as the player's save paths are, so the proxy knows its sources' files
// there. Its videos are temporary until the player keeps one (moved to the kept videos): the
// folder is trimmed past room for ten videos of the size assumed for one of unknown size, so
// that watching many videos, none kept, does not fill the disk.
mubix_p2p::detail::MVCache videoCache()
{
    constexpr int64_t kUnknownVideoBytes = 26214400;
    constexpr int64_t kCacheLimitBytes = 10 * kUnknownVideoBytes;
    const QString any = MXCommonTools::tempMVPath(QStringLiteral("x"));
    const QString folder = any.left(any.lastIndexOf(QLatin1Char('/')) + 1);
    return mubix_p2p::detail::MVCache(folder.toStdString(), kCacheLimitBytes, "mp4");
}
} // namespace

std::shared_ptr<mubix_p2p::detail::MVProxy> MVProxyServer::bound()
{
    std::lock_guard hold(g_lock);
    if (!mvProxy_)
        qCWarning(lcDownload) << "mv proxy: asked before it was bound";
    return mvProxy_;
}

bool MVProxyServer::initDownloadProxy(int) { return bindUnlessUnbound(unbinds()); }

// Making the manager may wait for the server configuration; an application that ends meanwhile
// unbinds first, and the proxy made for it goes at once, with the manager it holds.
bool MVProxyServer::bindUnlessUnbound(int unbindsBefore)
{
    if (unbinds() != unbindsBefore)
        return false;
    std::shared_ptr<mubix_p2p::detail::MVProxy> made = P2PMgr::p2pMgr()->mvProxy(videoCache());
    std::shared_ptr<mubix_p2p::detail::MVProxy> old;
    {
        std::lock_guard hold(g_lock);
        if (g_unbinds != unbindsBefore)
            old = std::move(made);
        else
            old = std::exchange(mvProxy_, made);
    }
    if (!made)
        qCInfo(lcDownload) << "mv proxy: unbound while it was made; not bound";
    return made != nullptr;
}

void MVProxyServer::bindAtStartup()
{
    int unbindsBefore = 0;
    {
        std::lock_guard hold(g_lock);
        unbindsBefore = g_unbinds;
        ++g_bindsUnderWay;
    }
    OperationQueue::dispatchGlobal([unbindsBefore] {
        bindUnlessUnbound(unbindsBefore);
        std::lock_guard hold(g_lock);
        --g_bindsUnderWay;
        g_bindEnded.notify_all();
    });
}

bool MVProxyServer::waitForBind(int timeoutMs)
{
    std::unique_lock hold(g_lock);
    g_bindEnded.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                         [] { return mvProxy_ != nullptr || g_bindsUnderWay == 0; });
    return mvProxy_ != nullptr;
}

void MVProxyServer::unbind()
{
    std::shared_ptr<mubix_p2p::detail::MVProxy> old;
    {
        std::lock_guard hold(g_lock);
        ++g_unbinds;
        old.swap(mvProxy_);
    }
}

bool MVProxyServer::isBound()
{
    std::lock_guard hold(g_lock);
    return mvProxy_ != nullptr;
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
    // Asked every second while a video plays, from its origin too when no proxy was bound then:
    // no proxy is an answer here, not a fault to log.
    std::shared_ptr<mubix_p2p::detail::MVProxy> proxy;
    {
        std::lock_guard hold(g_lock);
        proxy = mvProxy_;
    }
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
