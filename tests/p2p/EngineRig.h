#pragma once

#include "DemoP2PNetwork.h"
#include "HttpPeers.h"
#include "LoopbackOrigin.h"

#include "p2p/communicate/Network.h"
#include "p2p/download/CFtpManager.h"

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>

// Collects what the engine delivers for one range into a buffer of the file's size.
class CollectingListener : public mubix_p2p::IDownloadSegmentListener {
public:
    explicit CollectingListener(size_t size)
        : bytes(size, '\0')
    {
    }
    void OnRecvBuffer(const unsigned char* data, int32_t length, int32_t index) override
    {
        std::lock_guard<std::mutex> hold(lock);
        std::memcpy(&bytes[static_cast<size_t>(index)], data, static_cast<size_t>(length));
        received += length;
    }
    void OnComplete() override
    {
        std::lock_guard<std::mutex> hold(lock);
        ++completes;
        changed.notify_all();
    }
    void OnFailed(mubix_p2p::KDownErrorCode code) override
    {
        std::lock_guard<std::mutex> hold(lock);
        failures.push_back(code);
        changed.notify_all();
    }
    // Waits until the range completed or failed (at most the given seconds).
    bool WaitEnd(int seconds, const std::function<void()>& eachTick = nullptr)
    {
        std::unique_lock<std::mutex> hold(lock);
        for (int i = 0; i < seconds * 100; ++i) {
            if (completes > 0 || !failures.empty())
                return true;
            changed.wait_for(hold, std::chrono::milliseconds(10));
            if (eachTick) {
                hold.unlock();
                eachTick();
                hold.lock();
            }
        }
        return completes > 0 || !failures.empty();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::string bytes;
    int64_t received = 0;
    int completes = 0;
    std::vector<mubix_p2p::KDownErrorCode> failures;
};

// A 16-byte hash id made from a number.
inline std::string hashId(int n)
{
    std::string h(16, '\0');
    for (int i = 0; i < 16; ++i)
        h[static_cast<size_t>(i)] = static_cast<char>(n * 31 + i * 7 + 1);
    return h;
}

// The engine over a network service pointed at a demo command server with two peers, beside
// an origin.
class EngineRig {
public:
    explicit EngineRig(int portOffset)
    {
        p2p.start();
        peerA = p2p.addPeer(1001);
        peerB = p2p.addPeer(1002);
        communicate::NetworkConfig config;
        config.port = testPortBase(400 + portOffset);
        config.httpPort = testPortBase(500 + portOffset);
        config.serverList = p2p.serverList();
        net.SetConfig(config);
        net.Start();
        engine.SetNetwork(&net);
        engine.Start();
    }
    ~EngineRig()
    {
        engine.Stop();
        net.Stop();
        p2p.stop();
    }
    // The file at the origin and at both peers; its parameters for the engine.
    mubix_p2p::P2PFileParams AddFile(const std::string& name, int id, std::shared_ptr<const std::string> bytes,
                                     bool atPeers = true)
    {
        origin.Put(name, bytes);
        if (atPeers)
            p2p.addFile(hashId(id), bytes);
        mubix_p2p::P2PFileParams params;
        std::memcpy(params.hashId, hashId(id).data(), 16);
        params.CloudURL = origin.Url(name);
        params.FileSize = static_cast<int32_t>(bytes->size());
        return params;
    }

    // Adds the file to the engine and asks for all of it in one range.
    bool AskWhole(const mubix_p2p::P2PFileParams& params, CollectingListener& listener)
    {
        return engine.AddDownloadFile(params)
            && engine.AddDownloadSegment(params.CloudURL, 0, params.FileSize, &listener);
    }

    DemoP2PNetwork p2p;
    int peerA = 0;
    int peerB = 0;
    OriginServer origin;
    communicate::Network net;
    mubix_p2p::CFtpManager engine;
};

// Fetches a whole file as the download manager does: a window of six 64 KiB ranges, the next
// one asked for as soon as one completes.
class WindowDownload {
public:
    static constexpr int32_t kPiece = 65536;

    WindowDownload(mubix_p2p::CFtpManager& engine, std::string url, size_t size)
        : engine_(engine)
        , url_(std::move(url))
        , size_(static_cast<int32_t>(size))
        , bytes_(size, '\0')
    {
    }
    // Starts at the first byte of from; every earlier byte counts as present.
    bool Run(int seconds, int32_t from = 0, const std::function<void()>& eachTick = nullptr)
    {
        next_ = from;
        for (int i = 0; i < seconds * 1000; ++i) {
            while (window_.size() < 6 && next_ < size_)
                Ask();
            for (auto it = window_.begin(); it != window_.end();) {
                Piece& p = **it;
                std::string piece;
                bool done = false;
                {
                    // The engine's thread reports into the listener under its lock.
                    std::lock_guard<std::mutex> hold(p.listener.lock);
                    if (!p.listener.failures.empty())
                        return false;
                    done = p.listener.completes > 0;
                    if (done)
                        piece = p.listener.bytes.substr(0, static_cast<size_t>(p.length));
                }
                if (!done) {
                    ++it;
                    continue;
                }
                bytes_.replace(static_cast<size_t>(p.begin), static_cast<size_t>(p.length), piece);
                if (onPiece)
                    onPiece(p.begin, p.length);
                engine_.RemoveDownloadSegment(url_, p.begin, p.length);
                it = window_.erase(it);
            }
            if (window_.empty() && next_ >= size_)
                return true;
            if (eachTick)
                eachTick();
            usleep(1000);
        }
        return false;
    }
    const std::string& Bytes() const { return bytes_; }
    std::function<void(int32_t begin, int32_t length)> onPiece;

private:
    // A listener whose buffer holds only its own range.
    class PieceListener : public CollectingListener {
    public:
        PieceListener(int32_t begin, int32_t length)
            : CollectingListener(static_cast<size_t>(length))
            , begin_(begin)
        {
        }
        void OnRecvBuffer(const unsigned char* data, int32_t length, int32_t index) override
        {
            CollectingListener::OnRecvBuffer(data, length, index - begin_);
        }

    private:
        int32_t begin_;
    };
    struct Piece {
        Piece(int32_t b, int32_t l)
            : begin(b)
            , length(l)
            , listener(b, l)
        {
        }
        int32_t begin;
        int32_t length;
        PieceListener listener;
    };
    void Ask()
    {
        const int32_t length = std::min(kPiece, size_ - next_);
        window_.push_back(std::make_unique<Piece>(next_, length));
        engine_.AddDownloadSegment(url_, next_, length, &window_.back()->listener);
        next_ += length;
    }

    mubix_p2p::CFtpManager& engine_;
    std::string url_;
    int32_t size_;
    int32_t next_ = 0;
    std::string bytes_;
    std::vector<std::unique_ptr<Piece>> window_;
};
