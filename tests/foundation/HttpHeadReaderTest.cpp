/*
 * Checks the parsing of an HTTP response head by tables of texts and expected results: one line at
 * a time into a status, a field or neither, then the values of range and length fields. The calls
 * share no state, so a row can be added or moved freely.
 */
#include "foundation/HttpHeadReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The length takes in the line ending but not the closing NUL, so a case text can't hold a NUL of
// its own.
HttpHeadReader::Line lineOf(const char* text) { return HttpHeadReader::readLine(text, std::strlen(text)); }

} // namespace

TEST(HttpHeadReader, LinesAreStatusLinesFieldsOrNeither)
{
    using Line = HttpHeadReader::Line;
    struct Case {
        const char* text;
        Line::Kind kind;
        int status;
        const char* name;
        const char* value;
    };
    // A status line without a code keeps status 0. A field splits at its first colon and both
    // sides are trimmed, so the value "a: b" keeps its own colon.
    const Case cases[] = {
        {"HTTP/1.1 206 Partial Content\r\n", Line::Status, 206, "", ""},
        {"HTTP/2 302\r\n", Line::Status, 302, "", ""},
        {"HTTP/1.1\r\n", Line::Status, 0, "", ""},
        {"Content-Range: bytes 0-9/10\r\n", Line::Field, 0, "Content-Range", "bytes 0-9/10"},
        {"  X-Odd  :  a: b  \r\n", Line::Field, 0, "X-Odd", "a: b"},
        {"Empty:\r\n", Line::Field, 0, "Empty", ""},
        {": no name\r\n", Line::Other, 0, "", ""},
        {"\r\n", Line::Other, 0, "", ""},
    };
    for (const Case& c : cases) {
        const Line line = lineOf(c.text);
        EXPECT_EQ(line.kind, c.kind) << c.text;
        EXPECT_EQ(line.status, c.status) << c.text;
        EXPECT_EQ(line.name, QByteArray(c.name)) << c.text;
        EXPECT_EQ(line.value, QByteArray(c.value)) << c.text;
    }
}

// A count is digits alone: a sign, a fraction or a number past 64 bits is no count (-1), so a
// server's "-5" never becomes a length.
TEST(HttpHeadReader, RangesAndLengthsAreReadOnlyFromTheirDigits)
{
    struct Range {
        const char* value;
        qint64 first;
        qint64 total;
    };
    // Start and total are read apart: "bytes -5-9/10" loses its start (-1) but keeps the total 10,
    // while a unit other than bytes loses both.
    const Range ranges[] = {
        {"bytes 100-199/5242880", 100, 5242880}, {" bytes 0-0/1 ", 0, 1},    {"bytes */4096", -1, 4096},
        {"bytes 5-9/*", 5, -1},                  {"bytes 100-199", 100, -1}, {"bytes -5-9/10", -1, 10},
        {"items 0-9/10", -1, -1},                {"bytes 1x-9/10", -1, 10},  {"", -1, -1},
    };
    for (const Range& r : ranges) {
        const HttpHeadReader::ContentRange range = HttpHeadReader::readContentRange(r.value);
        EXPECT_EQ(range.first, r.first) << r.value;
        EXPECT_EQ(range.total, r.total) << r.value;
    }
    const std::pair<const char*, qint64> lengths[] = {
        {"5242880", 5242880}, {" 0 ", 0},     {"-5", -1}, {"+5", -1}, {"1.5", -1},
        {"", -1},             {"12abc", -1}, {"99999999999999999999", -1}, {"8589934592", 8589934592LL},
    };
    for (const auto& [value, length] : lengths)
        EXPECT_EQ(HttpHeadReader::readContentLength(value), length) << value;
}
