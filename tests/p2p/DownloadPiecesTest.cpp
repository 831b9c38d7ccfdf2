// The exact rules of the engine's pieces: block scans of a segment, the side file's bytes, the
// reply registry, the command bodies and the cache trimming.
#include "LoopbackSocket.h"
#include "ManualTicks.h"

#include "p2p/communicate/Network.h"
#include "p2p/download/CFtpManagerImpl.h"
#include "p2p/download/DownloadFile.h"
#include "p2p/download/DownloadSegment.h"
#include "p2p/download/DownloadSource.h"
#include "p2p/download/FtpFunc.h"
#include "p2p/download/PeerCommand.h"
#include "p2p/mvproxy/HttpStreamReplyHelper.h"
#include "p2p/mvproxy/MVCache.h"
#include "p2p/mvproxy/MVSourceInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <utime.h>

using namespace mubix_p2p;
using namespace mubix_p2p::detail;

namespace {

// Keeps the calls in order of arrival. A piece is stored as (index, length), and index is a byte
// offset in the whole file, neither a block number nor an offset within the segment.
struct Recorder : IDownloadSegmentListener {
    void OnRecvBuffer(const unsigned char*, int32_t length, int32_t index) override { pieces.emplace_back(index, length); }
    void OnComplete() override { ++completes; }
    void OnFailed(KDownErrorCode c) override { failures.push_back(c); }
    std::vector<std::pair<int, int>> pieces;
    int completes = 0;
    std::vector<KDownErrorCode> failures;
};

// Reads in binary mode so that no byte is translated. A file that can't be opened gives an empty
// string, which then fails the comparison with the expected bytes.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The segment starts at byte 1000 and is 2000 bytes long, so it ends before byte 3000. Blocks are
// counted from the start of the file: block 0 overlaps it in 1000..1023 (24 bytes), block 1 lies
// wholly inside, and block 2 overlaps it in 2048..2999 (952 bytes).
TEST(DownloadSegmentTest, BlocksAreCutToTheRangeAndCompletionComesOnceOnTheLastGap)
{
    Recorder r;
    DownloadSegment s(1000, 2000, 1024, &r);
    EXPECT_EQ(s.GetFirstBlockIndex(), 0);
    EXPECT_EQ(s.GetBlocksCount(), 3);
    const std::vector<unsigned char> block(1024, 1);
    SegmentEvents events;
    // Blocks 2 and 0 come first so that the gap left is in the middle, and block 1 is the one that
    // completes the range.
    for (int id : {2, 0}) {
        // A block is claimed with SetBlockStatus before its bytes are put. The claim succeeds once
        // per block, which is how a second copy of the same block is recognised and kept from the
        // listener.
        ASSERT_TRUE(s.SetBlockStatus(id, BS_OK));
        s.PutBuffer(block.data(), 1024, id, events);
    }
    EXPECT_EQ(s.GetFirstNotOKBlockID(), 1);
    EXPECT_FALSE(s.SetBlockStatus(2, BS_OK)); // twice: surplus
    ASSERT_TRUE(s.SetBlockStatus(1, BS_OK));
    s.PutBuffer(block.data(), 1024, 1, events);
    EXPECT_TRUE(s.IsComplete());
    EXPECT_TRUE(r.pieces.empty()); // nothing is called before delivery
    // PutBuffer only queues into events; the listener is called here, in the order in which the
    // blocks were put: 2, 0, 1.
    SegmentListenerSlot::Deliver(events);
    EXPECT_EQ(r.pieces, (std::vector<std::pair<int, int>>{{2048, 952}, {1000, 24}, {1024, 1024}}));
    EXPECT_EQ(r.completes, 1);
    SegmentEvents stop;
    EXPECT_TRUE(s.Stop(stop)); // complete: nothing to report
    EXPECT_TRUE(stop.empty());
}

TEST(DownloadSegmentTest, ScansFindRunsAcrossSmallGapsAndTimeTheirRequests)
{
    struct Case {
        std::vector<int> statuses;
        int first;
        int count;
    };
    // In the first case one finished block and then two blocks already asked for lie between the
    // open ones, and the run still spans all six. In the second, three finished blocks in a row
    // end the run after block 0. The status 1 in this table stands for a block started at tick
    // 1000.
    const Case cases[] = {
        {{BS_INIT, BS_OK, BS_INIT, 1, 1, BS_INIT}, 0, 6},
        {{BS_INIT, BS_OK, BS_OK, BS_OK, BS_INIT}, 0, 1},
    };
    for (const Case& c : cases) {
        // The length is a whole number of blocks, so the segment has exactly one block per status.
        // No listener is needed, because no events are delivered here.
        DownloadSegment s(0, static_cast<int32_t>(c.statuses.size()) * 1024, 1024, nullptr);
        for (size_t i = 0; i < c.statuses.size(); ++i) {
            if (c.statuses[i] == BS_OK)
                s.SetBlockStatus(static_cast<int32_t>(i), BS_OK);
            else if (c.statuses[i] == 1)
                s.StartBlock(static_cast<int32_t>(i), 1000);
        }
        int32_t first = -1, count = 0;
        s.ScanInSequence(false, first, count);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, c.count);
    }
    DownloadSegment s(0, 4 * 1024, 1024, nullptr);
    TBlockTable table;
    TBlockBuffer buffer;
    // The buffer holds only pointers, so the scan writes its results into the table's entries, and
    // the table has to live as long as the buffer is in use.
    for (int i = 0; i < kMaxRequestBlocks; ++i)
        buffer.blocks[i] = &table.blocks[i];
    // Four blocks are open but only three are asked for: the scan hands out 0, 1 and 2 and marks
    // them as being fetched, so that a later scan can tell them from untouched ones.
    EXPECT_EQ(s.Scan(buffer, 3, false, false, 100), 3);
    EXPECT_EQ(table.blocks[2].blockId, 2);
    int32_t status = 0;
    ASSERT_TRUE(s.GetBlockStatus(0, &status, nullptr));
    EXPECT_EQ(status, BS_GETTING);
    // Freeing a block that is being fetched opens it again and returns BS_INIT. The second call
    // finds no request to take back and returns 0.
    EXPECT_EQ(s.FreeBlock(0), BS_INIT);
    EXPECT_EQ(s.FreeBlock(0), 0);
    Recorder r;
    DownloadSegment failing(0, 10, 1024, &r);
    SegmentEvents events;
    // Stopping an unfinished segment counts as its failure and queues DE_STOPPED. The first
    // failure wins, so the later DE_NO_SOURCE returns false and adds no event.
    EXPECT_TRUE(failing.Stop(events));
    EXPECT_FALSE(failing.SetDownError(DE_NO_SOURCE, events)); // a second failure says nothing
    SegmentListenerSlot::Deliver(events);
    EXPECT_EQ(r.failures, std::vector<KDownErrorCode>{DE_STOPPED});
}

