// The download engine fetching a 50 MB file from its origin and two peers on loopback (or from
// its origin alone), beside aria2c fetching the same file from the origin alone with 4
// connections, from an origin at loopback speed and from one that gives each connection a CDN's
// rate; and the MV proxy serving a video to curl (first byte and throughput), beside curl reading
// the origin directly, through a bare relay with and without a cache file, and through nginx
// caching it.
#include "BareRelay.h"
#include "BenchRun.h"
#include "CachingNginx.h"
#include "DemoP2PNetwork.h"
#include "LoopbackOrigin.h"
#include "OriginCore.h"

#include "p2p/communicate/Network.h"
#include "p2p/download/CFtpManager.h"
#include "p2p/mvproxy/MVProxy.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// A smoke run moves a file of 5 MB.
const size_t kFileSize = size_t(bench::smoke() ? 5 : 50) * 1024 * 1024;

const std::shared_ptr<const std::string>& file()
{
    static const auto bytes = videoBytes(kFileSize, 99); // the MV proxy reads it as a video
    return bytes;
}

// The origin with the file, two peers holding it, and a network service pointed at them.
struct Rig {
    Rig()
    {
        core.Release();
        origin.Put("big", file());
        for (int i = 0; i < 16; ++i)
            origin.Put("big" + std::to_string(i), file());
        p2p.start();
        p2p.addPeer(3001);
        p2p.addPeer(3002);
        communicate::NetworkConfig config;
        config.port = 27000 + getpid() % 1000;
        config.httpPort = 28000 + getpid() % 1000;
        config.serverList = p2p.serverList();
        net.SetConfig(config);
        net.Start();
    }
    ~Rig()
    {
        net.Stop();
        p2p.stop();
    }
    OriginCore core; // first: the origin's threads start on its core
    OriginServer origin;
    DemoP2PNetwork p2p;
    communicate::Network net;
};

Rig& rig()
{
    static Rig r;
    return r;
}

struct Receiver : mubix_p2p::IDownloadSegmentListener {
    explicit Receiver(size_t size)
        : bytes(size, '\0')
    {
    }
    void OnRecvBuffer(const unsigned char* data, int32_t length, int32_t index) override
    {
        std::memcpy(&bytes[static_cast<size_t>(index)], data, static_cast<size_t>(length));
    }
    void OnComplete() override
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        changed.notify_all();
    }
    void OnFailed(mubix_p2p::KDownErrorCode) override { OnComplete(); }
    std::string bytes;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
};

// Medians of the rounds: cold costs of a first round and a round disturbed by the shared machine
// do not weigh in.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

double MiBPerSecond(double seconds) { return static_cast<double>(kFileSize) / (1024.0 * 1024.0) / seconds; }

// Each fetch a file of its own (a hash id the peers have not been asked for, a URL of its own).
int g_fetches = 0;

// The application's segment download: six ranges of 64 KiB asked at once, the next one asked as
// each one completes. The engine gives every range a request of its own (at most three at once
// to the origin), where a single range of the whole file has one request at a time.
constexpr int32_t kWindowRange = 64 * 1024;
constexpr int kWindowRanges = 6;

// A range of a windowed fetch: its bytes go into the whole file's buffer (the engine gives their
// place in the file), its end is counted.
struct RangeReceiver : mubix_p2p::IDownloadSegmentListener {
    RangeReceiver(Receiver& file, int& endedRanges)
        : whole(file)
        , ended(endedRanges)
    {
    }
    void OnRecvBuffer(const unsigned char* data, int32_t length, int32_t index) override
    {
        std::memcpy(&whole.bytes[static_cast<size_t>(index)], data, static_cast<size_t>(length));
    }
    void OnComplete() override
    {
        std::lock_guard<std::mutex> hold(whole.lock);
        ++ended;
        whole.changed.notify_all();
    }
    void OnFailed(mubix_p2p::KDownErrorCode) override { OnComplete(); }
    Receiver& whole;
    int& ended;
    int64_t begin = 0;
};

