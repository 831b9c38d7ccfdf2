/*
 * Drives a CHttpSession and its response operator without a socket: request bytes are put in by
 * hand and the output is compared byte for byte. Requested feeds and parses one request, a Script
 * supplies the route's create step, and route() wraps that Script in a processor for Response().
 * Once create accepts, the test writes the body through the operator kept in the Script, while
 * Drain() or direct output calls play the sending side. The cases cover heads, chunk framing,
 * buffer room, refusal, broken connections, partial sends and body parts read from a file.
 */
#include "p2p/communicate/http/CHttpSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace communicate;
using namespace communicate::detail;

namespace {

// A server session that has received one request.
struct Requested {
    // The same length goes to AddReceiveContent and ParseBuffer, so the request must be complete
    // in one piece; a partial one fails the expectations here, before the test proper begins.
    explicit Requested(const std::string& request = "GET /mv/1 HTTP/1.1\r\nHost: h\r\n\r\n")
    {
        session.AddReceiveContent(request.data(), static_cast<int>(request.size()));
        THttpPackage package;
        EXPECT_TRUE(session.ParseBuffer(static_cast<int>(request.size()), package));
        EXPECT_TRUE(session.IsBeenRequested());
    }
    // Everything the session offers to send now; what waits in a file is taken as a socket
    // would take it, a piece at a time.
    std::string Drain()
    {
        // Each round asks for memory output first and goes back to the top after every file send,
        // because bytes written to memory can become due once the file part before them is out.
        std::string out;
        for (;;) {
            const char* data = nullptr;
            int length = 0;
            if (session.GetOutputBuffer(data, length)) {
                out.append(data, static_cast<size_t>(length));
                session.RemoveOutput(length);
                continue;
            }
            long sent = 0;
            // Acts as a socket's send: it returns how many bytes it took, at most 4000 a call. A
            // part of 30000 bytes therefore needs at least eight calls, and the session must
            // resume where the last one stopped.
            const auto send = [&](const char* piece, int count) {
                const int n = std::min(count, 4000);
                out.append(piece, static_cast<size_t>(n));
                return static_cast<long>(n);
            };
            // The check on sent is needed beside the return value: a file that ended early gives
            // true with sent at 0, and without the check this loop would never finish.
            if (!session.SendFileOutput(send, sent) || sent <= 0)
                return out;
        }
    }
    CHttpSession session;
};

// A route whose create runs a script on the operator and keeps it.
struct Script {
    std::function<bool(HttpResponseOperator*)> create;
    RefCounterDeleter<HttpResponseOperator> kept;
    // Counts calls of the processor's last callback, which reports that a response is over.
    int overs = 0;
};

// The context is the address of s, so the Script must outlive the processor and any session still
// answering through it; the tests declare it before both. The match callback can be null because
// the tests hand the processor straight to Response() and no route is looked up.
HttpResponseProcessor* route(Script& s)
{
    return new HttpResponseProcessor(
        &s, nullptr,
        [](void* c, int64_t, const std::string&, const std::string&, const HeaderList&, const unsigned char*, int,
           HttpResponseOperator* op) {
            auto* script = static_cast<Script*>(c);
            const bool ok = script->create(op);
            // A refused create leaves kept empty, so only scripts that returned true may be
            // written through afterwards.
            if (ok)
                script->kept.reset(op);
            return ok;
        },
        nullptr, [](void* c, int64_t) { ++static_cast<Script*>(c)->overs; });
}

} // namespace

