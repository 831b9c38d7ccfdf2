#include "CurlFetch.h"
#include "CutServer.h"
#include "HttpPeers.h"
#include "LoopbackOrigin.h"
#include "ManualTicks.h"

#include "p2p/communicate/Network.h"
#include "p2p/mvproxy/MVProxy.h"
#include "p2p/mvproxy/MVSourceInfo.h"
#include "p2p/mvproxy/VideoHead.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

using mubix_p2p::detail::MVCache;
using mubix_p2p::detail::MVProxy;
using mubix_p2p::detail::MVSourceInfo;
using mubix_p2p::detail::VideoHead;

namespace {

const std::string kHash = "0123456789abcdef0123456789abcdef";

// A network service with its local server, and the proxy on it.
class ProxyHost {
public:
    explicit ProxyHost(int offset, int requestHeadTimeoutMs = 30000, MVCache cache = MVCache())
    {
        communicate::NetworkConfig config;
        config.port = testPortBase(600 + offset);
        config.httpPort = testPortBase(700 + offset);
        config.requestHeadTimeoutMs = requestHeadTimeoutMs;
        net.SetConfig(config);
        net.Start();
        proxy = std::make_unique<MVProxy>(&net, std::move(cache));
    }
    ~ProxyHost()
    {
        proxy.reset();
        net.Stop();
    }
    communicate::Network net;
    std::unique_ptr<MVProxy> proxy;
};

class MVProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("mvproxy-" + std::to_string(getpid()) + "-"
                                                        + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        video = videoBytes(3 * 1024 * 1024 + 17, 7);
        origin.Put("v.mp4", video);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string SavePath() const { return (dir / (kHash + ".mp4")).string(); }
    std::string Address(ProxyHost& host, int size = -1)
    {
        std::string address;
        EXPECT_TRUE(host.proxy->CreateMVProxy(origin.Url("v.mp4"), kHash, size < 0 ? int(video->size()) : size, "",
                                              0, SavePath(), address));
        return address;
    }

    std::filesystem::path dir;
    std::shared_ptr<const std::string> video;
    OriginServer origin;
};

} // namespace

TEST_F(MVProxyTest, ReadsWithAndWithoutRangesInParallelEqualTheOriginAndASecondReadIsCached)
{
    ProxyHost host(0);
    const std::string url = Address(host);
    ASSERT_NE(url.find("/mv/h/" + kHash + ".mp4"), std::string::npos);
    EXPECT_EQ(Address(host), url);

    auto whole = std::async(std::launch::async, [&] { return CurlFetch::Get(url); });
    auto head = std::async(std::launch::async, [&] { return CurlFetch::Get(url, "0-99999"); });
    auto tail = std::async(std::launch::async, [&] { return CurlFetch::Get(url, "2000000-"); });
    const CurlFetch w = whole.get(), h = head.get(), t = tail.get();
    EXPECT_EQ(w.status, 200);
    EXPECT_TRUE(w.body == *video);
    EXPECT_EQ(h.status, 206);
    EXPECT_TRUE(h.body == video->substr(0, 100000));
    EXPECT_EQ(t.status, 206);
    EXPECT_TRUE(t.body == video->substr(2000000));

    const int asked = origin.Requests();
    const CurlFetch again = CurlFetch::Get(url, "1000-2999999");
    EXPECT_EQ(again.status, 206);
    EXPECT_TRUE(again.body == video->substr(1000, 2999000));
    EXPECT_EQ(origin.Requests(), asked);
    int64_t size = 0, downloaded = 0;
    int status = -1;
    EXPECT_TRUE(host.proxy->GetMVDownloadProgress(kHash, "", size, downloaded, status));
    EXPECT_EQ(size, int64_t(video->size()));
    EXPECT_EQ(downloaded, size);
}

TEST_F(MVProxyTest, AnEndPastTheVideoIsCutAndAPlayerThatLeavesCostsNothing)
{
    ProxyHost host(1);
    const std::string url = Address(host);
    const CurlFetch past = CurlFetch::Get(url, "3145000-9999999");
    EXPECT_EQ(past.status, 206);
    EXPECT_TRUE(past.body == video->substr(3145000));

    const CurlFetch left = CurlFetch::Get(url, "", 200000);
    EXPECT_EQ(left.result, CURLE_WRITE_ERROR);
    const CurlFetch after = CurlFetch::Get(url);
    EXPECT_EQ(after.status, 200);
    EXPECT_TRUE(after.body == *video);
}