// Asks the ranges of the file six at a time until every one has ended; false when one did not
// end within the bound.
bool fetchInWindow(mubix_p2p::CFtpManager& engine, const std::string& url, Receiver& whole)
{
    const auto ranges = static_cast<int>((kFileSize + kWindowRange - 1) / kWindowRange);
    int ended = 0, asked = 0;
    std::vector<std::unique_ptr<RangeReceiver>> receivers;
    const auto ask = [&] {
        auto r = std::make_unique<RangeReceiver>(whole, ended);
        r->begin = int64_t(asked) * kWindowRange;
        const auto length = static_cast<int32_t>(std::min<int64_t>(kWindowRange, int64_t(kFileSize) - r->begin));
        engine.AddDownloadSegment(url, r->begin, length, r.get());
        receivers.push_back(std::move(r));
        ++asked;
    };
    std::unique_lock<std::mutex> hold(whole.lock);
    while (ended < ranges) {
        // Every range that ended is replaced, also one that ended while another was being asked.
        while (asked - ended < kWindowRanges && asked < ranges) {
            hold.unlock();
            ask();
            hold.lock();
        }
        const int before = ended;
        if (!whole.changed.wait_for(hold, std::chrono::seconds(120), [&] { return ended > before; }))
            break;
    }
    const bool all = ended == ranges;
    hold.unlock();
    for (const auto& r : receivers)
        engine.RemoveDownloadSegment(url, r->begin, kWindowRange);
    return all;
}

// What one fetch by the engine took.
struct EngineFetch {
    double seconds = 0;
    double peerShare = 0;   // % of the file
    int originConnects = 0; // connections the origin was asked on (by client port)
};

// The engine fetching the whole file from the origin and the two peers (or the origin alone: the
// peers do not have the file), as one range or in the application's window; the seconds from the
// first range asked to the last byte (starting the engine, making the buffer and comparing the
// bytes are not the download), the share of the file that came from the peers and the connections
// the origin was asked on.
bool engineFetch(EngineFetch& fetched, bool windowed, bool withPeers)
{
    Rig& r = rig();
    const int round = g_fetches++;
    mubix_p2p::CFtpManager engine;
    engine.SetNetwork(&r.net);
    engine.Start();
    mubix_p2p::P2PFileParams params;
    std::string id(16, '\0');
    for (int i = 0; i < 16; ++i)
        id[static_cast<size_t>(i)] = static_cast<char>(round * 17 + i);
    std::memcpy(params.hashId, id.data(), 16);
    if (withPeers)
        r.p2p.addFile(id, file());
    params.CloudURL = r.origin.Url("big" + std::to_string(round % 16));
    params.FileSize = static_cast<int32_t>(kFileSize);
    engine.AddDownloadFile(params);
    const int64_t before = r.p2p.blocksServed(0) + r.p2p.blocksServed(1);
    const int connectsBefore = r.origin.Connections();
    Receiver receiver(kFileSize);
    const auto start = std::chrono::steady_clock::now();
    bool ended = true;
    if (windowed) {
        ended = fetchInWindow(engine, params.CloudURL, receiver);
    } else {
        engine.AddDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(kFileSize), &receiver);
        std::unique_lock<std::mutex> hold(receiver.lock);
        ended = receiver.changed.wait_for(hold, std::chrono::seconds(120), [&] { return receiver.done; });
    }
    fetched.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fetched.originConnects = r.origin.Connections() - connectsBefore;
    const int64_t peerBlocks = r.p2p.blocksServed(0) + r.p2p.blocksServed(1) - before;
    fetched.peerShare = 100.0 * static_cast<double>(peerBlocks) * 1024 / static_cast<double>(kFileSize);
    if (!windowed)
        engine.RemoveDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(kFileSize));
    engine.Stop();
    return ended && receiver.bytes == *file();
}