TEST(DownloadSegmentTest, ARemovedListenerIsNeverCalled)
{
    Recorder r;
    DownloadSegment s(0, 1024, 1024, &r);
    SegmentEvents events;
    s.SetDownError(DE_STOPPED, events);
    // Take empties the slot and hands back the listener. The failure was queued before that, yet
    // it is not reported, because the listener is looked up in the slot at delivery and not when
    // the event is made.
    EXPECT_EQ(s.GetListenerSlot()->Take(), &r);
    SegmentListenerSlot::Deliver(events);
    EXPECT_TRUE(r.failures.empty());
}

// A peer's speed, which decides whether it may take blocks that are overdue elsewhere, is what it
// sent over the interval since the last tick, idle time included; an interval of no length
// changes nothing and leaves its bytes to the next one.
TEST(DownloadSourceTest, ASpeedIsWhatThePeerSentOverTheLastInterval)
{
    ManualTicks ticks(5000);
    DownloadSource peer(communicate::TPeerInfo{7, {}, 1, 0});
    peer.StartTransport();
    struct Step {
        int32_t blocks;   // received before the tick
        uint32_t elapsed; // since the last tick
        int64_t speed;
        bool good;
    };
    // Speeds are in bytes per second and times in milliseconds. The second step's 16 blocks arrive
    // in no time, so the speed stays and the bytes wait; the third step adds none, and 16 * 1024
    // bytes over 500 ms give 32 KiB/s. The last step shows a slow peer recovering: 8 * 1024 bytes
    // over 250 ms are again 32 KiB/s.
    const Step steps[] = {
        {256, 1000, 256 * 1024, true},
        {16, 0, 256 * 1024, true},
        {0, 500, 32 * 1024, true},
        {0, 1000, 0, false}, // a second with nothing to send: slow, however fast it was
        {8, 250, 32 * 1024, true},
    };
    int32_t id = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        // The ids run on from step to step, so no block is reported twice.
        for (int32_t n = 0; n < step.blocks; ++n)
            peer.ReceiveFileData(id++, 1024);
        // The clock moves after the blocks arrive and before the speed is taken, so they belong to
        // the interval that ends here.
        ticks.Advance(step.elapsed);
        peer.CalcSpeed();
        EXPECT_EQ(peer.speed, step.speed);
        EXPECT_EQ(peer.IsGoodSource(), step.good);
    }
}