TEST_F(MVProxyTest, TheSideFileSurvivesARestartAndTheFetchResumesWhereItStopped)
{
    {
        ProxyHost first(2);
        const CurlFetch part = CurlFetch::Get(Address(first), "0-1048575");
        ASSERT_TRUE(part.body == video->substr(0, 1048576));
    }
    ASSERT_TRUE(std::filesystem::exists(SavePath() + ".info"));
    ProxyHost second(3);
    const std::string url = Address(second);
    int64_t size = 0, downloaded = 0;
    int status = -1;
    ASSERT_TRUE(second.proxy->GetMVDownloadProgress(kHash, "", size, downloaded, status));
    EXPECT_EQ(downloaded, 1048576);
    const CurlFetch all = CurlFetch::Get(url);
    EXPECT_TRUE(all.body == *video);
    const auto ranges = origin.RangeHeaders();
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back(), "bytes=1048576-" + std::to_string(video->size() - 1));
    // Complete in its cache, the video is answered with its file path.
    std::string address;
    ASSERT_TRUE(second.proxy->CreateMVProxy(origin.Url("v.mp4"), kHash, int(video->size()), "", 0, SavePath(), address));
    EXPECT_EQ(address, SavePath());
}

// A side file whose ranges come out of order and reach past a cache file that holds less (cut
// short after its side file was written) is not trusted: the video is not handed to the player
// as complete from its path, and it is fetched again.
TEST_F(MVProxyTest, ASideFileThatPromisesMoreThanItsCacheFileHoldsIsDropped)
{
    std::ofstream(SavePath(), std::ios::binary) << video->substr(0, 10);
    MVSourceInfo info(SavePath() + ".info");
    info.SetFileSize(int32_t(video->size()));
    ASSERT_TRUE(info.Write({{0, int64_t(video->size())}, {0, 10}}));
    ProxyHost host(4);
    const std::string url = Address(host);
    EXPECT_NE(url, SavePath());
    const CurlFetch all = CurlFetch::Get(url);
    EXPECT_EQ(all.status, 200);
    EXPECT_TRUE(all.body == *video) << all.body.size() << " bytes";
}

