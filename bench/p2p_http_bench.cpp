// The local server of the network core streaming a 100 MB body to libcurl on loopback, beside
// cpp-httplib serving the same bytes in the same run.
#include "BenchRun.h"

#include "p2p/communicate/Network.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBodySize = 100 * 1024 * 1024;

const std::string& body()
{
    static const std::string data = [] {
        std::string d(kBodySize, '\0');
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = static_cast<char>(i * 2654435761u >> 13);
        return d;
    }();
    return data;
}

// What a fetch received: its length, and where it first differs from the body when compared.
struct Received {
    size_t counted = 0;
    bool compare = false;
    bool same = true;
};

size_t take(char* data, size_t size, size_t n, void* context)
{
    auto* r = static_cast<Received*>(context);
    const size_t length = size * n;
    if (r->compare)
        r->same = r->same && r->counted + length <= body().size()
            && std::equal(data, data + length, body().data() + r->counted);
    r->counted += length;
    return length;
}

// True when the whole body came; with compare, also byte for byte.
bool fetch(const std::string& url, bool compare = false)
{
    Received received;
    received.compare = compare;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &take);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    return received.counted == body().size() && received.same;
}

// The route: the header in create, the body from a writer thread that waits for room before
// every write, as any route with a thread of its own does.
struct Route {
    std::vector<std::thread> writers;

    static bool Create(void* context, int64_t, const std::string&, const std::string&, const communicate::HeaderList&,
                       const unsigned char*, int, communicate::HttpResponseOperator* op)
    {
        op->AddRef();
        op->Create(200, kBodySize, {{"Content-Type", "application/octet-stream"}});
        static_cast<Route*>(context)->writers.emplace_back([op] {
            const std::string& data = body();
            int written = 0;
            while (written < kBodySize) {
                const int room = op->WaitForRoom();
                if (room <= 0)
                    break;
                const int n = std::min(room, kBodySize - written);
                if (!op->Write(data.data() + written, n))
                    break;
                written += n;
            }
            op->Release();
        });
        return true;
    }
};

// The local server with the route above, on a port of this process's own.
struct LocalServer {
    LocalServer()
    {
        communicate::NetworkConfig config;
        config.port = 27000 + getpid() % 1000;
        config.httpPort = 28000 + getpid() % 1000;
        net.SetConfig(config);
        net.Start();
        processor = new communicate::HttpResponseProcessor(
            &route, [](void*, const std::string&, const std::string&) { return true; }, &Route::Create, nullptr,
            nullptr);
        net.AddHttpResponseProcessor(processor);
        url = "http://" + net.GetHttpServerHost() + "/mv/body";
    }
    ~LocalServer()
    {
        for (auto& w : route.writers)
            w.join();
        net.RemoveHttpResponseProcessor(processor);
        net.Stop();
    }
    communicate::Network net;
    Route route;
    communicate::HttpResponseProcessor* processor = nullptr;
    std::string url;
};

// cpp-httplib serving the same bytes, 1 MB per write.
struct HttplibServer {
    HttplibServer()
    {
        server.Get("/body", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBodySize, "application/octet-stream",
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(body().data() + offset, std::min<size_t>(length, 1 << 20));
                                     });
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
        url = "http://127.0.0.1:" + std::to_string(port) + "/body";
    }
    ~HttplibServer()
    {
        server.stop();
        serving.join();
    }
    httplib::Server server;
    std::thread serving;
    std::string url;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Both servers are up at once and each round fetches from both, the first of the two switching
// every round, so load from elsewhere on the machine falls on both alike. Reported: the median
// time of each in ms and the local server's throughput as a multiple of cpp-httplib's.
void BM_LocalServerBesideHttplib(benchmark::State& state)
{
    body();
    LocalServer local;
    HttplibServer anchor;
    const auto timed = [&](const std::string& url) {
        const auto start = std::chrono::steady_clock::now();
        if (!fetch(url))
            state.SkipWithError("short body");
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // A first fetch from each, not timed and compared byte for byte: the first body a fresh
    // process moves costs far more than the next (the kernel's socket memory, the pages of the body).
    for (const std::string* url : {&local.url, &anchor.url}) {
        if (!fetch(*url, true)) {
            state.SkipWithError("the body came changed");
            return;
        }
    }
    std::vector<double> localMs, anchorMs;
    for (auto _ : state) {
        for (int round = 0; round < state.range(0); ++round) {
            if (round % 2 == 0) {
                localMs.push_back(timed(local.url));
                anchorMs.push_back(timed(anchor.url));
            } else {
                anchorMs.push_back(timed(anchor.url));
                localMs.push_back(timed(local.url));
            }
        }
    }
    if (state.error_occurred())
        return;
    const double localMedian = median(localMs), anchorMedian = median(anchorMs);
    state.counters["local_ms"] = localMedian;
    state.counters["httplib_ms"] = anchorMedian;
    state.counters["local_x_httplib"] = anchorMedian / localMedian;
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 2 * kBodySize);
}

} // namespace

// The argument: rounds, each fetching the body once from each server.
BENCHMARK(BM_LocalServerBesideHttplib)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

MUBIX_BENCHMARK_MAIN();