TEST(PeerCommandTest, BodiesHaveTheirLengthsAndReadBack)
{
    unsigned char hash[16];
    for (int i = 0; i < 16; ++i)
        hash[i] = static_cast<unsigned char>(i);
    PeerCommand::GetData g;
    std::memcpy(g.hashId, hash, 16);
    // Without block ids the body is 24 bytes. Each id adds four, so sixteen ids give 24 + 16 * 4 =
    // 88.
    EXPECT_EQ(PeerCommand::BuildGetData(g).size(), 24u);
    for (uint32_t i = 0; i < 16; ++i)
        g.blockIds.push_back(i);
    EXPECT_EQ(PeerCommand::BuildGetData(g).size(), 88u);
    EXPECT_EQ(PeerCommand::BuildSearch({}).size(), 23u);

    // The entry with id -1 stands before a valid peer 9, to show that reading stops there instead
    // of skipping one entry. The type 255 checks that the field comes back unsigned and not as -1.
    std::vector<communicate::TPeerInfo> peers = {{7, communicate::TInAddr::FromBytes(10, 0, 0, 1), 9, 0},
                                                 {8, communicate::TInAddr::FromBytes(10, 0, 0, 2), 10, 255},
                                                 {-1, {}, 0, 0},
                                                 {9, {}, 0, 0}};
    auto answer = PeerCommand::BuildSearchAnswer(hash, PeerCommand::kFound, peers);
    TResponseSourceInfo info;
    ASSERT_TRUE(PeerCommand::ParseSearchAnswer(answer.data(), static_cast<int>(answer.size()), info));
    EXPECT_EQ(info.peerCount, 2); // the negative id ends the list
    EXPECT_EQ(info.peers[1].address.ToString(), "10.0.0.2");
    EXPECT_EQ(info.peers[1].type, 255);

    const unsigned char bytes[3] = {1, 2, 3};
    auto data = PeerCommand::BuildData(hash, 5, 77, bytes, 3);
    // Three bytes were announced but two are left. Parsing accepts the body and reports the two
    // that arrived, so a reader never runs past the datagram's end.
    data.resize(data.size() - 1); // a datagram shorter than its length field
    PeerCommand::Data d;
    ASSERT_TRUE(PeerCommand::ParseData(data.data(), static_cast<int>(data.size()), d));
    EXPECT_EQ(d.blockId, 77);
    EXPECT_EQ(d.length, 2);
    unsigned char zero[16] = {}, full[16];
    std::memset(full, 0xFF, 16);
    EXPECT_EQ(GetMd5FilterID(zero), 0);
    // Sixteen bytes of 255 add up to 4080, which is the largest id that a sum over the hash's
    // bytes can give.
    EXPECT_EQ(GetMd5FilterID(full), 4080);
}