// Time runs fast while the block runs, so the source's back-off passes at once.
class FastTime {
public:
    FastTime()
        : ticks_(1000)
        , thread_([this] {
            while (!stop_) {
                ticks_.Advance(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    ~FastTime()
    {
        stop_ = true;
        thread_.join();
    }

private:
    ManualTicks ticks_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(MVProxyTest, AFailingOriginTurnsThePlayerToTheOrigin)
{
    struct Case {
        const char* name;
        std::string file;
        int size;
    };
    const Case cases[] = {
        {"size mismatch", "v.mp4", 5000}, // a hard failure: redirected at once
        {"missing", "gone.mp4", 5000},    // three soft failures with their pauses
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FastTime fast;
        auto host = std::make_unique<ProxyHost>(10 + n);
        std::string address;
        const std::string suffix = std::to_string(n++);
        ASSERT_TRUE(host->proxy->CreateMVProxy(origin.Url(c.file), kHash + suffix, c.size, "", 0, SavePath() + suffix,
                                               address));
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t m, void*) { return s * m; });
        curl_easy_perform(curl);
        long status = 0;
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        EXPECT_EQ(status, 302);
        EXPECT_EQ(std::string(location ? location : ""), origin.Url(c.file));
        curl_easy_cleanup(curl);
        host.reset();
        EXPECT_FALSE(std::filesystem::exists(SavePath() + suffix)) << "a video that never came left a cache file";
    }
}

// An origin that accepts every request and cuts its answer after a few bytes (or before any)
// gains the video too little per answer: three such answers are failures like refused ones, and
// the source gives up instead of asking again without end. The part that came still plays from
// the cache; the rest is the origin's.
TEST_F(MVProxyTest, AnOriginThatCutsEveryAnswerEarlyIsGivenUpAndItsCachedPartStillServes)
{
    const int cuts[] = {1000, 0};
    int n = 0;
    for (const int cut : cuts) {
        SCOPED_TRACE(cut);
        origin.CutEachAnswerAfter(cut);
        FastTime fast;
        ProxyHost host(14 + n);
        std::string url;
        const std::string hash = kHash.substr(0, 31) + std::to_string(n);
        ASSERT_TRUE(host.proxy->CreateMVProxy(origin.Url("v.mp4"), hash, int(video->size()), "", 0,
                                              SavePath() + std::to_string(n++), url));
        const int before = origin.Requests();
        const CurlFetch whole = CurlFetch::Get(url);
        EXPECT_NE(whole.result, CURLE_OPERATION_TIMEDOUT);
        int64_t size = 0, downloaded = 0;
        int status = -1;
        host.proxy->GetMVDownloadProgress(hash, "", size, downloaded, status);
        EXPECT_EQ(status, 5);
        EXPECT_EQ(downloaded, 3 * cut);
        EXPECT_EQ(origin.Requests() - before, 3);
        EXPECT_TRUE(whole.body == video->substr(0, whole.body.size()));
        EXPECT_EQ(whole.status, cut > 0 ? 200 : 302);

        const CurlFetch held = CurlFetch::Get(url, "0-" + std::to_string(std::max(3 * cut, 100) - 1));
        const CurlFetch past = CurlFetch::Get(url, std::to_string(3 * cut + 10) + "-");
        EXPECT_EQ(held.status, cut > 0 ? 206 : 302);
        EXPECT_TRUE(held.body == (cut > 0 ? video->substr(0, 3 * cut) : std::string()));
        EXPECT_EQ(past.status, 302);
        EXPECT_EQ(origin.Requests() - before, 3) << "the source asked the origin again";
    }
}

TEST_F(MVProxyTest, AnOriginThatIgnoresRangesIsNeverWrittenAtTheRangeStart)
{
    origin.IgnoreRanges(true);
    FastTime fast;
    ProxyHost host(5);
    const std::string url = Address(host);
    const CurlFetch mid = CurlFetch::Get(url, "1000000-1000999");
    // Refused three times, the player is sent to the origin, which answers the whole file.
    EXPECT_TRUE(mid.body.empty() || mid.body == *video);
    int64_t size = 0, downloaded = 0;
    int status = -1;
    host.proxy->GetMVDownloadProgress(kHash, "", size, downloaded, status);
    EXPECT_EQ(downloaded, 0);
    EXPECT_EQ(status, 5);
}

// Reliability: a hundred range requests at once all get their own bytes.
TEST_F(MVProxyTest, AHundredConcurrentRangeRequestsAllGetTheirBytes)
{
    ProxyHost host(6);
    const std::string url = Address(host);
    std::vector<std::future<bool>> reads;
    for (int i = 0; i < 100; ++i) {
        reads.push_back(std::async(std::launch::async, [&, i] {
            const size_t start = static_cast<size_t>(i) * 31337 % (video->size() - 50000);
            const size_t length = 1000 + static_cast<size_t>(i) * 397;
            const CurlFetch f =
                CurlFetch::Get(url, std::to_string(start) + "-" + std::to_string(start + length - 1));
            return f.status == 206 && f.body == video->substr(start, length);
        }));
    }
    int right = 0;
    for (auto& r : reads)
        right += r.get() ? 1 : 0;
    EXPECT_EQ(right, 100);
}

// The body goes from the origin's socket to the cache file inside the kernel: when it is cut,
// the side file holds exactly the bytes that came, and they are the origin's.
TEST_F(MVProxyTest, AnOriginStreamCutShortLeavesTheSideFileWithExactlyTheBytesThatCame)
{
    const size_t cut = 1500000;
    CutServer cutting(video->size(), video->substr(0, cut));
    {
        FastTime fast;
        ProxyHost host(7);
        std::string address;
        ASSERT_TRUE(
            host.proxy->CreateMVProxy(cutting.Url("/v.mp4"), kHash, int(video->size()), "", 0, SavePath(), address));
        const CurlFetch part = CurlFetch::Get(address, "0-1999999");
        EXPECT_LE(part.body.size(), cut);
        EXPECT_TRUE(part.body == video->substr(0, part.body.size()));
    }
    std::vector<MVSourceInfo::Range> ranges;
    int32_t size = 0;
    ASSERT_TRUE(MVSourceInfo(SavePath() + ".info").Read(ranges, size));
    EXPECT_EQ(size, int32_t(video->size()));
    EXPECT_EQ(ranges, (std::vector<MVSourceInfo::Range>{{0, int64_t(cut)}}));
    std::ifstream file(SavePath(), std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(kept.substr(0, cut) == video->substr(0, cut));
}

// A cache file that takes no bytes holds none: nothing is announced from it, and the player is
// turned to the origin instead of the video being fetched again and again.
TEST_F(MVProxyTest, ACacheFileThatTakesNoBytesHoldsNothingAndTurnsThePlayerToTheOrigin)
{
    std::filesystem::create_symlink("/dev/full", SavePath());
    FastTime fast;
    ProxyHost host(8);
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, Address(host).c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t m, void*) { return s * m; });
    curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    EXPECT_EQ(status, 302);
    int64_t size = 0, downloaded = 0;
    int state = -1;
    host.proxy->GetMVDownloadProgress(kHash, "", size, downloaded, state);
    EXPECT_EQ(downloaded, 0);
    EXPECT_LE(origin.Requests(), 2);
}

// Ranges are read in 64 bits: a start past 4 GiB does not wrap to the video's head, a suffix
// range answers the video's last bytes, and what cannot be served is refused with 416.
TEST_F(MVProxyTest, RangesAreReadInSixtyFourBitsSuffixesAnsweredAndTheUnservableRefused)
{
    ProxyHost host(9);
    const std::string url = Address(host);
    const size_t size = video->size();
    struct Case {
        std::string range;
        long status;
        std::string body;
    };
    const Case cases[] = {
        {"4294967296-4294967396", 416, ""},
        {"99999999999999999999999-", 416, ""},
        {std::to_string(size) + "-", 416, ""},
        {"-0", 416, ""},
        {"-1000", 206, video->substr(size - 1000)},
        {"-99999999", 206, *video},
        {"100-199", 206, video->substr(100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const CurlFetch f = CurlFetch::Get(url, c.range);
        EXPECT_EQ(f.status, c.status);
        EXPECT_TRUE(f.body == c.body) << f.body.size() << " bytes";
    }
}

// A suffix range asked before the video's size is known is placed once the origin tells it.
TEST_F(MVProxyTest, ASuffixRangeBeforeTheSizeIsKnownGetsTheLastBytes)
{
    ProxyHost host(10);
    const CurlFetch f = CurlFetch::Get(Address(host, 0), "-5000");
    EXPECT_EQ(f.status, 206);
    EXPECT_TRUE(f.body == video->substr(video->size() - 5000)) << f.body.size() << " bytes";
}

// Connections that send half a request head, or none, are closed once the head's time is up; the
// server goes on serving whole requests.
TEST_F(MVProxyTest, ConnectionsThatSendHalfARequestAreClosedAfterTheHeadTimeOut)
{
    ProxyHost host(11, 200);
    const std::string url = Address(host);
    const size_t hostAt = url.find("127.0.0.1:") + 10;
    const int port = std::stoi(url.substr(hostAt));
    const std::string path = url.substr(url.find('/', hostAt));
    std::vector<int> sockets;
    for (int i = 0; i < 200; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        const std::string half = i % 2 ? "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" : std::string();
        ASSERT_EQ(send(fd, half.data(), half.size(), 0), ssize_t(half.size()));
        sockets.push_back(fd);
    }
    for (const int fd : sockets) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 60000), 1) << "the connection was kept open";
        char byte;
        EXPECT_LE(recv(fd, &byte, 1, 0), 0) << "closed without an answer";
        close(fd);
    }
    const CurlFetch whole = CurlFetch::Get(url, "0-99");
    EXPECT_EQ(whole.status, 206);
    EXPECT_TRUE(whole.body == video->substr(0, 100));
}

// Only requests addressed to the local server itself are served: a web page that rebinds its
// name to 127.0.0.1 names itself in the Host header, and reads nothing of the video.
TEST_F(MVProxyTest, OnlyRequestsAddressedToTheLocalServerAreServed)
{
    ProxyHost host(12);
    const std::string url = Address(host);
    const size_t hostAt = url.find("127.0.0.1:") + 10;
    const std::string port = url.substr(hostAt, url.find('/', hostAt) - hostAt);
    struct Case {
        std::string host;
        long status;
    };
    const Case cases[] = {
        {"127.0.0.1:" + port, 206},
        {"localhost:" + port, 206},
        {"LocalHost:" + port, 206},
        {"rebound.example:" + port, 404},
        {"rebound.example", 404},
        {"127.0.0.1.rebound.example:" + port, 404},
        {"127.0.0.1:" + std::to_string(std::stoi(port) + 1), 404},
        {"127.0.0.1", 404}, // the port left out means port 80
    };
    for (const Case& c : cases) {
        const CurlFetch f = CurlFetch::Get(url, "0-99", 0, c.host);
        EXPECT_EQ(f.status, c.status) << c.host;
        if (c.status == 206)
            EXPECT_TRUE(f.body == video->substr(0, 100)) << c.host;
        else
            EXPECT_EQ(f.body.find(video->substr(0, 100)), std::string::npos) << c.host;
    }
}

namespace {

// The status of the local server's answer to a request head written as given, read to the
// connection's end.
long statusOfRawRequest(int port, const std::string& head)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0
        || send(fd, head.data(), head.size(), MSG_NOSIGNAL) != ssize_t(head.size())) {
        close(fd);
        return -1;
    }
    std::string answer;
    char piece[4096];
    for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, 60000) == 1;) {
        const ssize_t n = recv(fd, piece, sizeof piece, 0);
        if (n <= 0)
            break;
        answer.append(piece, size_t(n));
    }
    close(fd);
    return answer.rfind("HTTP/1.", 0) == 0 && answer.size() > 12 ? std::stol(answer.substr(9, 3)) : 0;
}

} // namespace

