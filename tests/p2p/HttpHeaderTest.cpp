/*
 * Checks the header code without a network: bytes go into a buffer and the parser's fields are
 * compared, or header objects are filled and the text they build is compared byte for byte. The
 * parser is used step by step, as a connection would: more bytes are added to the same buffer and
 * it is asked again, until it reports a complete or an unusable header. The last test covers the
 * buffer itself, on which both directions rely.
 */
#include "p2p/communicate/http/CHttpBuffer.h"
#include "p2p/communicate/http/THeaderParser.h"
#include "p2p/communicate/http/TRequestHeader.h"
#include "p2p/communicate/http/TResponseHeader.h"

#include <gtest/gtest.h>

using namespace communicate::detail;

namespace {
// Keeps a parser with its buffer, since the parser looks at the same growing buffer on each call.
// Feed returns 1 while more bytes are needed, 0 for a complete header and -1 for an unusable one.
struct Parsed {
    THeaderParser parser;
    CHttpBuffer buffer;
    int Feed(const std::string& bytes)
    {
        buffer.Add(bytes.data(), bytes.size());
        return parser.ResolveHeader(buffer);
    }
};
std::string text(const CHttpBuffer& b) { return std::string(b.GetBuffer(), b.GetLength()); }
} // namespace

TEST(HeaderParserTest, RequestHeaderArrivingInPieces)
{
    Parsed p;
    // The piece ends inside the name "Host", so the half line must wait in the buffer for its
    // rest.
    EXPECT_EQ(p.Feed("GET /x HTTP/1.1\r\nHo"), 1);
    EXPECT_EQ(p.Feed("st: h\r\n"), 1);
    EXPECT_EQ(p.Feed("\r\nBODY"), 0);
    EXPECT_EQ(p.parser.httpVerb, HV_GET);
    EXPECT_EQ(p.parser.url, "/x");
    EXPECT_EQ(p.parser.host, "h");
    // 17 bytes of request line, 9 of the Host line and 2 of the blank line make 28; "BODY" is not
    // counted. The package has the same size because no content length was given.
    EXPECT_EQ(p.parser.headerSize, 28);
    EXPECT_EQ(p.parser.packageSize, 28);
    EXPECT_EQ(p.parser.contentLength, 0);
    EXPECT_EQ(p.Feed("more"), 0); // complete until cleared
}

TEST(HeaderParserTest, FieldsOfRequestsAndResponses)
{
    Parsed post;
    // Field names match in any case, and the blanks and the tab around the value are dropped.
    ASSERT_EQ(post.Feed("POST /p HTTP/1.0\r\ncontent-LENGTH: \t 12 \r\nConnection: Upgrade\r\n\r\n"), 0);
    EXPECT_EQ(post.parser.httpVerb, HV_POST);
    EXPECT_EQ(post.parser.version, HPV_1_0);
    EXPECT_EQ(post.parser.contentLength, 12);
    EXPECT_EQ(post.parser.packageSize, post.parser.headerSize + 12);
    // A Connection value other than keep-alive, here "Upgrade", counts as close.
    EXPECT_EQ(post.parser.connection, HC_CLOSE);

    Parsed resp;
    ASSERT_EQ(resp.Feed("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-99/5000\r\n"
                        "Transfer-Encoding: chunked\r\nConnection: KEEP-ALIVE\r\nLocation: /l\r\n\r\n"),
              0);
    EXPECT_EQ(resp.parser.httpVerb, HV_RESPONSE);
    EXPECT_EQ(resp.parser.responseCode, 206);
    EXPECT_EQ(resp.parser.responseText, "Partial Content");
    // The total is the number after the slash, not the length of the range.
    EXPECT_EQ(resp.parser.rangeTotal, 5000);
    EXPECT_TRUE(resp.parser.chunked);
    // -1 stands for a size that is not known, as opposed to a length of 0.
    EXPECT_EQ(resp.parser.contentLength, -1);
    EXPECT_EQ(resp.parser.connection, HC_KEEP_ALIVE);
    EXPECT_EQ(resp.parser.location, "/l");

    Parsed other;
    ASSERT_EQ(other.Feed("HTTP/2.0 200 OK\r\nContent-Length : 5\r\nContent-Length: -3\r\n\r\n"), 0);
    EXPECT_EQ(other.parser.version, HPV_OTHER);
    EXPECT_EQ(other.parser.contentLength, -1); // a blank before the colon is another name; -3 is no size

    Parsed empty;
    EXPECT_EQ(empty.Feed("\r\n"), 0);
    EXPECT_EQ(empty.parser.httpVerb, HV_NULL);
}