// A search answer with more peers, and a data block longer, than a common body holds are
// written whole: a cut one would lose peers or bytes without a word.
TEST(PeerCommandTest, LongBodiesAreWrittenWhole)
{
    const unsigned char hash[16] = {};
    const std::vector<communicate::TPeerInfo> peers(200, {7, communicate::TInAddr::FromBytes(10, 0, 0, 1), 9, 0});
    const auto answer = PeerCommand::BuildSearchAnswer(hash, PeerCommand::kFound, peers);
    // An answer takes 20 bytes plus 11 per peer, here 2220 bytes for 200 peers.
    EXPECT_EQ(answer.size(), 20u + 11u * 200u);
    TResponseSourceInfo info;
    ASSERT_TRUE(PeerCommand::ParseSearchAnswer(answer.data(), static_cast<int>(answer.size()), info));
    EXPECT_EQ(info.peerCount, 200);

    const std::vector<unsigned char> block(3000, 0x5A);
    // The length parameter has 16 bits, so a block over 65535 bytes would be silently shortened by
    // this cast; 3000 fits.
    const auto data = PeerCommand::BuildData(hash, 5, 77, block.data(), static_cast<uint16_t>(block.size()));
    PeerCommand::Data d;
    ASSERT_TRUE(PeerCommand::ParseData(data.data(), static_cast<int>(data.size()), d));
    EXPECT_EQ(d.length, 3000);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), d.bytes));
}

TEST(MVSourceInfoTest, TheSideFileHasItsExactBytesAndRejectsDamage)
{
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::string path = (std::filesystem::temp_directory_path() / ("side-" + std::to_string(getpid()))).string();
    MVSourceInfo info(path);
    info.SetFileSize(1000);
    ASSERT_TRUE(info.Write({}));
    // The length is passed explicitly because the bytes include zeros, at which a string built
    // from the literal alone would end. With no ranges the file is 8 bytes long; the two ranges
    // below add 8 bytes each, making 24.
    EXPECT_EQ(readAll(path), std::string("\x1f\x14\x15\xb3\xe8\x03\x00\x00", 8));
    ASSERT_TRUE(info.Write({{0, 100}, {200, 50}}));
    const std::string written = readAll(path);
    EXPECT_EQ(written, std::string("\x49\xa8\xd7\x35\xe8\x03\x00\x00\x00\x00\x00\x00\x64\x00\x00\x00\xc8\x00\x00\x00"
                                   "\xfa\x00\x00\x00",
                                   24));
    std::vector<MVSourceInfo::Range> ranges;
    int32_t size = 0;
    ASSERT_TRUE(info.Read(ranges, size));
    EXPECT_EQ(size, 1000);
    EXPECT_EQ(ranges, (std::vector<MVSourceInfo::Range>{{0, 100}, {200, 50}}));

    std::string damaged = written;
    // Flips a single bit behind the first 8 bytes, within the part that holds the ranges. The
    // file's length stays the same, so a length check alone would not notice.
    damaged[13] ^= 1;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before Read opens it.
    std::ofstream(path, std::ios::binary) << damaged;
    EXPECT_FALSE(info.Read(ranges, size));
    // SetFileSize is not called on this object. Writing still succeeds, but the resulting file is
    // refused when it is read.
    MVSourceInfo unsized(path);
    ASSERT_TRUE(unsized.Write({{0, 10}}));
    EXPECT_FALSE(unsized.Read(ranges, size));
    info.Delete();
}

namespace {
// Returns -2 from its callbacks so that a call that reached the target can be told from the
// registry's own -1 for a token that is not registered.
struct Target : HttpStreamReplyHelper {
    int DealHttpStream(int, const unsigned char*, int, int, int64_t, unsigned long, bool& remove) override
    {
        ++calls;
        // The flag goes back to the registry, which drops the registration after this call when it
        // is set.
        remove = removeNext;
        return -2;
    }
    int DealHttpStreamValid(int64_t, communicate::KNetworkError, int, int, int, unsigned long, bool&) override
    {
        return -2;
    }
    void DealHttpStreamClean(unsigned long) override { ++cleans; }
    int calls = 0;
    int cleans = 0;
    bool removeNext = false;
};
} // namespace

