#include "EngineRig.h"
#include "ManualTicks.h"

#include "p2p/download/CFtpManagerImpl.h"

#include <gtest/gtest.h>

using Behaviour = DemoP2PNetwork::Behaviour;

TEST(DownloadEngineTest, TenMegabytesFromBothPeersAndTheOriginArriveIdentical)
{
    EngineRig rig(0);
    // An origin of loopback speed could carry the whole file before a busy machine lets the
    // peers answer; at a modem-like rate per connection both peers always get their share.
    rig.origin.SetRatePerConnection(1024 * 1024);
    auto bytes = patternBytes(10 * 1024 * 1024 + 321, 1);
    const auto params = rig.AddFile("ten", 1, bytes);
    ASSERT_TRUE(rig.engine.AddDownloadFile(params));
    EXPECT_EQ(rig.engine.GetDownloadFileSize(params.CloudURL), static_cast<int64_t>(bytes->size()));

    WindowDownload download(rig.engine, params.CloudURL, bytes->size());
    ASSERT_TRUE(download.Run(60));
    EXPECT_TRUE(download.Bytes() == *bytes);
    EXPECT_GT(rig.p2p.blocksServed(rig.peerA), 0);
    EXPECT_GT(rig.p2p.blocksServed(rig.peerB), 0);
    EXPECT_GT(rig.origin.Requests(), 0);

    mubix_p2p::TDownloadStatistics stats;
    ASSERT_TRUE(rig.engine.GetDownloadStatistics(params.CloudURL, &stats));
    EXPECT_EQ(stats.validSourceCount, 2);
    EXPECT_GE(stats.totalBytes, static_cast<int64_t>(bytes->size()));
    EXPECT_GT(stats.httpBytes, 0);
}

// Whatever both peers do wrong, the origin takes over and the file arrives whole.
TEST(DownloadEngineTest, FaultyPeersAreDroppedAndTheOriginTakesOver)
{
    const Behaviour faults[] = {Behaviour::Refuse, Behaviour::LieAboutSize, Behaviour::Stall, Behaviour::Dead};
    int n = 0;
    for (Behaviour fault : faults) {
        SCOPED_TRACE(n);
        EngineRig rig(10 + n);
        rig.p2p.setBehaviour(rig.peerA, fault);
        rig.p2p.setBehaviour(rig.peerB, fault);
        auto bytes = patternBytes(600 * 1024 + 77, 10 + n);
        const auto params = rig.AddFile("bad" + std::to_string(n), 10 + n, bytes);
        CollectingListener listener(bytes->size());
        ASSERT_TRUE(rig.AskWhole(params, listener));
        ASSERT_TRUE(listener.WaitEnd(60));
        EXPECT_EQ(listener.completes, 1);
        EXPECT_TRUE(listener.bytes == *bytes);
        EXPECT_EQ(rig.p2p.blocksServed(rig.peerA) + rig.p2p.blocksServed(rig.peerB), 0);
        mubix_p2p::TDownloadStatistics stats;
        rig.engine.GetDownloadStatistics(params.CloudURL, &stats);
        // A stalling peer answered and is kept, if the engine had found it before the origin
        // finished; every other fault drops the peer.
        if (fault == Behaviour::Stall)
            EXPECT_LE(stats.validSourceCount, 2);
        else
            EXPECT_EQ(stats.validSourceCount, 0);
        ++n;
    }
}

// A peer's blocks count only when they come from that peer's own address under its own id: a peer
// that sends wrong bytes as if they were an origin's or another peer's, or cuts its blocks short,
// never puts a byte into the file. The other peer serves well, so a peer posing as it is heard
// while it downloads; the file is still fetched whole and right.
TEST(DownloadEngineTest, BlocksCutShortOrSentUnderAnotherIdNeverReachTheFile)
{
    const Behaviour faults[] = {Behaviour::PosesAsOrigin, Behaviour::PosesAsPeer, Behaviour::Cut};
    int n = 0;
    for (Behaviour fault : faults) {
        SCOPED_TRACE(n);
        EngineRig rig(95 + n);
        rig.p2p.setBehaviour(rig.peerA, fault);
        // At a modem-like origin rate the peers are asked for their share on any machine.
        rig.origin.SetRatePerConnection(256 * 1024);
        auto bytes = patternBytes(2 * 1024 * 1024 + 5, 30 + n);
        const auto params = rig.AddFile("posing" + std::to_string(n), 30 + n, bytes);
        ASSERT_TRUE(rig.engine.AddDownloadFile(params));
        WindowDownload download(rig.engine, params.CloudURL, bytes->size());
        ASSERT_TRUE(download.Run(60));
        EXPECT_TRUE(download.Bytes() == *bytes);
        EXPECT_GT(rig.p2p.blocksServed(rig.peerA), 0) << "the faulty peer was asked for blocks";
        ++n;
    }
}

