#pragma once

#include "download/P2PMgrClient.h"

#include "p2p/mvproxy/MVCache.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace communicate {
class Network;
}
namespace mubix_p2p {
class CFtpManager;
class IDownloadSegmentListener;
namespace detail {
class MVProxy;
}
} // namespace mubix_p2p
class DownloadSegmentListener;
class WholeFileCheck;

// Where the application meets the peer-to-peer network service and the download engine: the
// first use creates and starts both; the download manager registers files and asks for and
// withdraws byte ranges, and the MV proxy is made over the same service.
class P2PMgr : public std::enable_shared_from_this<P2PMgr> {
public:
    // The code a range reports when the file it completes does not match its hash.
    static constexpr int kHashMismatch = 4;

    static std::shared_ptr<P2PMgr> p2pMgr();
    // The instance if there is one; never makes it (the engine's callbacks use this).
    static std::shared_ptr<P2PMgr> current();
    // Stops the engine, then the network service (end of main, tests); the next p2pMgr() makes
    // them again.
    static void shutdown();
    // Installs the download manager's side of the bridge, or none. The client it replaces may be
    // in a call from the engine's thread at that moment: setClient returns only once no other
    // thread is in a call into it (on the main thread, with the main thread closed to waited calls
    // meanwhile), so its owner may go right after.
    static void setClient(std::shared_ptr<P2PMgrClient> client);
    static std::shared_ptr<P2PMgrClient> client();
    // Calls call with the client, counted as under way until it returns; false when there is none.
    static bool withClient(const std::function<void(P2PMgrClient&)>& call);
    // The built-in server list: group 18, twelve command servers on ports 6610 to 6621.
    static QString defaultServerList();
    // The ports the network service tries first for its UDP socket and its local HTTP server
    // (7800 both); a busy one makes it move on. Managers made later use them. Test processes
    // running side by side each take ports of their own.
    static void setFirstPorts(int udpPort, int httpPort);

    bool init(int port, const QString& serverList);
    bool addDownloadFile(const QString& url, qint32 fileSize, const QString& fileHash);
    bool downloadSegment(const QString& url, int begin, int end);
    bool removeDownloadSegment(const QString& url, qint32 begin, qint32 end);
    bool sendDownloadStatistics(const QString& url);
    void stopDownload(const QString& url);
    // A new proxy over the network service, trimming the given cache. It holds the manager, so
    // the service it points into lives as long as it does, also past a shutdown.
    std::shared_ptr<mubix_p2p::detail::MVProxy> mvProxy(mubix_p2p::detail::MVCache cache);
    bool deleteDownloadFile(const QString& url);
    qint32 getDownloadFileSize(const QString& url);
    void stopAllDownload();
    void reinit();

    // The listener's way back: bytes for the hash check, and whether a completed range leaves
    // the file whole and wrong.
    void noteBytes(const std::string& url, const unsigned char* data, int length, int byteIndex);
    bool completesWrongFile(const std::string& url);

    ~P2PMgr();

private:
    P2PMgr() = default;
    void config();
    void halt();

    // The listeners of ranges handed to the engine, owned here (the engine never deletes one):
    // freed when their range is removed, or with the manager once the engine has stopped.
    // Declared first so that they go last, after the engine.
    std::mutex m_listenersLock;
    std::map<const mubix_p2p::IDownloadSegmentListener*, std::unique_ptr<DownloadSegmentListener>> m_listeners;

    std::unique_ptr<communicate::Network> m_network;
    std::unique_ptr<mubix_p2p::CFtpManager> m_ftpManager;
    std::mutex m_checksLock;
    std::map<std::string, std::shared_ptr<WholeFileCheck>> m_checks;
};