TEST(HttpStreamReplyHelperTest, CallbacksReachOnlyLiveRegistrations)
{
    // The registry is shared by the whole process, so the test compares with the count at its
    // start instead of expecting zero.
    const size_t before = HttpStreamReplyHelper::SafeCallerCount();
    auto target = std::make_unique<Target>();
    // One target is registered under two contexts. Each registration has its own token and ends on
    // its own, so a can be dropped while b still works.
    void* a = HttpStreamReplyHelper::AddSafeCaller(target.get(), 1);
    void* b = HttpStreamReplyHelper::AddSafeCaller(target.get(), 2);
    EXPECT_EQ(HttpStreamReplyHelper::CallbackHttpStream(a, 0, nullptr, 1, 1, 0), -2);
    target->removeNext = true;
    // The call that asks for removal still reaches the target and returns -2; only the next one
    // with the same token gets -1.
    EXPECT_EQ(HttpStreamReplyHelper::CallbackHttpStream(a, 0, nullptr, 1, 1, 0), -2);
    EXPECT_EQ(HttpStreamReplyHelper::CallbackHttpStream(a, 0, nullptr, 1, 1, 0), -1);
    HttpStreamReplyHelper::RemoveSafeCaller(target.get(), 3); // another context: nothing
    // The clean call is the last one for a token: it reaches the target once and ends the
    // registration, as the -1 below shows.
    HttpStreamReplyHelper::CallbackHttpStreamClean(b);
    EXPECT_EQ(target->cleans, 1);
    EXPECT_EQ(HttpStreamReplyHelper::CallbackHttpStream(b, 0, nullptr, 1, 1, 0), -1);
    void* c = HttpStreamReplyHelper::AddSafeCaller(target.get(), 1);
    EXPECT_NE(c, a); // tokens never come back
    // Destroying the target withdraws its remaining registration c, so a late callback gets -1
    // instead of touching a dead object.
    target.reset();
    EXPECT_EQ(HttpStreamReplyHelper::CallbackHttpStreamValid(c, 0, communicate::NE_OK, 200, 1, 1), -1);
    EXPECT_EQ(HttpStreamReplyHelper::SafeCallerCount(), before);

    // Declared before the two replies, so it is destroyed after them.
    Target t;
    // The end of the range is inclusive: 100..199 is 199 - 100 + 1 = 100 bytes. An end of -1
    // leaves the range open, and its length is then -1 too.
    communicate::RefCounterDeleter<communicate::THttpStreamReply> ranged(t.CreateReply(100, 199, 5, 0));
    EXPECT_EQ(ranged->GetRequestOffset(), 100);
    EXPECT_EQ(ranged->GetRequestLength(), 100);
    communicate::RefCounterDeleter<communicate::THttpStreamReply> open(t.CreateReply(100, -1, 6, 0));
    EXPECT_EQ(open->GetRequestLength(), -1);
}