TEST(ResponseWriterTest, NotFoundAndKeepAlive)
{
    Requested plain;
    ASSERT_TRUE(plain.session.Response(nullptr));
    EXPECT_EQ(plain.Drain(), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    EXPECT_TRUE(plain.session.CheckResponseComplete());
    EXPECT_TRUE(plain.session.IsSessionComplete());

    // Keep-alive has to be asked for: the request above, without a Connection line, ends its
    // session after the answer, while this one gets the line echoed and the session stays usable.
    Requested kept("GET / HTTP/1.1\r\nConnection: keep-alive\r\n\r\n");
    kept.session.Response(nullptr);
    EXPECT_EQ(kept.Drain(), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_TRUE(kept.session.CheckResponseComplete());
    EXPECT_TRUE(kept.session.CanKeepAlive());
}

TEST(ResponseWriterTest, HeadersStatusAndChunkedBody)
{
    Script s;
    s.create = [](HttpResponseOperator* op) {
        return op->Create(206, 1000, {{"Content-Type", "video/mp4"}, {"Content-Range", "bytes 0-999/5000"}});
    };
    Requested partial;
    RefCounterDeleter<HttpResponseProcessor> r(route(s));
    ASSERT_TRUE(partial.session.Response(r.get()));
    EXPECT_EQ(partial.Drain(),
              "HTTP/1.1 206 Partial Content\r\nContent-Length: 1000\r\nContent-Type: video/mp4\r\n"
              "Content-Range: bytes 0-999/5000\r\n\r\n");
    // All output has been drained, yet the response is not complete: 1000 body bytes were promised
    // and none written.
    EXPECT_FALSE(partial.session.CheckResponseComplete());

    Script chunked;
    // A length of -1 means the size is unknown, which selects chunked framing. Each write then
    // becomes one chunk, so "abc" goes out as "3\r\nabc\r\n", and the empty write further down
    // sends the closing "0\r\n\r\n".
    chunked.create = [](HttpResponseOperator* op) { return op->Create(200, -1, {}); };
    Requested c;
    RefCounterDeleter<HttpResponseProcessor> rc(route(chunked));
    ASSERT_TRUE(c.session.Response(rc.get()));
    chunked.kept->Write("abc", 3);
    EXPECT_EQ(c.Drain(), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n");
    EXPECT_FALSE(c.session.CheckResponseComplete());
    chunked.kept->Write(nullptr, 0);
    EXPECT_EQ(c.Drain(), "0\r\n\r\n");
    EXPECT_TRUE(c.session.CheckResponseComplete());
    EXPECT_FALSE(chunked.kept->Write("x", 1)); // the response is over
    EXPECT_EQ(chunked.kept->GetFreeBufferSize(), 0);
}

TEST(ResponseWriterTest, ReasonsRedirectsAndBufferRoom)
{
    struct Case {
        std::function<bool(HttpResponseOperator*)> create;
        std::string head;
    } cases[] = {
        {[](HttpResponseOperator* op) { return op->Create(416, 0, {}); }, "HTTP/1.1 416 \r\nContent-Length: 0\r\n\r\n"},
        {[](HttpResponseOperator* op) {
             // A "response-code" header is not sent as a header. Its value replaces the number in
             // the status line, while the reason still comes from the 200 passed to Create, hence
             // "500 OK".
             return op->Create(200, 0, {{"response-code", "500"}});
         },
         "HTTP/1.1 500 OK\r\nContent-Length: 0\r\n\r\n"},
        {[](HttpResponseOperator* op) { return op->CreateInRedirect("http://127.0.0.1:1/x"); },
         "HTTP/1.1 302 Redirect\r\nContent-Length: 0\r\nLocation: http://127.0.0.1:1/x\r\n\r\n"},
    };
    for (Case& c : cases) {
        Script s;
        s.create = c.create;
        Requested r;
        RefCounterDeleter<HttpResponseProcessor> p(route(s));
        ASSERT_TRUE(r.session.Response(p.get()));
        EXPECT_EQ(r.Drain(), c.head);
    }

    Script room;
    const int limit = CHttpSession::kResponseBufferLimit;
    // The promised length leaves space for both writes below, which together come to limit + 8928
    // bytes, so only the buffer limit is at play and not the end of the body.
    room.create = [&](HttpResponseOperator* op) { return op->Create(200, limit + 40000, {}); };
    Requested r;
    RefCounterDeleter<HttpResponseProcessor> p(route(room));
    ASSERT_TRUE(r.session.Response(p.get()));
    // Takes the head out first, so that the room measured below depends on body bytes alone.
    r.Drain();
    const std::string bytes(static_cast<size_t>(limit), 'b');
    room.kept->Write(bytes.data(), limit - 31072);
    EXPECT_EQ(room.kept->GetFreeBufferSize(), 31072);
    room.kept->Write(bytes.data(), 40000);
    // Write takes more than the room left instead of cutting it off: 31072 - 40000 = -8928. A
    // route that wants to respect the limit must ask for the room before it writes, and treat zero
    // or less as full.
    EXPECT_EQ(room.kept->GetFreeBufferSize(), -8928);
}

TEST(ResponseWriterTest, RefusedCreateAndBrokenConnection)
{
    Script refuse;
    refuse.create = [](HttpResponseOperator*) { return false; };
    Requested r;
    RefCounterDeleter<HttpResponseProcessor> p(route(refuse));
    EXPECT_FALSE(r.session.Response(p.get()));
    // After a refusal the request still stands and no output was produced, so the caller can still
    // decide how to answer it.
    EXPECT_TRUE(r.session.IsBeenRequested());
    EXPECT_EQ(r.Drain(), "");

    Script open;
    open.create = [](HttpResponseOperator* op) { return op->Create(200, 10, {}); };
    RefCounterDeleter<HttpResponseProcessor> q(route(open));
    {
        // The inner scope destroys the session while the Script keeps the operator. Two breaks and
        // the destruction together must report the end just once, and a later write must fail
        // rather than reach the dead session.
        Requested broken;
        ASSERT_TRUE(broken.session.Response(q.get()));
        broken.session.BreakResponse();
        broken.session.BreakResponse();
    }
    EXPECT_EQ(open.overs, 1);
    EXPECT_FALSE(open.kept->Write("x", 1)); // the session is gone
}

TEST(HttpSessionTest, OutOfTurnRequestIsInvalid)
{
    // The first request has been parsed but not answered, which makes the next one out of turn.
    // ParseBuffer still returns true for it; the refusal shows only in validPackage, so callers
    // have to check both.
    Requested r;
    const std::string next = "GET /mv/1 HTTP/1.1\r\nHost: h\r\n\r\n";
    r.session.AddReceiveContent(next.data(), static_cast<int>(next.size()));
    THttpPackage package;
    ASSERT_TRUE(r.session.ParseBuffer(static_cast<int>(next.size()), package));
    EXPECT_FALSE(package.validPackage);
}

// A socket that takes a few bytes at a time while the route keeps writing: the player still gets
// every byte once, in order.
TEST(ResponseWriterTest, PartialSendsInterleavedWithWritesKeepTheOrder)
{
    Script body;
    body.create = [](HttpResponseOperator* op) { return op->Create(200, 3000, {}); };
    Requested r;
    RefCounterDeleter<HttpResponseProcessor> p(route(body));
    ASSERT_TRUE(r.session.Response(p.get()));
    std::string expected, sent;
    // The letter sequence runs on across the three writes, so a piece lost, repeated or swapped
    // changes the text.
    int next = 0;
    for (int piece : {1000, 1500, 500}) {
        std::string bytes;
        for (int i = 0; i < piece; ++i)
            bytes += static_cast<char>('a' + (next++ % 26));
        expected += bytes;
        body.kept->Write(bytes.data(), piece);
        const char* data = nullptr;
        int length = 0;
        // Takes at most 307 bytes after each write, the first 7 ending inside the status line, so
        // unsent bytes pile up while new ones are added. The pointer is fetched again for each
        // step and not reused after RemoveOutput or a write.
        for (int step : {7, 300}) {
            ASSERT_TRUE(r.session.GetOutputBuffer(data, length));
            sent.append(data, static_cast<size_t>(std::min(step, length)));
            r.session.RemoveOutput(std::min(step, length));
        }
    }
    sent += r.Drain();
    const size_t body0 = sent.find("\r\n\r\n");
    ASSERT_NE(body0, std::string::npos);
    EXPECT_EQ(sent.substr(body0 + 4), expected);
}

// Body parts that are in a file go out after the bytes in memory and in the order written,
// whatever mix of file parts and memory the route writes, also once the route closed its file.
TEST(ResponseWriterTest, FileBodyPartsKeepTheWrittenOrder)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("file-body-" + std::to_string(getpid()))).string();
    // Byte i is 'a' + i * 7 % 26, giving a, h, o and so on. The pattern repeats every 26 bytes, so
    // a read from a wrong offset shows unless it is off by a multiple of 26.
    std::string content;
    // Larger than one read of the session, so a part is read and sent in several pieces.
    for (int i = 0; i < 600000; ++i)
        content += static_cast<char>('a' + i * 7 % 26);
    {
        const int out = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        ASSERT_EQ(write(out, content.data(), content.size()), long(content.size()));
        close(out);
    }
    struct Piece {
        int offset; // -1: the text, from memory
        int length;
        const char* text;
    };
    // Each fixed size is the sum of its pieces, for example 50 + 10 + 5 = 65 for the jumping
    // parts; otherwise the response would not count as complete at the end.
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        int size; // -1: chunked
    } cases[] = {
        {"one part", {{0, 30000, nullptr}}, 30000},
        {"a part of many reads", {{1, 599999, nullptr}}, 599999},
        {"continuing parts", {{0, 12000, nullptr}, {12000, 18000, nullptr}}, 30000},
        {"a part that jumps", {{100, 50, nullptr}, {0, 10, nullptr}, {10, 5, nullptr}}, 65},
        {"memory between parts", {{0, 10, nullptr}, {-1, 3, "XYZ"}, {10, 10, nullptr}}, 23},
        {"chunked", {{5, 4, nullptr}, {-1, 2, "ok"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        s.create = [&](HttpResponseOperator* op) { return op->Create(200, c.size, {}); };
        Requested r;
        RefCounterDeleter<HttpResponseProcessor> p(route(s));
        ASSERT_TRUE(r.session.Response(p.get()));
        // Removes the head now, so that the final Drain returns the body alone.
        const std::string head = r.Drain();
        std::string expected;
        const int file = open(path.c_str(), O_RDONLY);
        for (const Piece& piece : c.pieces) {
            const std::string bytes = piece.offset < 0
                ? std::string(piece.text, static_cast<size_t>(piece.length))
                : content.substr(static_cast<size_t>(piece.offset), static_cast<size_t>(piece.length));
            if (piece.offset < 0)
                ASSERT_TRUE(s.kept->Write(piece.text, piece.length));
            else
                ASSERT_TRUE(s.kept->WriteFile(file, piece.offset, piece.length));
            // File parts and memory get the same framing, one chunk per write with its length in
            // hex: the chunked case expects a chunk of 4, then "2\r\nok\r\n", then the closing
            // chunk.
            if (c.size < 0) {
                char size[16];
                std::snprintf(size, sizeof size, "%x\r\n", piece.length);
                expected += size + bytes + "\r\n";
            } else {
                expected += bytes;
            }
        }
        // Closed before any of the body is drained, so the session cannot depend on the route's
        // descriptor staying open.
        close(file);
        if (c.size < 0)
            s.kept->Write(nullptr, 0);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies on failure, up to
        // 600 kB each.
        EXPECT_TRUE(r.Drain() == expected + (c.size < 0 ? "0\r\n\r\n" : ""));
        EXPECT_TRUE(r.session.CheckResponseComplete());
    }

    // A file that ends before the promised bytes: what it has goes out, then the send is told
    // the file ended (it then ends the response) instead of being offered bytes that are not there.
    Script s;
    s.create = [&](HttpResponseOperator* op) { return op->Create(200, 20, {}); };
    Requested r;
    RefCounterDeleter<HttpResponseProcessor> p(route(s));
    ASSERT_TRUE(r.session.Response(p.get()));
    r.Drain();
    const int file = open(path.c_str(), O_RDONLY);
    // The file holds 600000 bytes, so only 10 of the 20 asked for exist from offset 599990.
    // WriteFile accepts the part all the same; the shortage comes to light when it is sent.
    ASSERT_TRUE(s.kept->WriteFile(file, 599990, 20));
    close(file);
    EXPECT_EQ(r.Drain(), content.substr(599990));
    // Starts at -1 so that the 0 expected below must have been set by the call.
    long sent = -1;
    EXPECT_TRUE(r.session.SendFileOutput([](const char*, int count) { return static_cast<long>(count); }, sent));
    EXPECT_EQ(sent, 0);
    // Only 10 of the 20 promised bytes went out, so the response must not pass for complete.
    EXPECT_FALSE(r.session.CheckResponseComplete());
    std::filesystem::remove(path);
}