TEST(HeaderParserTest, UnusableFirstLinesAndOversizedHeaders)
{
    // The verb left behind shows how far the parser got: the first three lines fail only after it
    // was recognised, the last two before.
    struct Case {
        const char* line;
        KHttpVerb verbAfter;
    } cases[] = {{"HTTP/1.1 200\r\n", HV_RESPONSE},
                 {"HTTP/1.1 abc OK\r\n", HV_RESPONSE},
                 {"GET /nospace\r\n", HV_GET},
                 {"PUT / HTTP/1.1\r\n", HV_NULL},
                 {"GE\r\n", HV_NULL}};
    for (const Case& c : cases) {
        Parsed p;
        EXPECT_EQ(p.Feed(c.line), -1) << c.line;
        EXPECT_EQ(p.parser.httpVerb, c.verbAfter) << c.line;
    }
    Parsed huge;
    EXPECT_EQ(huge.Feed("GET / HTTP/1.1\r\n"), 1);
    // A line has 2005 bytes, so 40 of them after the 16-byte first line come to 80216 at most; the
    // parser must give up before they run out.
    std::string line = "X: " + std::string(2000, 'a') + "\r\n";
    int result = 1;
    for (int i = 0; i < 40 && result == 1; ++i)
        result = huge.Feed(line);
    EXPECT_EQ(result, -1);
    Parsed endless;
    // There is no line end at all here: the size limit holds for an unfinished first line too.
    EXPECT_EQ(endless.Feed(std::string(kMaxHeaderSize + 1, 'a')), -1);
}

TEST(HeaderComposerTest, RequestLinesInOrder)
{
    TRequestHeader r;
    r.url = "/a?b=1";
    r.connection = "close";
    r.host = "h:80";
    // "abc" is no number, so no Content-Length line appears. "USER-agent" is recognised in any
    // case and written in its usual spelling, while Range is carried on as an extra line at the
    // end.
    r.ApplyExtraHeaders({{"Range", "bytes=0-"}, {"Content-Length", "abc"}, {"USER-agent", "ua"}});
    CHttpBuffer b;
    ASSERT_TRUE(r.BuildHeaders(b));
    EXPECT_EQ(text(b),
              "GET /a?b=1 HTTP/1.1\r\nConnection: close\r\nHost: h:80\r\nUser-Agent: ua\r\nRange: bytes=0-\r\n\r\n");

    // Fields left unset produce no line at all.
    TRequestHeader bare;
    bare.httpVerb = HV_POST;
    bare.url = "/";
    CHttpBuffer b2;
    bare.BuildHeaders(b2);
    EXPECT_EQ(text(b2), "POST / HTTP/1.1\r\n\r\n");
}

TEST(HeaderComposerTest, ResponseStatusAndHeaderLines)
{
    TResponseHeader h;
    h.responseCode = 206;
    h.responseText = "Partial Content";
    h.contentLength = 1000;
    // "response-code" is not sent as a header: it replaces the status, giving 500, while the text
    // set before stays.
    h.ApplyExtraHeaders({{"Content-Type", "application/octet-stream"}, {"response-code", "500"}});
    CHttpBuffer b;
    ASSERT_TRUE(h.BuildHeaders(&b));
    EXPECT_EQ(text(b),
              "HTTP/1.1 500 Partial Content\r\nContent-Length: 1000\r\n"
              "Content-Type: application/octet-stream\r\n\r\n");
    EXPECT_FALSE(h.BuildHeaders(nullptr));

    TResponseHeader dated;
    dated.responseCode = 416;
    dated.ApplyExtraHeaders({{"Expires", "0"}});
    // Set after the extra headers, so the line shows the date made from this value instead of "0".
    dated.expires = 1; // one tick after the epoch
    CHttpBuffer d;
    dated.BuildHeaders(&d);
    EXPECT_EQ(text(d), "HTTP/1.1 416 \r\nExpires: Thu, 01 Jan 1970 00:00:00 GMT\r\n\r\n");
}

TEST(HttpBufferTest, GrowsInKilobyteStepsAndRemoves)
{
    CHttpBuffer one;
    one.Add("a", 1);
    // One byte gets a buffer of exactly one; from two on the size is rounded up to whole
    // kilobytes, so 1025 gives 2048.
    EXPECT_EQ(one.GetCapacity(), 1u);
    CHttpBuffer two;
    two.Add("ab", 2);
    EXPECT_EQ(two.GetCapacity(), 1024u);
    CHttpBuffer big;
    const std::string bytes(1025, 'z');
    big.Add(bytes.data(), bytes.size());
    EXPECT_EQ(big.GetCapacity(), 2048u);
    // The first argument is the count: 1025 - 1000 leaves 25, and the inserted "<" makes 26.
    big.Remove(1000, 20);
    big.Insert(0, "<", 1);
    EXPECT_EQ(big.GetLength(), 26u);
    EXPECT_EQ(big.GetBuffer()[0], '<');
    big.Clear();
    EXPECT_STREQ(big.GetBuffer(), "");
}
