#include "download/P2PMgr.h"

#include "download/DownloadLog.h"
#include "download/DownloadSegmentListener.h"
#include "download/WholeFileCheck.h"
#include "foundation/MXCommonTools.h"
#include "platform/MainThread.h"
#include "platform/TraceLog.h"
#include "settings/CdnProtocol.h"

#include "p2p/common/Clock.h"
#include "p2p/communicate/Network.h"
#include "p2p/download/CFtpManager.h"
#include "p2p/mvproxy/MVProxy.h"

#include <QScopeGuard>
#include <QStringList>

#include <atomic>
#include <condition_variable>

#include <zlib.h>

namespace {

std::mutex g_managerLock;
std::shared_ptr<P2PMgr> g_p2pManager;
std::shared_ptr<P2PMgrClient> g_client;
// Calls into a client under way (g_managerLock), and those of the calling thread: a setClient
// from inside a call waits only for the others'.
int g_clientCalls = 0;
std::condition_variable g_clientCallEnded;
thread_local int t_clientCalls = 0;
int g_shutdowns = 0; // a manager started across a shutdown is not kept
// One manager is made at a time; g_managerLock stays free meanwhile for shutdown() and current().
std::mutex g_making;

std::atomic<int> g_udpPort = 7800;
std::atomic<int> g_httpPort = 7800;

// Without a download manager the server configuration's list is read here.
QString configuredServerList()
{
    QString asked;
    if (P2PMgr::withClient([&asked](P2PMgrClient& c) { asked = c.serverList(); }))
        return asked;
    // The start-up sequence of the configuration, so a newer document is fetched first.
    auto cdn = CdnProtocol::cndprotocol();
    cdn->LoclCDNConfigVer();
    cdn->CDNConfigVer();
    if (!cdn->CDNConfigPath())
        return QString();
    const QString list = cdn->getValueForKey(QStringLiteral("p2pserver"));
    return list.isEmpty() ? QString() : list;
}

} // namespace

// The manager is shown to others only once it is configured: a shutdown meanwhile would halt a
// manager whose network was still being made.
std::shared_ptr<P2PMgr> P2PMgr::p2pMgr()
{
    std::lock_guard making(g_making);
    int shutdowns = 0;
    {
        std::lock_guard hold(g_managerLock);
        if (g_p2pManager)
            return g_p2pManager;
        shutdowns = g_shutdowns;
    }
    std::shared_ptr<P2PMgr> made(new P2PMgr());
    made->config();
    {
        std::lock_guard hold(g_managerLock);
        if (g_shutdowns == shutdowns) {
            g_p2pManager = made;
            return made;
        }
    }
    qCInfo(lcDownload) << "p2p: shut down while starting; the new manager is halted";
    made->halt();
    return made;
}

std::shared_ptr<P2PMgr> P2PMgr::current()
{
    std::lock_guard hold(g_managerLock);
    return g_p2pManager;
}

void P2PMgr::shutdown()
{
    std::shared_ptr<P2PMgr> old;
    {
        std::lock_guard hold(g_managerLock);
        old.swap(g_p2pManager);
        ++g_shutdowns;
    }
    // Halted here, so no callback is under way when a last reference goes elsewhere.
    if (old)
        old->halt();
}

void P2PMgr::halt()
{
    // The engine goes first: it still sends farewells through the service.
    if (m_ftpManager)
        m_ftpManager->Stop();
    if (m_network)
        m_network->Stop();
}

P2PMgr::~P2PMgr() { halt(); }

void P2PMgr::setClient(std::shared_ptr<P2PMgrClient> client)
{
    std::unique_lock hold(g_managerLock);
    const std::shared_ptr<P2PMgrClient> replaced = std::exchange(g_client, std::move(client));
    if (!replaced || g_clientCalls == t_clientCalls)
        return;
    hold.unlock();
    // The engine calls its listeners on its own thread and holds its segment lock meanwhile, so a
    // call under way ends by itself unless it waits for the main thread; on the main thread, such
    // a wait is dropped instead.
    const auto waitForCalls = [] {
        std::unique_lock wait(g_managerLock);
        g_clientCallEnded.wait(wait, [] { return g_clientCalls == t_clientCalls; });
    };
    qCInfo(lcDownload) << "p2p: the client is replaced once the engine's calls into it under way end";
    if (platform::isMainThread())
        platform::whileMainThreadClosed(waitForCalls);
    else
        waitForCalls();
}