// A request names its host in one line named "Host", or which host it is for is open (a second
// line, an empty one, a name with a blank before its colon): it is refused with 400 and reaches no
// video.
TEST_F(MVProxyTest, ARequestIsServedOnlyWithExactlyOneHostLine)
{
    ProxyHost host(13);
    const std::string url = Address(host);
    const size_t hostAt = url.find("127.0.0.1:") + 10;
    const std::string port = url.substr(hostAt, url.find('/', hostAt) - hostAt);
    const std::string path = url.substr(url.find('/', hostAt));
    const std::string own = "127.0.0.1:" + port;
    struct Case {
        const char* what;
        std::string version;
        std::string hostLines;
        long status;
    };
    const Case cases[] = {
        {"one line", "HTTP/1.1", "Host: " + own + "\r\n", 206},
        {"one line in lower case", "HTTP/1.1", "host: " + own + "\r\n", 206},
        {"another host, then the server", "HTTP/1.1", "Host: rebound.example\r\nHost: " + own + "\r\n", 400},
        {"the server twice", "HTTP/1.1", "Host: " + own + "\r\nHost: " + own + "\r\n", 400},
        {"a blank before the colon", "HTTP/1.1", "Host : " + own + "\r\n", 400},
        {"a good line and a blank one", "HTTP/1.1", "Host: " + own + "\r\nHost : rebound.example\r\n", 400},
        {"none in HTTP/1.1", "HTTP/1.1", "", 400},
        {"an empty one", "HTTP/1.1", "Host: \r\n", 400},
        {"an empty one in HTTP/1.0", "HTTP/1.0", "Host:\r\n", 400},
        {"none in HTTP/1.0", "HTTP/1.0", "", 206},
    };
    for (const Case& c : cases) {
        const std::string head = "GET " + path + " " + c.version + "\r\n" + c.hostLines
            + "Range: bytes=0-99\r\nConnection: close\r\n\r\n";
        EXPECT_EQ(statusOfRawRequest(std::stoi(port), head), c.status) << c.what;
    }
}

