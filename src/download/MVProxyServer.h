#pragma once

#include <QString>

#include <memory>

namespace mubix_p2p::detail {
class MVProxy;
}

// The application's door to the MV proxy: binds it at start-up, gives the video player a
// playable address for a music video and says how far the video is cached.
class MVProxyServer {
public:
    // Binds a new proxy; a proxy bound before goes once its last caller is done with it. An
    // unbind() while the proxy is made wins: the new proxy is dropped, and false is answered.
    static bool initDownloadProxy(int unused);
    // Binds on a worker thread, where the server configuration can still be fetched (start-up);
    // nothing is bound once unbind() came first.
    static void bindAtStartup();
    // Whether a proxy is bound, waiting up to timeoutMs for a start-up bind still under way.
    // Blocks: a worker thread's call.
    static bool waitForBind(int timeoutMs);
    // The save path itself for a video complete in its cache, an "http://" address of the local
    // server, or a null text when the video cannot be played through the proxy now.
    static QString getProxyURLForMV(const QString& url, const QString& mvHash, qint32 mvSize, const QString& mp3Hash,
                                    const QString& savePath, qint32 freeSpace);
    // The cached fraction, or -1.
    static float GetDownloadProgressForMvHash(const QString& mvHash);
    static void DeleteMVCache(const QString& mvHash, const QString& path);
    // Unbinds (end of main, tests).
    static void unbind();
    static bool isBound();

private:
    static std::shared_ptr<mubix_p2p::detail::MVProxy> bound();
    static bool bindUnlessUnbound(int unbinds);
};