std::shared_ptr<P2PMgrClient> P2PMgr::client()
{
    std::lock_guard hold(g_managerLock);
    return g_client;
}

bool P2PMgr::withClient(const std::function<void(P2PMgrClient&)>& call)
{
    std::shared_ptr<P2PMgrClient> c;
    {
        std::lock_guard hold(g_managerLock);
        if (!g_client)
            return false;
        c = g_client;
        ++g_clientCalls;
    }
    ++t_clientCalls;
    const auto ended = qScopeGuard([] {
        --t_clientCalls;
        {
            std::lock_guard hold(g_managerLock);
            --g_clientCalls;
        }
        g_clientCallEnded.notify_all();
    });
    call(*c);
    return true;
}

QString P2PMgr::defaultServerList()
{
    QStringList entries;
    for (int i = 0; i < 12; ++i)
        entries << QStringLiteral("cmd%1.p2p.mubix.invalid:%2").arg(i + 1).arg(6610 + i);
    const QByteArray text = QStringLiteral(";18:%1").arg(entries.join(QLatin1Char(','))).toUtf8();
    QByteArray packed(int(compressBound(uLong(text.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(text.constData()),
             uLong(text.size()));
    packed.resize(int(packedSize));
    return QString::fromLatin1((QByteArray(1, char(0xFE)) + packed).toHex().toUpper());
}

void P2PMgr::config()
{
    const QString list = configuredServerList();
    if (list.isNull())
        qCInfo(lcDownload) << "p2p: the built-in server list is used";
    else
        qCInfo(lcDownload) << "p2p: server list" << list;
    init(g_udpPort, list.isNull() ? defaultServerList() : list);
}

void P2PMgr::setFirstPorts(int udpPort, int httpPort)
{
    g_udpPort = udpPort;
    g_httpPort = httpPort;
}

bool P2PMgr::init(int port, const QString& serverList)
{
    // The core's notes are the application's trace lines.
    common::SetTraceSink([](const char* text) { qCInfo(lcTrace, "%s", text); });
    if (!m_network)
        m_network = std::make_unique<communicate::Network>();
    communicate::NetworkConfig config;
    config.port = port;
    config.httpPort = g_httpPort;
    config.serverList = serverList.toStdString();
    m_network->SetConfig(config);
    if (!m_ftpManager) {
        m_ftpManager = std::make_unique<mubix_p2p::CFtpManager>();
        m_ftpManager->SetNetwork(m_network.get());
    }
    m_network->Start();
    m_ftpManager->Start();
    return true;
}

bool P2PMgr::addDownloadFile(const QString& url, qint32 fileSize, const QString& fileHash)
{
    if (fileHash.isEmpty() || !m_ftpManager)
        return false;
    const QByteArray digest = MXCommonTools::stringToMd5(fileHash);
    if (digest.size() != 16) {
        qCWarning(lcDownload) << "p2p: a file hash of" << fileHash.size() << "characters makes no digest";
        return false;
    }
    mubix_p2p::P2PFileParams params;
    std::memcpy(params.hashId, digest.constData(), 16);
    params.CloudURL = url.toStdString();
    params.FileSize = fileSize;
    if (!m_ftpManager->AddDownloadFile(params)) {
        qCWarning(lcDownload) << "p2p: the engine refused the file" << url;
        return false;
    }
    if (fileSize > 0) {
        std::lock_guard hold(m_checksLock);
        m_checks[params.CloudURL] = std::make_shared<WholeFileCheck>(digest, fileSize);
    }
    return true;
}

bool P2PMgr::downloadSegment(const QString& url, int begin, int end)
{
    if (!m_ftpManager)
        return false;
    const int length = end + 1 - begin;
    auto owned = std::make_unique<DownloadSegmentListener>(url.toStdString(), begin, length);
    DownloadSegmentListener* listener = owned.get();
    {
        // Kept before the engine sees it: a range may end, and be removed, before the call returns.
        std::lock_guard hold(m_listenersLock);
        m_listeners.emplace(listener, std::move(owned));
    }
    if (m_ftpManager->AddDownloadSegment(url.toStdString(), begin, length, listener))
        return true;
    std::lock_guard hold(m_listenersLock);
    m_listeners.erase(listener); // refused: the engine never saw it
    return false;
}

bool P2PMgr::removeDownloadSegment(const QString& url, qint32 begin, qint32 end)
{
    if (!m_ftpManager)
        return false;
    mubix_p2p::IDownloadSegmentListener* listener =
        m_ftpManager->RemoveDownloadSegment(url.toStdString(), begin, end + 1 - begin);
    if (!listener)
        return false;
    std::lock_guard hold(m_listenersLock);
    m_listeners.erase(listener);
    return true;
}

bool P2PMgr::sendDownloadStatistics(const QString& url)
{
    mubix_p2p::TDownloadStatistics s;
    if (!m_ftpManager || !m_ftpManager->GetDownloadStatistics(url.toStdString(), &s))
        return false;
    const qint64 peerSpeed = s.avgSpeed - s.avgHttpSpeed;
    const qint64 validPercent = s.connectCount > 0 ? qint64(s.validSourceCount) * 100 / s.connectCount : 0;
    const qint64 peerPercent = s.avgSpeed > 0 ? (s.avgSpeed - s.avgHttpSpeed) * 100 / s.avgSpeed : 0;
    const qint64 duplicatePercent = s.recvBlockCount > 0 ? qint64(s.duplicateBlockCount) * 100 / s.recvBlockCount : 0;
    withClient([&](P2PMgrClient& c) {
        c.sendP2pStatistic(int(peerSpeed), int(s.avgHttpSpeed), int(s.avgSpeed), s.wanSpeedPerSource, int(validPercent),
                           int(peerPercent), int(duplicatePercent));
    });
    return true;
}

void P2PMgr::stopDownload(const QString& url)
{
    if (m_ftpManager && !url.isEmpty())
        m_ftpManager->StopDownloadFile(url.toStdString());
}

std::shared_ptr<mubix_p2p::detail::MVProxy> P2PMgr::mvProxy(mubix_p2p::detail::MVCache cache)
{
    return std::shared_ptr<mubix_p2p::detail::MVProxy>(new mubix_p2p::detail::MVProxy(m_network.get(), std::move(cache)),
                                                       [owner = shared_from_this()](mubix_p2p::detail::MVProxy* p) {
                                                           delete p;
                                                       });
}

bool P2PMgr::deleteDownloadFile(const QString& url)
{
    if (url.isEmpty() || !m_ftpManager)
        return false;
    return m_ftpManager->DeleteDownloadFile(url.toStdString());
}

qint32 P2PMgr::getDownloadFileSize(const QString& url)
{
    return m_ftpManager ? qint32(m_ftpManager->GetDownloadFileSize(url.toStdString())) : 0;
}

void P2PMgr::stopAllDownload()
{
    if (m_ftpManager)
        m_ftpManager->StopAllDownloadFile();
}

void P2PMgr::reinit()
{
    if (m_network)
        m_network->ReinitSocket();
}

void P2PMgr::noteBytes(const std::string& url, const unsigned char* data, int length, int byteIndex)
{
    std::shared_ptr<WholeFileCheck> check;
    {
        std::lock_guard hold(m_checksLock);
        auto it = m_checks.find(url);
        if (it == m_checks.end())
            return;
        check = it->second;
    }
    check->add(reinterpret_cast<const char*>(data), length, byteIndex);
}

bool P2PMgr::completesWrongFile(const std::string& url)
{
    std::lock_guard hold(m_checksLock);
    auto it = m_checks.find(url);
    if (it == m_checks.end() || !it->second->isWhole() || it->second->matches())
        return false;
    qCWarning(lcDownload) << "p2p: the file of" << QString::fromStdString(url) << "does not match its hash";
    // Checked once: a new attempt at the file starts a new check.
    it->second = std::make_shared<WholeFileCheck>(QByteArray(), 0);
    m_checks.erase(it);
    return true;
}
