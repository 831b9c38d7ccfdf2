/*
 * Sends the same Range requests to the demo service and to a fake holding the same bytes, and
 * holds both to one table of expected answers. Each case has its size mark filled in, goes to each
 * server in turn, and is checked by status, Content-Range and, for a 206, the exact bytes.
 * Agreement between the two servers follows from both matching the table.
 */
#include "SharedDemoService.h"

#include "support/FakeService.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

struct RangeCase {
    const char* name;
    std::string range; // "<size>" stands for the file's size
    int status;
    long long first; // expected bytes [first, last] of the file; unused for 416
    long long last;
};

// With a size of 5000, "bytes=100-<size>" becomes "bytes=100-5000"; a text without the mark comes
// back unchanged.
std::string withSize(std::string text, size_t size)
{
    const std::string mark = "<size>";
    // Searching from the start each time still ends, because the digits put in cannot form a new
    // mark.
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), std::to_string(size));
    return text;
}

// The demo service's song files and the tests' fake serving the same bytes answer every range
// alike, and within the file.
TEST(SongRanges, DemoServiceAndFakeAnswerRangesWithinTheFile)
{
    const DemoCatalogue& catalogue = sharedDemoService().catalogue();
    ASSERT_FALSE(catalogue.songs().empty());
    const DemoSong& song = catalogue.songs().front();
    const std::string& file = *song.file->bytes();
    const long long size = static_cast<long long>(file.size());
    // Keeps offset 100 and the last 50 bytes inside the file, so that size - 50 is not negative.
    ASSERT_GT(size, 200);

    FakeService fake;
    fake.serveFile(QStringLiteral("/song.mp3"), QByteArray::fromStdString(file), "audio/mpeg");
    const std::string demoPath = catalogue.songFileUrl(song).substr(catalogue.baseUrl().size());

    // The last byte is at size - 1: an end at the size is cut back to it (206), while a start at
    // the size has no byte to give (416). The cases with 99999999 need a file shorter than that.
    const RangeCase cases[] = {
        {"end is the size", "bytes=100-<size>", 206, 100, size - 1},
        {"end far past", "bytes=100-99999999", 206, 100, size - 1},
        {"open end", "bytes=100-", 206, 100, size - 1},
        {"starts at the size", "bytes=<size>-<size>", 416, 0, 0},
        {"suffix", "bytes=-50", 206, size - 50, size - 1},
        {"suffix longer than the file", "bytes=-99999999", 206, 0, size - 1},
        {"inside", "bytes=10-19", 206, 10, 19},
        {"starts past the end", "bytes=99999999-", 416, 0, 0},
    };
    for (const RangeCase& c : cases) {
        for (const auto& [server, path] : {std::pair{"demo", demoPath}, std::pair{"fake", std::string("/song.mp3")}}) {
            SCOPED_TRACE(std::string(c.name) + " from " + server);
            const std::string range = withSize(c.range, file.size());
            // The server name is a plain char pointer; making one side a std::string compares the
            // text and not the addresses.
            httplib::Client client(server == std::string("demo") ? catalogue.baseUrl() : fake.baseUrl().toStdString());
            const auto res = client.Get(path, {{"Range", range}});
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
            if (c.status == 416) {
                // With no range to name, the header carries a star and the size alone; the body is
                // not compared.
                EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + std::to_string(size));
                continue;
            }
            // Both ends are inclusive, hence the + 1: bytes 10-19 are substr(10, 10).
            EXPECT_EQ(res->body, file.substr(size_t(c.first), size_t(c.last - c.first + 1)));
            EXPECT_EQ(res->get_header_value("Content-Range"),
                      "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" + std::to_string(size));
        }
    }
}

} // namespace