TEST(MVCacheTest, TrimmingKeepsRecentFilesAndCutsTheRestToTheBudget)
{
    const auto dir = std::filesystem::temp_directory_path() / ("mvcache-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::time_t now = std::time(nullptr);
    // Ages in seconds: one hour, two hours and three days. With 400 bytes each the files come to
    // 1200, over the budget of 1000 given below.
    const std::pair<const char*, int> files[] = {{"a.mp4.mxtmp", 3600}, {"b.mp4.mxtmp", 7200}, {"c.mp4.mxtmp", 259200}};
    for (const auto& [name, age] : files) {
        const auto path = (dir / name).string();
        std::ofstream(path) << std::string(400, 'x');
        std::ofstream(path + ".info") << "i";
        // The times are set after the writing, which would otherwise make every file look new.
        utimbuf times{now - age, now - age};
        utime(path.c_str(), &times);
    }
    MVCache(dir.string() + "/", 1000).Check();
    EXPECT_TRUE(std::filesystem::exists(dir / "a.mp4.mxtmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.mp4.mxtmp"));
    // The side file is checked here, since it has to go together with its data file.
    EXPECT_FALSE(std::filesystem::exists(dir / "c.mp4.mxtmp.info"));
    std::filesystem::remove_all(dir);

    // Hashes are 32 characters long. A name may hold one hash or two joined by an underscore,
    // where the MP3 lookup matches the second. A side file's name and a hash one character short
    // are both refused.
    const std::string h(32, 'a'), m(32, 'b');
    EXPECT_TRUE(MVCache::CertainMVHash(h + ".mp4", h));
    EXPECT_TRUE(MVCache::CertainMP3Hash(h + "_" + m + ".mp4.mxtmp", m));
    EXPECT_FALSE(MVCache::CertainMVHash(h + ".mp4.info", h));
    EXPECT_FALSE(MVCache::CertainMVHash(h.substr(1) + ".mp4", h));
    std::string path;
    EXPECT_FALSE(MVCache().ScanByMVHash(h, path));
}

TEST(DownloadFileTest, AFileMadeBeforeTheServerListExistsPicksItsServerWithoutDividingByZero)
{
    // Declared before the file, which keeps a pointer to it, so the file is destroyed first.
    communicate::Network unstarted; // no server list yet: no command server to count
    DownloadFile file;
    file.SetNetwork(&unstarted);
    P2PFileParams params;
    params.hashId[0] = 200;
    params.hashId[15] = 55;
    params.CloudURL = "http://127.0.0.1:1/x";
    params.FileSize = 2049;
    EXPECT_TRUE(file.Create(1, params));
    EXPECT_EQ(file.GetFileSize(), 2049);
    // 2049 bytes: blocks 0 and 1 whole, block 2 with one byte.
    EXPECT_TRUE(file.IsValidBlockIDAndLength(1, 1024));
    // The last block is valid only with its exact remainder: 2049 - 2 * 1024 = 1 byte. A full 1024
    // would reach past the end, and block 3 would start at byte 3072, behind it.
    EXPECT_TRUE(file.IsValidBlockIDAndLength(2, 1));
    EXPECT_FALSE(file.IsValidBlockIDAndLength(2, 1024));
    EXPECT_FALSE(file.IsValidBlockIDAndLength(3, 1));
}

// Search answers may list peers faster than the file greets them (five at a time): the candidates
// beyond the list's bound are dropped, the peers reachable directly still go to its front.
TEST(DownloadFileTest, PeersListedFasterThanTheyAreGreetedAreHeldToABound)
{
    communicate::Network unstarted;
    CFtpManagerImpl provider;
    Recorder listener; // outlives the file, which fails its range as it goes
    DownloadFile file;
    file.SetNetwork(&unstarted);
    file.SetFtpInfoProvider(&provider);
    P2PFileParams params;
    params.hashId[3] = 9;
    params.CloudURL = "http://127.0.0.1:1/many";
    params.FileSize = 4096;
    ASSERT_TRUE(file.Create(1, params));
    ASSERT_TRUE(file.AddSegment(0, 4096, &listener)); // transferring: answers are taken
    TResponseSourceInfo answer;
    std::memcpy(answer.hashId, params.hashId, 16);
    answer.result = PeerCommand::kFound;
    // The user id 0 is a placeholder that is replaced in each round below. The last field, 2, sets
    // these peers apart from the directly reachable one further down, which has 0.
    for (int n = 0; n < 120; ++n)
        answer.peers.push_back({0, communicate::TInAddr::FromBytes(127, 0, 0, 1), 20000, 2});
    answer.peerCount = static_cast<int32_t>(answer.peers.size());
    // A hundred answers of 120 peers give 12000 different ids, 10 to 12009, so none is dropped
    // merely for repeating another in these answers.
    for (int i = 0; i < 100; ++i) {
        for (int n = 0; n < 120; ++n)
            answer.peers[static_cast<size_t>(n)].userId = 10 + i * 120 + n;
        file.OnResponseSeaFile(answer);
    }
    EXPECT_EQ(static_cast<size_t>(file.Sources().GetFreeSourceCount()), DownloadSourceManager::kMaxFreeSources);

    // The copy keeps the hash and the result, so the answer is taken for the same file. The count
    // is a separate field and has to be set along with the list.
    TResponseSourceInfo direct = answer;
    direct.peers = {{99, communicate::TInAddr::FromBytes(127, 0, 0, 1), 20001, 0}};
    direct.peerCount = 1;
    file.OnResponseSeaFile(direct);
    EXPECT_EQ(static_cast<size_t>(file.Sources().GetFreeSourceCount()), DownloadSourceManager::kMaxFreeSources);
    // Only one peer is moved on to connecting, so the one found below must have been at the front
    // of the list. The lookup returns an index, negative when the id is absent.
    ASSERT_EQ(file.Sources().NeedConnectSource(1), 1);
    EXPECT_GE(file.Sources().FindConnectSource(99), 0) << "the direct peer is greeted first";
}
