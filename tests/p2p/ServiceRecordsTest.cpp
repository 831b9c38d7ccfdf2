/*
 * Checks small service types one by one: addresses, command type bits, a copied buffer, a
 * reference-counted stream reply and a response processor. The reply's callbacks get a Recorder as
 * their context, which supplies their results and notes the calls. The Recorder has to outlive the
 * reply, because the cleaning callback writes to it on the last release.
 */
#include "p2p/communicate/service/CommandBuffer.h"
#include "p2p/communicate/service/CommandSendType.h"
#include "p2p/communicate/service/HttpResponseProcessor.h"
#include "p2p/communicate/service/THttpStreamReply.h"
#include "p2p/communicate/service/TInAddr.h"

#include <gtest/gtest.h>

using namespace communicate;

TEST(AddressTest, TextFormsAndEmptiness)
{
    EXPECT_EQ(TInAddr::FromBytes(127, 0, 0, 1).ToString(), "127.0.0.1");
    EXPECT_EQ(TInAddr::FromString("10.1.2.3").ToString(), "10.1.2.3");
    EXPECT_EQ(TInAddr::FromString("some.host").address, 0xFFFFFFFFu);
    TInAddr none;
    EXPECT_EQ(none.ToString(), "");
    // Having no text and being empty differ: a default address prints as nothing yet is not
    // IsEmpty, while address 0 is.
    EXPECT_FALSE(none.IsEmpty());
    EXPECT_TRUE(TInAddr::FromLong(0).IsEmpty());
}

TEST(SendTypeTest, ClassVersionAndFlags)
{
    EXPECT_TRUE(CommandIsClass(0x70000003, CST_CLASS_UDP));
    EXPECT_TRUE(CommandIsVersion(0x70000003, 3));
    EXPECT_FALSE(CommandIsClass(0x71004001, CST_CLASS_UDP));
    EXPECT_TRUE(CommandHasFlag(0x71004001, CST_FLAG_KEEP_ALIVE));
    EXPECT_FALSE(CommandHasFlag(0x71004001, CST_FLAG_GET));
    // The mask keeps the top and bottom bytes: 0x71004001 & 0xFF0000FF = 0x71000001, with the
    // 0x4000 bit dropped.
    EXPECT_TRUE(CommandHasMask(0x71004001, 0xFF0000FF, 0x71000001));
}

TEST(CommandBufferTest, CopiesAndFrees)
{
    CommandBuffer b;
    const unsigned char bytes[] = {1, 2, 3, 4};
    b.CopyMemory(bytes, 4, 1, 2);
    EXPECT_EQ(b.length, 4);
    EXPECT_EQ(b.payload[0], 2);
    EXPECT_EQ(b.payloadLength, 2);
    // A null source clears the buffer and the lengths passed with it are ignored, so no stale
    // payload pointer remains.
    b.CopyMemory(nullptr, 4, 1, 2);
    EXPECT_TRUE(b.data.empty());
    EXPECT_EQ(b.payload, nullptr);
    EXPECT_EQ(b.length + b.payloadOffset + b.payloadLength, 0);
}

namespace {
struct Recorder {
    int cleaned = 0;
    int streamResult = -2;
    int validResult = -2;
    std::vector<int> offsets;
};

THttpStreamReply* makeReply(Recorder& r)
{
    auto* reply = new THttpStreamReply;
    reply->SetCallback(
        [](void* c, int offset, const unsigned char*, int, int, int64_t) {
            auto* rec = static_cast<Recorder*>(c);
            rec->offsets.push_back(offset);
            return rec->streamResult;
        },
        [](void* c, int64_t, KNetworkError, int, int, int) { return static_cast<Recorder*>(c)->validResult; },
        [](void* c) { ++static_cast<Recorder*>(c)->cleaned; }, &r);
    return reply;
}
} // namespace

TEST(StreamReplyTest, CallbackResultsSetTheBlockSize)
{
    Recorder r;
    THttpStreamReply* reply = makeReply(r);
    RefCounterDeleter<THttpStreamReply> hold(reply);
    reply->SetBlockSize(7);
    EXPECT_EQ(reply->NotifyStream(0, nullptr, 0, 10, 1), 7); // -2 keeps it
    // A positive result replaces the block size, while -1 further down goes straight back to the
    // caller.
    r.streamResult = 4096;
    EXPECT_EQ(reply->NotifyStream(5, nullptr, 0, 10, 1), 4096);
    r.streamResult = -1;
    EXPECT_EQ(reply->NotifyStream(9, nullptr, 0, 10, 1), -1);
    EXPECT_EQ(r.offsets, (std::vector<int>{0, 5, 9}));

    EXPECT_TRUE(reply->NeedNotifyStreamValid());
    r.validResult = 0;
    EXPECT_EQ(reply->NotifyStreamValid(1, NE_OK, 200, 10, -1), 0);
    // The notice is due once; ResetForNewHttp makes it due again for the next response.
    EXPECT_FALSE(reply->NeedNotifyStreamValid());
    reply->ResetForNewHttp();
    EXPECT_TRUE(reply->NeedNotifyStreamValid());
}

TEST(StreamReplyTest, LastReleaseDeletesAndCleansOnce)
{
    Recorder r;
    {
        RefCounterDeleter<THttpStreamReply> a(makeReply(r));
        RefCounterDeleter<THttpStreamReply> b(a);
        a.reset();
        EXPECT_EQ(r.cleaned, 0);
    }
    EXPECT_EQ(r.cleaned, 1);

    auto* bare = new THttpStreamReply; // no callbacks: streams and releases quietly
    // The count starts at 0, so a bare pointer needs its own AddRef. Release then brings it back
    // to 0 and deletes the reply, which must not be touched afterwards.
    bare->AddRef();
    EXPECT_EQ(bare->NotifyStream(0, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(bare->Release(), 0);
}

TEST(ResponseProcessorTest, MissingCallbacksAnswerFalse)
{
    RefCounterDeleter<HttpResponseProcessor> none(
        new HttpResponseProcessor(nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(none->Filter("h", "/"));
    EXPECT_FALSE(none->Create(1, "h", "/", {}, nullptr, 0, nullptr));
    none->Check();
    none->Over(1);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    RefCounterDeleter<HttpResponseProcessor> mv(new HttpResponseProcessor(
        nullptr, [](void*, const std::string&, const std::string& p) { return p.rfind("/mv/", 0) == 0; }, nullptr,
        nullptr, nullptr));
    EXPECT_TRUE(mv->Filter("h", "/mv/1"));
    EXPECT_FALSE(mv->Filter("h", "/x"));
}
