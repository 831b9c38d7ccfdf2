#pragma once

#include "ByteRangeAnswer.h"
#include "DeepBacklog.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An HTTP origin on loopback port 0 for the engine tests and benchmarks: files answered with
// ranges as the demo service answers them, with a count of what was asked and of the connections
// it was asked on.
class OriginServer {
public:
    OriginServer()
    {
        server_.Get(R"(/f/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests_;
            std::shared_ptr<const std::string> body;
            {
                std::lock_guard<std::mutex> hold(lock_);
                clientPorts_.insert(req.remote_port);
                auto it = files_.find(req.matches[1]);
                if (it != files_.end())
                    body = it->second;
            }
            if (!body) {
                res.status = 404;
                return;
            }
            if (!req.ranges.empty()) {
                ++rangedRequests_;
                std::lock_guard<std::mutex> hold(lock_);
                ranges_.push_back(req.get_header_value("Range"));
            }
            if (ignoreRanges_)
                const_cast<httplib::Request&>(req).ranges.clear();
            else if (!ByteRangeAnswer::fit(req, res, body->size()))
                return;
            if (std::string garbage = TakeGarbage(); !garbage.empty()) {
                res.set_content_provider(body->size(), "application/octet-stream", Broken(std::move(garbage)));
                return;
            }
            sent_ += static_cast<int64_t>(body->size());
            res.set_content_provider(body->size(), "application/octet-stream",
                                     Paced(body, rate_, holdAfter_, cutAfter_));
        });
        port_ = bindWithDeepBacklog(server_, "127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~OriginServer()
    {
        server_.stop();
        thread_.join();
    }

    void Put(const std::string& name, std::shared_ptr<const std::string> body)
    {
        std::lock_guard<std::mutex> hold(lock_);
        files_[name] = std::move(body);
    }
    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/f/" + name; }
    int Port() const { return port_; }
    int Requests() const { return requests_; }
    int RangedRequests() const { return rangedRequests_; }
    // The connections requests came on, told apart by their client ports: a port that a closed
    // connection's successor uses again counts once.
    int Connections()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return static_cast<int>(clientPorts_.size());
    }
    void IgnoreRanges(bool on) { ignoreRanges_ = on; }
    // Each answer is sent at this many bytes a second (0: as fast as its connection takes it),
    // as a CDN gives each connection its share.
    void SetRatePerConnection(int64_t bytesPerSecond) { rate_ = bytesPerSecond; }
    // Each answer sends at most this many bytes and then keeps its connection open without
    // sending, until the limit is lifted (-1) or the server stops.
    void HoldEachAnswerAfter(int64_t bytes) { holdAfter_ = bytes; }
    // Each answer sends at most this many bytes and then closes its connection (-1: no cut).
    void CutEachAnswerAfter(int64_t bytes) { cutAfter_ = bytes; }
    // The next answer sends these bytes in place of the file's, with the file's length and
    // range, and closes its connection after them: a broken answer that is not the file.
    void GarbleNextAnswer(std::string garbage)
    {
        std::lock_guard<std::mutex> hold(lock_);
        garbage_ = std::move(garbage);
    }
    std::vector<std::string> RangeHeaders()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return ranges_;
    }

private:
    // The answer's bytes, sent as the rate allows: a piece at a time, each when it is due, and
    // none past the hold limit while it stands.
    static httplib::ContentProvider Paced(std::shared_ptr<const std::string> body, int64_t rate,
                                          const std::atomic<int64_t>& holdAfter, int64_t cutAfter)
    {
        using Clock = std::chrono::steady_clock;
        return [body, rate, &holdAfter, cutAfter, start = Clock::now(),
                sent = int64_t{0}](size_t offset, size_t length, httplib::DataSink& sink) mutable {
            size_t piece = rate > 0 ? std::min<size_t>(length, 16384) : length;
            if (cutAfter >= 0) {
                if (sent >= cutAfter)
                    return false; // the connection closes short of the announced length
                piece = std::min<size_t>(piece, static_cast<size_t>(cutAfter - sent));
            }
            const int64_t limit = holdAfter.load();
            if (limit >= 0) {
                if (sent >= limit) {
                    // Held: asked again until the limit is lifted or the server stops.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return true;
                }
                piece = std::min<size_t>(piece, static_cast<size_t>(limit - sent));
            }
            if (rate > 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1000000 / rate));
            sent += static_cast<int64_t>(piece);
            return sink.write(body->data() + offset, piece);
        };
    }

    std::string TakeGarbage()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(garbage_, std::string());
    }
    static httplib::ContentProvider Broken(std::string garbage)
    {
        return [garbage = std::move(garbage), sent = false](size_t, size_t, httplib::DataSink& sink) mutable {
            if (sent)
                return false;
            sent = true;
            return sink.write(garbage.data(), garbage.size());
        };
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::map<std::string, std::shared_ptr<const std::string>> files_;
    std::vector<std::string> ranges_;
    std::set<int> clientPorts_;
    std::string garbage_; // under lock_
    std::atomic<int> requests_{0};
    std::atomic<int> rangedRequests_{0};
    std::atomic<int64_t> sent_{0};
    std::atomic<bool> ignoreRanges_{false};
    std::atomic<int64_t> rate_{0};
    std::atomic<int64_t> holdAfter_{-1};
    std::atomic<int64_t> cutAfter_{-1};
};

// Bytes that differ at every position of a block, so a block at the wrong place shows.
inline std::shared_ptr<const std::string> patternBytes(size_t size, uint32_t seed)
{
    auto s = std::make_shared<std::string>(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        (*s)[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// Pattern bytes that begin as an MP4 video does (a box header: size and type), as the MV proxy
// takes only a video that begins so.
inline std::shared_ptr<const std::string> videoBytes(size_t size, uint32_t seed)
{
    auto s = std::make_shared<std::string>(*patternBytes(size, seed));
    s->replace(0, 8, std::string("\0\0\0\x20" "ftyp", 8));
    return s;
}