// aria2c fetching the same file from the origin alone with 4 connections.
bool aria2cFetch(double& seconds)
{
    const auto dir = std::filesystem::temp_directory_path() / ("aria2-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string command = "aria2c -q -x4 -s4 -k1M --file-allocation=none --allow-overwrite=true -d "
        + dir.string() + " -o big " + rig().origin.Url("big" + std::to_string(g_fetches++ % 16));
    const auto start = std::chrono::steady_clock::now();
    const bool fetched = std::system(command.c_str()) == 0;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code error;
    const bool whole = fetched && std::filesystem::file_size(dir / "big", error) == kFileSize;
    std::filesystem::remove_all(dir, error);
    return whole;
}

// The engine with two peers (or without: the origin alone) beside aria2c with four connections,
// both from the origin whose connections each get the given rate (0: loopback speed; 2048 KiB/s:
// what a CDN gives one connection), the engine asked for the whole file as one range or in the
// application's window of ranges. Each round runs both, in turns, so a busy spell of the shared
// machine falls on both alike.
void BM_EngineBesideAria2c(benchmark::State& state)
{
    rig().origin.SetRatePerConnection(state.range(0) * 1024);
    const bool windowed = state.range(1) != 0;
    const bool withPeers = state.range(2) != 0;
    std::vector<double> engine, aria2c, shares, connects;
    for (auto _ : state) {
        EngineFetch e;
        double a = 0;
        const bool engineFirst = engine.size() % 2 == 0;
        if (engineFirst && !engineFetch(e, windowed, withPeers))
            state.SkipWithError("the engine's file arrived wrong");
        if (!aria2cFetch(a))
            state.SkipWithError("aria2c failed (is Debian's aria2 installed?)");
        if (!engineFirst && !engineFetch(e, windowed, withPeers))
            state.SkipWithError("the engine's file arrived wrong");
        engine.push_back(e.seconds);
        aria2c.push_back(a);
        shares.push_back(e.peerShare);
        connects.push_back(e.originConnects);
    }
    rig().origin.SetRatePerConnection(0);
    state.counters["engine_MiB_per_s"] = MiBPerSecond(median(engine));
    state.counters["aria2c_MiB_per_s"] = MiBPerSecond(median(aria2c));
    state.counters["engine_x_aria2c"] = median(aria2c) / median(engine);
    state.counters["peer_share_%"] = median(shares);
    state.counters["engine_origin_connects"] = median(connects);
}
BENCHMARK(BM_EngineBesideAria2c)
    ->ArgNames({"origin_KiB_per_s_per_connection", "window", "peers"})
    ->Args({0, 0, 1})
    ->Args({2048, 0, 1})
    ->Args({2048, 1, 1})
    ->Args({2048, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(5));

// A GET with curl: the time to the first body byte, and the byte count.
struct Timed {
    double firstByteMs = 0;
    size_t bytes = 0;
};

Timed curlGet(const std::string& url)
{
    struct Sink {
        std::chrono::steady_clock::time_point start;
        Timed t;
        static size_t Write(char*, size_t size, size_t n, void* self)
        {
            auto* s = static_cast<Sink*>(self);
            if (s->t.bytes == 0)
                s->t.firstByteMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s->start).count();
            s->t.bytes += size * n;
            return size * n;
        }
    } sink;
    sink.start = std::chrono::steady_clock::now();
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Sink::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    return sink.t;
}

Timed timedGet(const std::string& url, double& seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const Timed t = curlGet(url);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

// One way of reading a file of the origin: the address it reads a file's URL through, given the
// round (each round a file and a video of its own, so every cache misses).
struct Reader {
    std::string name;
    std::function<std::string(const std::string&, int)> addressOf;
    std::vector<double> firstByteMs;
    std::vector<double> seconds;
};

// curl reading the video through the MV proxy, beside reading it directly from the origin,
// through a bare relay without and with a cache file (what the hop and the cache file cost by
// themselves) and through nginx caching it (the standard caching reverse proxy). Each round reads
// through every one of them, in an order turned by one each round, so a busy spell of the shared
// machine falls on all alike; the medians of the rounds are reported, and the MV proxy's and
// nginx's beside the direct read's.
void BM_CurlThroughTheMVProxyAndItsAnchors(benchmark::State& state)
{
    Rig& r = rig();
    const auto dir = std::filesystem::temp_directory_path() / ("mvbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    BareRelay relay(r.origin.Port());
    BareRelay cachingRelay(r.origin.Port(), (dir / "relay-cache").string());
    auto proxy = std::make_unique<mubix_p2p::detail::MVProxy>(&r.net);
    std::unique_ptr<CachingNginx> nginx;
    if (CachingNginx::Installed())
        nginx = std::make_unique<CachingNginx>(r.origin.Port());
    if (!nginx)
        std::fprintf(stderr, "nginx is not installed (%s): its case is skipped\n", CachingNginx::kProgram);
    else if (!nginx->Running())
        std::fprintf(stderr, "nginx did not start, its case is skipped:\n%s\n", nginx->Log().c_str());

    std::vector<Reader> readers;
    readers.push_back({"direct", [](const std::string& url, int) { return url; }, {}, {}});
    readers.push_back({"relay", [&](const std::string& url, int) { return relay.Url(url); }, {}, {}});
    readers.push_back({"caching_relay", [&](const std::string& url, int) { return cachingRelay.Url(url); }, {}, {}});
    if (nginx && nginx->Running())
        readers.push_back({"nginx", [&](const std::string& url, int) { return nginx->Url(url); }, {}, {}});
    readers.push_back({"mv_proxy",
                       [&](const std::string& url, int round) {
                           char hash[33];
                           std::snprintf(hash, sizeof hash, "%032d", round);
                           std::string address;
                           proxy->CreateMVProxy(url, hash, static_cast<int>(kFileSize), "", 0,
                                                (dir / (std::string(hash) + ".mp4")).string(), address);
                           return address;
                       },
                       {},
                       {}});
    int round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < readers.size(); ++k) {
            Reader& reader = readers[(k + static_cast<size_t>(round)) % readers.size()];
            double seconds = 0;
            const Timed t =
                timedGet(reader.addressOf(r.origin.Url("big" + std::to_string(round % 16)), round), seconds);
            reader.firstByteMs.push_back(t.firstByteMs);
            reader.seconds.push_back(seconds);
            if (t.bytes != kFileSize)
                state.SkipWithError(("short read through " + reader.name).c_str());
        }
        ++round;
    }
    const double directFirstByte = median(readers.front().firstByteMs);
    const double directSeconds = median(readers.front().seconds);
    for (const Reader& reader : readers) {
        state.counters[reader.name + "_first_byte_ms"] = median(reader.firstByteMs);
        state.counters[reader.name + "_MiB_per_s"] = MiBPerSecond(median(reader.seconds));
        if (&reader != &readers.front()) {
            state.counters[reader.name + "_first_byte_x_direct"] = median(reader.firstByteMs) / directFirstByte;
            state.counters[reader.name + "_MiB_per_s_x_direct"] = directSeconds / median(reader.seconds);
        }
    }
    // The MV proxy beside the caching relay, which pays for a cache file as the proxy does:
    // below 1 on first byte and at or above 1 on throughput is the relay's figure reached.
    const auto named = [&](const std::string& name) -> const Reader& {
        return *std::find_if(readers.begin(), readers.end(), [&](const Reader& each) { return each.name == name; });
    };
    const Reader& caching = named("caching_relay");
    const Reader& mv = named("mv_proxy");
    state.counters["mv_proxy_first_byte_x_caching_relay"] = median(mv.firstByteMs) / median(caching.firstByteMs);
    state.counters["mv_proxy_MiB_per_s_x_caching_relay"] = median(caching.seconds) / median(mv.seconds);
    proxy.reset(); // its fetches may still write side files
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}
// Fifteen rounds: a first byte moves by a millisecond with the machine's scheduling, and the
// median of five moved with it.
BENCHMARK(BM_CurlThroughTheMVProxyAndItsAnchors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(15));

} // namespace

MUBIX_BENCHMARK_MAIN();
