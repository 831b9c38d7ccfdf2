/*
 * Holds the text helpers shared by the HTTP code: a line scanner, a trimmer, two header-line
 * parsers and a date formatter. ParseLowHeaderMap builds on ParseHeaderMap, which cleans each
 * value with TrimString. The functions keep no state between calls, and the tables are constant.
 */
#include "p2p/communicate/http/HttpDefs.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"

#include <cstring>
#include <ctime>

namespace communicate::detail {

const char CR_LF[] = "\r\n";
// Indexed by KHttpProtocolVersion; the empty last entry belongs to HPV_OTHER.
const char* const ProtocolVersionString[3] = {"HTTP/1.0", "HTTP/1.1", ""};

namespace {
const char* const WEEK_DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

bool ReadLine(const char* data, int length, int& contentSize, int& lineSize)
{
    // A "\r" as the last byte is not yet a line end, since its "\n" may still arrive.
    for (int i = 0; i + 1 < length; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n') {
            contentSize = i;
            lineSize = i + 2;
            return true;
        }
    }
    contentSize = lineSize = length;
    return false;
}

std::string TrimString(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::map<std::string, std::string> ParseHeaderMap(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> map;
    for (const std::string& line : lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Only the first colon splits, so "Host: a:80" gives "a:80". A name repeated in the same
        // spelling keeps its last value.
        map[line.substr(0, colon)] = TrimString(line.substr(colon + 1));
    }
    return map;
}

std::map<std::string, std::string> ParseLowHeaderMap(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> low;
    // The source map is in byte order, so of "Host" and "host" the lower-case spelling comes last
    // and wins, whatever the order of the lines.
    for (const auto& [name, value] : ParseHeaderMap(lines))
        low[common::ToLower(name)] = value;
    return low;
}

std::string DateTimeGMTToHttpStr(int64_t time)
{
    const time_t seconds = static_cast<time_t>(time / common::TimeSpanPerSecond());
    tm t{};
    if (!gmtime_r(&seconds, &t))
        return std::string();
    return common::Format("%s, %02d %s %04d %02d:%02d:%02d %s", WEEK_DAYS[t.tm_wday], t.tm_mday, MONTH_NAMES[t.tm_mon],
                          t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, "GMT");
}

} // namespace communicate::detail