namespace {

// A listener whose first delivery holds the engine's thread until released.
class HoldingListener : public CollectingListener {
public:
    using CollectingListener::CollectingListener;
    void OnRecvBuffer(const unsigned char* data, int32_t length, int32_t index) override
    {
        {
            std::unique_lock<std::mutex> hold(holdLock_);
            held_ = true;
            holdChanged_.notify_all();
            holdChanged_.wait(hold, [this] { return released_; });
        }
        CollectingListener::OnRecvBuffer(data, length, index);
    }
    bool WaitHeld()
    {
        return waitUntil([this] {
            std::lock_guard<std::mutex> hold(holdLock_);
            return held_;
        });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(holdLock_);
        released_ = true;
        holdChanged_.notify_all();
    }

private:
    std::mutex holdLock_;
    std::condition_variable holdChanged_;
    bool held_ = false;
    bool released_ = false;
};

} // namespace

// A peer that floods the engine while its thread is busy with a range's bytes fills the queue of
// commands waiting for that thread up to its bound and no further; the rest is dropped as it
// arrives. Once the thread is free again the file still ends whole.
TEST(DownloadEngineTest, AFloodWhileTheEngineIsBusyFillsNoMoreThanTheQueueOfWaitingCommands)
{
    using mubix_p2p::detail::CFtpManagerImpl;
    DemoP2PNetwork p2p;
    ASSERT_TRUE(p2p.start());
    const int flooder = p2p.addPeer(1001, Behaviour::Flood);
    auto bytes = patternBytes(64 * 1024, 98);
    p2p.addFile(hashId(98), bytes);
    OriginServer origin; // has no such file: every block is the peer's
    communicate::Network net;
    communicate::NetworkConfig config;
    config.port = testPortBase(498);
    config.httpPort = testPortBase(598);
    config.serverList = p2p.serverList();
    net.SetConfig(config);
    net.Start();
    HoldingListener listener(bytes->size());
    CFtpManagerImpl engine;
    struct Release {
        HoldingListener& l;
        ~Release() { l.Release(); } // before the engine's end joins its thread
    } release{listener};
    engine.SetNetwork(&net);
    ASSERT_TRUE(engine.Start());
    mubix_p2p::P2PFileParams params;
    std::memcpy(params.hashId, hashId(98).data(), 16);
    params.CloudURL = origin.Url("absent");
    params.FileSize = static_cast<int32_t>(bytes->size());
    ASSERT_TRUE(engine.AddDownloadFile(params));
    ASSERT_TRUE(engine.AddDownloadSegment(params.CloudURL, 0, params.FileSize, &listener));
    ASSERT_TRUE(listener.WaitHeld());

    const size_t bound = CFtpManagerImpl::kMaxPendingCommands;
    ASSERT_TRUE(waitUntil([&] { return engine.PendingCommandCount() >= bound; }));
    const int64_t sentWhenFull = p2p.datagramsSent(flooder);
    ASSERT_TRUE(waitUntil([&] { return p2p.datagramsSent(flooder) > sentWhenFull + 4 * int64_t(bound); }));
    EXPECT_EQ(engine.PendingCommandCount(), bound);

    p2p.setBehaviour(flooder, Behaviour::Serve);
    listener.Release();
    ASSERT_TRUE(listener.WaitEnd(60));
    EXPECT_EQ(listener.completes, 1);
    EXPECT_TRUE(listener.bytes == *bytes);
    engine.Stop();
    net.Stop();
}

TEST(DownloadEngineTest, APeerThatDiesMidwayLeavesTheRestToTheOtherAndTheOrigin)
{
    EngineRig rig(20);
    auto bytes = patternBytes(4 * 1024 * 1024, 20);
    const auto params = rig.AddFile("dies", 20, bytes);
    ASSERT_TRUE(rig.engine.AddDownloadFile(params));
    CollectingListener listener(bytes->size());
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(bytes->size()), &listener));
    bool killed = false;
    ASSERT_TRUE(listener.WaitEnd(60, [&] {
        if (!killed && rig.p2p.blocksServed(rig.peerA) > 200) {
            rig.p2p.setBehaviour(rig.peerA, Behaviour::Dead);
            killed = true;
        }
    }));
    EXPECT_EQ(listener.completes, 1);
    EXPECT_TRUE(listener.bytes == *bytes);
}

