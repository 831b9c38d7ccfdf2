// The download engine fetching a 50 MB file from its origin and two peers on loopback, beside
// aria2c fetching the same file from the origin alone with 4 connections; and the MV proxy
// serving a video to curl (first byte and throughput), beside curl reading the origin directly
// and through a bare relay with and without a cache file (what the hop and the cache file cost
// by themselves).
#include "BareRelay.h"
#include "DemoP2PNetwork.h"
#include "LoopbackOrigin.h"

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

constexpr size_t kFileSize = 50 * 1024 * 1024;

const std::shared_ptr<const std::string>& file()
{
    static const auto bytes = patternBytes(kFileSize, 99);
    return bytes;
}

// The origin with the file, two peers holding it, and a network service pointed at them.
struct Rig {
    Rig()
    {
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

void BM_EngineFromOriginAndTwoPeers(benchmark::State& state)
{
    Rig& r = rig();
    int round = 0;
    int64_t peerBlocks = 0;
    for (auto _ : state) {
        mubix_p2p::CFtpManager engine;
        engine.SetNetwork(&r.net);
        engine.Start();
        mubix_p2p::P2PFileParams params;
        std::string id(16, '\0');
        for (int i = 0; i < 16; ++i)
            id[static_cast<size_t>(i)] = static_cast<char>(round * 17 + i);
        std::memcpy(params.hashId, id.data(), 16);
        r.p2p.addFile(id, file());
        params.CloudURL = r.origin.Url("big" + std::to_string(round++ % 16));
        params.FileSize = static_cast<int32_t>(kFileSize);
        engine.AddDownloadFile(params);
        const int64_t before = r.p2p.blocksServed(0) + r.p2p.blocksServed(1);
        Receiver receiver(kFileSize);
        // Timed: from the range asked to its last byte received. Starting the engine, making the
        // buffer and comparing the bytes are not the download.
        const auto start = std::chrono::steady_clock::now();
        engine.AddDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(kFileSize), &receiver);
        std::unique_lock<std::mutex> hold(receiver.lock);
        receiver.changed.wait_for(hold, std::chrono::seconds(120), [&] { return receiver.done; });
        hold.unlock();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (receiver.bytes != *file())
            state.SkipWithError("the file arrived wrong");
        peerBlocks += r.p2p.blocksServed(0) + r.p2p.blocksServed(1) - before;
        engine.RemoveDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(kFileSize));
        engine.Stop();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    state.counters["peer_share_%"] =
        100.0 * static_cast<double>(peerBlocks) * 1024 / (static_cast<double>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_EngineFromOriginAndTwoPeers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Aria2cFromOriginWithFourConnections(benchmark::State& state)
{
    Rig& r = rig();
    const auto dir = std::filesystem::temp_directory_path() / ("aria2-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string command = "aria2c -q -x4 -s4 -k1M --file-allocation=none --allow-overwrite=true -d "
        + dir.string() + " -o big " + r.origin.Url("big");
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("aria2c failed (is Debian's aria2 installed?)");
            break;
        }
    }
    if (std::filesystem::file_size(dir / "big") != kFileSize)
        state.SkipWithError("aria2c fetched a wrong size");
    std::filesystem::remove_all(dir);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Aria2cFromOriginWithFourConnections)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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

// Both reads are measured alike: the same rounds, each a file or video of its own, and the
// median of the rounds (a first round's cold costs do not weigh in).
constexpr int kReadRounds = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

struct ReadRounds {
    std::vector<double> firstByteMs;
    std::vector<double> seconds;
    void Add(const Timed& t, double s)
    {
        firstByteMs.push_back(t.firstByteMs);
        seconds.push_back(s);
    }
    void Report(benchmark::State& state) const
    {
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
        state.counters["first_byte_ms"] = median(firstByteMs);
        state.counters["median_MiB_per_s"] = static_cast<double>(kFileSize) / (1024.0 * 1024.0) / median(seconds);
    }
};

Timed timedGet(const std::string& url, double& seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const Timed t = curlGet(url);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

// One read a round, each of a file of its own (the origin's URL of it given with the round's
// number), through the address addressOf makes of it; the rounds' medians are reported.
void readRounds(benchmark::State& state, const std::function<std::string(const std::string&, int)>& addressOf)
{
    Rig& r = rig();
    ReadRounds rounds;
    int round = 0;
    for (auto _ : state) {
        const std::string address = addressOf(r.origin.Url("big" + std::to_string(round % 16)), round);
        ++round;
        double seconds = 0;
        const Timed t = timedGet(address, seconds);
        rounds.Add(t, seconds);
        if (t.bytes != kFileSize)
            state.SkipWithError("short read");
    }
    rounds.Report(state);
}

void BM_CurlFromOriginDirectly(benchmark::State& state)
{
    readRounds(state, [](const std::string& url, int) { return url; });
}
BENCHMARK(BM_CurlFromOriginDirectly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kReadRounds);

void BM_CurlThroughABareRelay(benchmark::State& state)
{
    const auto cache = std::filesystem::temp_directory_path() / ("relay-" + std::to_string(getpid()));
    BareRelay relay(rig().origin.Port(), state.range(0) ? cache.string() : std::string());
    readRounds(state, [&](const std::string& url, int) { return relay.Url(url); });
}
BENCHMARK(BM_CurlThroughABareRelay)
    ->ArgName("caching")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kReadRounds);

// Each round a new video: the proxy fetches from the origin while it serves curl.
void BM_CurlThroughTheMVProxy(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / ("mvbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto proxy = std::make_unique<mubix_p2p::detail::MVProxy>(&rig().net);
    readRounds(state, [&](const std::string& url, int round) {
        char hash[33];
        std::snprintf(hash, sizeof hash, "%032d", round);
        std::string address;
        proxy->CreateMVProxy(url, hash, static_cast<int>(kFileSize), "", 0,
                             (dir / (std::string(hash) + ".mp4")).string(), address);
        return address;
    });
    proxy.reset(); // its fetches may still write side files
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}
BENCHMARK(BM_CurlThroughTheMVProxy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kReadRounds);

} // namespace

BENCHMARK_MAIN();