TEST(VideoHeadTest, AVideoBeginsWithABoxHeader)
{
    struct Case {
        const char* what;
        std::string head;
        int64_t videoSize;
        bool video;
    };
    const std::string ftyp("\0\0\0\x20"
                           "ftyp",
                           8);
    const Case cases[] = {
        {"a file type box", ftyp, 1000, true},
        {"a box to the file's end", std::string("\0\0\0\0moov", 8), 1000, true},
        {"a box with a 64-bit size", std::string("\0\0\0\1mdat", 8), 1000, true},
        {"a box of a size not known yet", ftyp, 0, true},
        {"a box larger than the video", std::string("\0\0\x10\0ftyp", 8), 1000, false},
        {"a box smaller than its header", std::string("\0\0\0\4ftyp", 8), 1000, false},
        {"an error page", "<html><body>", 1000, false},
        {"a JSON answer", "{\"status\":0}", 1000, false},
        {"a type that is not text", std::string("\0\0\0\x20\xff\xd8\xff\xe0", 8), 1000, false},
        {"a video too short to judge", "<ht", 3, true},
    };
    for (const Case& c : cases) {
        const int length = VideoHead::NeededFor(c.videoSize);
        ASSERT_LE(size_t(length), c.head.size()) << c.what;
        EXPECT_EQ(VideoHead::BeginsAsVideo(reinterpret_cast<const unsigned char*>(c.head.data()), length, c.videoSize),
                  c.video)
            << c.what;
    }
}

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Waits (without a time in the test's verdict) until the condition holds or a minute passed.
template <class F> bool eventually(F holds)
{
    for (int i = 0; i < 6000 && !holds(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return holds();
}

} // namespace

// An answer that does not begin as the video (an origin's error page in its place, cut short) is
// neither played first nor kept as the video's start; a start that an earlier run kept so is
// dropped, and the video fetched again.
TEST_F(MVProxyTest, AStartThatIsNotTheVideoIsNeitherServedNorKept)
{
    std::string garbage;
    while (garbage.size() < 5000)
        garbage += "<html><body>503 Service Temporarily Unavailable</body></html>\n";
    struct Case {
        const char* what;
        bool keptByAnEarlierRun;
    };
    const Case cases[] = {{"a broken answer from the origin", false}, {"a start kept by an earlier run", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(SavePath());
        std::filesystem::remove(SavePath() + ".info");
        if (c.keptByAnEarlierRun) {
            std::ofstream(SavePath(), std::ios::binary) << garbage << video->substr(garbage.size());
            MVSourceInfo info(SavePath() + ".info");
            info.SetFileSize(int32_t(video->size()));
            ASSERT_TRUE(info.Write({{0, int64_t(video->size())}}));
        } else {
            origin.GarbleNextAnswer(garbage);
        }
        FastTime fast;
        {
            ProxyHost host(20 + n++);
            const std::string url = Address(host);
            EXPECT_NE(url, SavePath()) << "a cache that is not the video was handed out as complete";
            const CurlFetch whole = CurlFetch::Get(url);
            EXPECT_EQ(whole.status, 200);
            EXPECT_TRUE(whole.body == *video) << "the player got: " << whole.body.substr(0, 40);
        }
        EXPECT_TRUE(fileText(SavePath()) == *video) << "the cache does not hold the video";
    }
}

// Past its bound the cache folder loses its least recently used videos (with their side files)
// down to the budget, but never the video a player is being served, however long ago its file
// was touched, and never a song's partial download beside them.
TEST_F(MVProxyTest, TheCacheFolderIsTrimmedToItsBoundButNeverAVideoBeingPlayed)
{
    const std::string folder = dir.string() + "/";
    const std::time_t now = std::time(nullptr);
    const auto place = [&](const std::string& path, int ageSeconds, bool sideFile) {
        std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
        if (sideFile)
            std::ofstream(path + ".info", std::ios::binary) << "i";
        utimbuf times{now - ageSeconds, now - ageSeconds};
        utime(path.c_str(), &times);
    };
    const std::string idle = folder + std::string(32, '1') + ".mp4";
    const std::string older = folder + std::string(32, '2') + ".mp4";
    const std::string song = folder + "song.mp3.!mx";
    place(idle, 3600, true);
    place(older, 2 * 86400, true);
    place(song, 20 * 86400, false);

    origin.HoldEachAnswerAfter(200000);
    ProxyHost host(22, 30000, MVCache(folder, 1000, "mp4"));
    const std::string playing = Address(host);
    std::atomic<size_t> played{0};
    auto whole = std::async(std::launch::async, [&] { return CurlFetch::Get(playing, "", 0, "", &played); });
    // Once the player has every byte there is, nothing reads the video's file (which would make
    // it recently used again) until the origin goes on.
    ASSERT_TRUE(eventually(
        [&] { return played >= 200000 && !std::filesystem::exists(idle) && !std::filesystem::exists(older); }))
        << "the folder was not trimmed";
    EXPECT_FALSE(std::filesystem::exists(idle + ".info"));
    EXPECT_FALSE(std::filesystem::exists(older + ".info"));

    // The played video's file looks long unused now; another video's start makes the proxy trim
    // the folder again.
    utimbuf longAgo{now - 2 * 86400, now - 2 * 86400};
    utime(SavePath().c_str(), &longAgo);
    const std::string later = folder + std::string(32, '4') + ".mp4";
    place(later, 3600, true);
    const std::string otherHash(32, '3');
    std::string other;
    ASSERT_TRUE(host.proxy->CreateMVProxy(origin.Url("v.mp4"), otherHash, int(video->size()), "", 0,
                                          folder + otherHash + ".mp4", other));
    EXPECT_TRUE(CurlFetch::Get(other, "0-99").body == video->substr(0, 100));
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(later); })) << "the folder was not trimmed again";

    EXPECT_TRUE(std::filesystem::exists(SavePath())) << "the video being played was removed";
    EXPECT_TRUE(std::filesystem::exists(SavePath() + ".info"));
    EXPECT_TRUE(std::filesystem::exists(song)) << "a song's partial download was removed";
    origin.HoldEachAnswerAfter(-1);
    EXPECT_TRUE(whole.get().body == *video);
}