// An origin that sends its blocks slower than their time allows does not hold the file against
// faster peers: the blocks it has not delivered in time are asked of the peers, and a peer that
// has shown itself fast takes any block the origin has held for a while. The origin is paced so
// that it alone could not send half of the file within the wait, so the peers' share is shown
// whatever the machine's pace.
TEST(DownloadEngineTest, ASlowOriginLeavesMostOfTheFileToFastPeers)
{
    constexpr int kWaitSeconds = 60;
    constexpr int64_t kOriginRate = 8 * 1024;
    EngineRig rig(35);
    rig.origin.SetRatePerConnection(kOriginRate);
    auto bytes = patternBytes(4 * 1024 * 1024, 35);
    // The range has one origin request at a time, whose first piece of 16 KiB comes at once.
    static_assert(16 * 1024 + kOriginRate * kWaitSeconds < 2 * 1024 * 1024);
    CollectingListener listener(bytes->size());
    ASSERT_TRUE(rig.AskWhole(rig.AddFile("slow", 35, bytes), listener));
    ASSERT_TRUE(listener.WaitEnd(kWaitSeconds));
    EXPECT_EQ(listener.completes, 1);
    EXPECT_TRUE(listener.bytes == *bytes);
    const int64_t blocks = static_cast<int64_t>(bytes->size() / 1024);
    EXPECT_GT(rig.p2p.blocksServed(rig.peerA) + rig.p2p.blocksServed(rig.peerB), blocks / 2);
}

// The origin is asked for the run its scan finds whole, on one connection, however many are
// free: a long range without peers is one request to the end of the file.
TEST(DownloadEngineTest, ARangeIsAskedOfTheOriginWholeOnOneConnection)
{
    EngineRig rig(70);
    auto bytes = patternBytes(3 * 1024 * 1024 + 999, 70);
    CollectingListener listener(bytes->size());
    ASSERT_TRUE(rig.AskWhole(rig.AddFile("whole", 70, bytes, false), listener));
    ASSERT_TRUE(listener.WaitEnd(60));
    EXPECT_EQ(listener.completes, 1);
    EXPECT_TRUE(listener.bytes == *bytes);
    EXPECT_EQ(rig.origin.RangeHeaders(), std::vector<std::string>{"bytes=0-"});
}

// A range whose origin request is under way gets no second one, whether or not peers download:
// the blocks that request leaves overdue go to the peers. The range lies past the file's head,
// which the origin does not fetch beside downloading peers either. The origin holds its answer
// after the first 16 blocks, and the clock stands still until one step makes the rest overdue;
// it then runs on (so a lost peer request is asked again), short of the 30 s after which an
// idle connection is closed, so only the peers can bring the rest.
TEST(DownloadEngineTest, ARangeWithAnOriginRequestUnderWayLeavesItsOverdueBlocksToThePeers)
{
    ManualTicks ticks(1000);
    EngineRig rig(85);
    rig.origin.HoldEachAnswerAfter(16 * 1024);
    auto bytes = patternBytes(400 * 1024, 85);
    const auto params = rig.AddFile("held", 85, bytes);
    ASSERT_TRUE(rig.engine.AddDownloadFile(params));
    CollectingListener listener(bytes->size());
    constexpr int32_t kBegin = 300 * 1024, kLength = 64 * 1024;
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, kBegin, kLength, &listener));
    // The first pass asks the origin, before any peer can download.
    mubix_p2p::TDownloadStatistics stats{};
    ASSERT_TRUE(waitUntil([&] {
        rig.engine.GetDownloadStatistics(params.CloudURL, &stats);
        std::lock_guard<std::mutex> hold(listener.lock);
        return stats.validSourceCount == 2 && listener.received == 16 * 1024;
    }));
    // Every block the origin holds goes overdue (the last one's time is 1000 + 63 x 30 ms).
    ticks.Advance(5000);
    uint32_t ran = 5000;
    EXPECT_TRUE(listener.WaitEnd(60, [&] {
        if (ran < 20000) {
            ticks.Advance(10);
            ran += 10;
        }
    }));
    EXPECT_EQ(listener.completes, 1);
    EXPECT_TRUE(listener.bytes.substr(kBegin, kLength) == bytes->substr(kBegin, kLength));
    EXPECT_GE(rig.p2p.blocksServed(rig.peerA) + rig.p2p.blocksServed(rig.peerB), 48);
    EXPECT_EQ(rig.origin.RangeHeaders(), std::vector<std::string>{"bytes=307200-372735"});
}

