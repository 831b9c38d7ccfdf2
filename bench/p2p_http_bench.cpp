// The local server of the network core streaming a 100 MB body to libcurl on loopback, beside
// cpp-httplib serving the same bytes.
#include "p2p/communicate/Network.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>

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

size_t discard(char*, size_t size, size_t n, void* counted)
{
    *static_cast<size_t*>(counted) += size * n;
    return size * n;
}

size_t fetch(const std::string& url)
{
    size_t counted = 0;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &counted);
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    return counted;
}

// The route: the header and what fits at once in create, the rest from a writer thread that
// fills the response buffer whenever it has room.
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
                const int room = op->GetFreeBufferSize();
                if (room <= 0) {
                    std::this_thread::yield();
                    continue;
                }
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

void BM_LocalServerToCurl(benchmark::State& state)
{
    body();
    communicate::Network net;
    communicate::NetworkConfig config;
    config.port = 27000 + getpid() % 1000;
    config.httpPort = 28000 + getpid() % 1000;
    net.SetConfig(config);
    net.Start();
    Route route;
    auto* processor = new communicate::HttpResponseProcessor(
        &route, [](void*, const std::string&, const std::string&) { return true; }, &Route::Create, nullptr, nullptr);
    net.AddHttpResponseProcessor(processor);
    const std::string url = "http://" + net.GetHttpServerHost() + "/mv/body";
    for (auto _ : state) {
        if (fetch(url) != static_cast<size_t>(kBodySize))
            state.SkipWithError("short body");
    }
    for (auto& w : route.writers)
        w.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * kBodySize);
    net.RemoveHttpResponseProcessor(processor);
    net.Stop();
}

void BM_HttplibToCurl(benchmark::State& state)
{
    body();
    httplib::Server server;
    server.Get("/body", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kBodySize, "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(body().data() + offset, std::min<size_t>(length, 1 << 20));
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/body";
    for (auto _ : state) {
        if (fetch(url) != static_cast<size_t>(kBodySize))
            state.SkipWithError("short body");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBodySize);
    server.stop();
    serving.join();
}

} // namespace

BENCHMARK(BM_LocalServerToCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HttplibToCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
