#pragma once

#include "DemoP2PNetwork.h"
#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSDataMD5.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using Behaviour = DemoP2PNetwork::Behaviour;

// The download manager's side of the bridge, recording what arrives.
class RecordingClient : public P2PMgrClient {
public:
    explicit RecordingClient(QString list, qsizetype size)
        : bytes(size, '\0')
        , m_list(std::move(list))
    {
    }
    QString serverList() override { return m_list; }
    void onReceiveBuffer(const QString&, const char* buffer, int bufLen, int byteIndex) override
    {
        std::lock_guard hold(lock);
        bytes.replace(byteIndex, bufLen, QByteArray(buffer, bufLen));
    }
    void onDownloadSuccessful(const QString&, int begin, int end) override { end_({0, begin, end}); }
    void onDownloadFailed(const QString&, int code, int begin, int end) override { end_({code, begin, end}); }
    void sendP2pStatistic(int a, int b, int c, int d, int e, int f, int g) override
    {
        std::lock_guard hold(lock);
        statistics = {a, b, c, d, e, f, g};
    }
    // (code, begin, end) of the first end of a range; code 0 is success.
    std::vector<int> waitEnd()
    {
        waitEnds(1);
        std::lock_guard hold(lock);
        return ends.empty() ? std::vector<int>{} : ends.front();
    }
    std::vector<std::vector<int>> waitEnds(size_t n)
    {
        std::unique_lock hold(lock);
        changed.wait_for(hold, std::chrono::seconds(60), [&] { return ends.size() >= n; });
        return ends;
    }

    std::mutex lock;
    std::condition_variable changed;
    QByteArray bytes;
    std::vector<std::vector<int>> ends;
    std::vector<int> statistics;

private:
    void end_(std::vector<int> e)
    {
        std::lock_guard hold(lock);
        ends.push_back(std::move(e));
        changed.notify_all();
    }
    QString m_list;
};

// An origin of one file, two demo peers holding it, and the bridge pointed at them.
class BridgeRig {
public:
    BridgeRig(qsizetype size, Behaviour peers)
    {
        file.resize(size);
        for (qsizetype i = 0; i < size; ++i)
            file[i] = char((i * 7919) >> 5);
        // It begins as an MP4 video does (a box header), so the MV proxy takes it as one too.
        file.replace(0, 8, QByteArray("\0\0\0\x20"
                                      "ftyp",
                                      8));
        hashText = NSDataMD5::md5(file);
        served = file;
        server.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(size_t(served.size()), "audio/mpeg",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         const qsizetype limit = servedUpTo.load();
                                         if (limit < 0)
                                             return sink.write(served.constData() + offset, length);
                                         if (qsizetype(offset) >= limit) {
                                             // Held: asked again until the limit moves or the server stops.
                                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                             return true;
                                         }
                                         return sink.write(served.constData() + offset,
                                                           std::min(length, size_t(limit - qsizetype(offset))));
                                     });
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the server listens is lost, and a test stopping it would be served anyway.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        url = QStringLiteral("http://127.0.0.1:%1/song.mp3").arg(port);
        p2p.start();
        p2p.addPeer(2001, peers);
        p2p.addPeer(2002, peers);
        const QByteArray id = MXCommonTools::stringToMd5(hashText);
        p2p.addFile(id.toStdString(), std::make_shared<const std::string>(file.toStdString()));
        client = std::make_shared<RecordingClient>(QString::fromStdString(p2p.serverList()), size);
        P2PMgr::setClient(client);
    }
    ~BridgeRig()
    {
        MVProxyServer::unbind();
        P2PMgr::shutdown();
        P2PMgr::setClient(nullptr);
        server.stop();
        thread.join();
    }

    QByteArray file;
    QByteArray served; // what the origin sends
    std::atomic<qsizetype> servedUpTo{-1}; // the origin holds the bytes from here on (-1: none)
    QString hashText;
    QString url;
    httplib::Server server;
    std::thread thread;
    DemoP2PNetwork p2p;
    std::shared_ptr<RecordingClient> client;
};