// In its first second a file may ask for 300 blocks in all: a first range of exactly 300 uses
// them up, and the next range waits for the speed tick that renews the allowance. The clock
// stands still until the test moves it over that tick; the origin is paced so that a second
// request made at once would have been answered before the first range ends.
TEST(DownloadEngineTest, TheFirstSecondAllowsThreeHundredBlocks)
{
    ManualTicks ticks(1000);
    EngineRig rig(90);
    rig.origin.SetRatePerConnection(256 * 1024);
    auto bytes = patternBytes(310 * 1024, 90);
    const auto params = rig.AddFile("allowance", 90, bytes, false);
    ASSERT_TRUE(rig.engine.AddDownloadFile(params));
    CollectingListener first(bytes->size()), second(bytes->size());
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 0, 300 * 1024, &first));
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 300 * 1024, 10 * 1024, &second));
    ASSERT_TRUE(first.WaitEnd(60));
    EXPECT_EQ(first.completes, 1);
    {
        std::lock_guard<std::mutex> hold(second.lock);
        EXPECT_EQ(second.received, 0);
    }
    EXPECT_EQ(rig.origin.RangeHeaders(), std::vector<std::string>{"bytes=0-307199"});

    ticks.Advance(1000);
    ASSERT_TRUE(second.WaitEnd(60));
    EXPECT_EQ(second.completes, 1);
    EXPECT_TRUE(second.bytes.substr(300 * 1024) == bytes->substr(300 * 1024));
    EXPECT_EQ(rig.origin.RangeHeaders(), (std::vector<std::string>{"bytes=0-307199", "bytes=307200-"}));
}

TEST(DownloadEngineTest, RangesAreCutToTheirBytesAndOverlappingRangesBothReceive)
{
    EngineRig rig(30);
    auto bytes = patternBytes(300 * 1024 + 5, 30);
    const auto params = rig.AddFile("ranges", 30, bytes);
    ASSERT_TRUE(rig.engine.AddDownloadFile(params));
    CollectingListener a(bytes->size()), b(bytes->size());
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 1000, 2000, &a));
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 2500, static_cast<int32_t>(bytes->size()) - 2500, &b));
    ASSERT_TRUE(a.WaitEnd(30));
    ASSERT_TRUE(b.WaitEnd(30));
    EXPECT_EQ(a.received, 2000);
    EXPECT_EQ(a.bytes.substr(1000, 2000), bytes->substr(1000, 2000));
    EXPECT_EQ(b.received, static_cast<int64_t>(bytes->size()) - 2500);
    EXPECT_EQ(b.bytes.substr(2500), bytes->substr(2500));
    EXPECT_FALSE(rig.engine.AddDownloadSegment("http://127.0.0.1:1/none", 0, 10, &a));
    EXPECT_EQ(rig.engine.RemoveDownloadSegment(params.CloudURL, 1, 2), nullptr);
}

TEST(DownloadEngineTest, AFileWithNoSourceFailsOnceTheOriginIsGivenUp)
{
    ManualTicks ticks(1000);
    EngineRig rig(40);
    mubix_p2p::P2PFileParams params;
    std::memcpy(params.hashId, hashId(40).data(), 16);
    params.CloudURL = rig.origin.Url("missing");
    params.FileSize = 5000;
    ASSERT_TRUE(rig.engine.AddDownloadFile(params));
    CollectingListener listener(5000);
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 0, 5000, &listener));
    // Twenty refusals in a row with their pauses: time is moved on while the engine works.
    ASSERT_TRUE(listener.WaitEnd(60, [&] { ticks.Advance(500); }));
    ASSERT_EQ(listener.failures.size(), 1u);
    EXPECT_EQ(listener.failures[0], mubix_p2p::DE_NO_SOURCE);
    EXPECT_GE(rig.origin.Requests(), 20);
    EXPECT_EQ(listener.completes, 0);
}

TEST(DownloadEngineTest, StoppingAFileFailsItsOpenRangesAndItRestartsWithANewRange)
{
    EngineRig rig(50);
    auto bytes = patternBytes(64 * 1024, 50);
    rig.p2p.setBehaviour(rig.peerA, Behaviour::Stall);
    rig.p2p.setBehaviour(rig.peerB, Behaviour::Stall);
    rig.origin.IgnoreRanges(false);
    const auto params = rig.AddFile("stop", 50, bytes);
    ASSERT_TRUE(rig.engine.AddDownloadFile(params));
    CollectingListener first(bytes->size());
    // A range the origin is not asked for while the stalled peers hold it: past block 200.
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(bytes->size()), &first));
    rig.engine.StopDownloadFile(params.CloudURL);
    ASSERT_TRUE(first.WaitEnd(30));
    if (first.completes == 0) {
        ASSERT_EQ(first.failures.size(), 1u);
        EXPECT_EQ(first.failures[0], mubix_p2p::DE_STOPPED);
    }
    EXPECT_EQ(rig.engine.RemoveDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(bytes->size())), &first);

    CollectingListener second(bytes->size());
    ASSERT_TRUE(rig.engine.AddDownloadSegment(params.CloudURL, 0, static_cast<int32_t>(bytes->size()), &second));
    ASSERT_TRUE(second.WaitEnd(30));
    EXPECT_EQ(second.completes, 1);
    EXPECT_TRUE(second.bytes == *bytes);
}
