#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace communicate::detail {

enum KHttpVerb { HV_NULL = 0, HV_GET = 1, HV_POST = 2, HV_RESPONSE = 3, HV_CONNECT = 4 };
enum KHttpProtocolVersion { HPV_1_0 = 0, HPV_1_1 = 1, HPV_OTHER = 2 };
enum KHttpConnection { HC_CLOSE = 0, HC_KEEP_ALIVE = 1, HC_PERSISTENT = 2 };

extern const char CR_LF[];
extern const char* const ProtocolVersionString[3];

// A header is refused once it grows past this many bytes without its blank line.
constexpr int kMaxHeaderSize = 64 * 1024;

// Finds "\r\n": content size is the offset of "\r", line size adds 2. Without it both are length.
bool ReadLine(const char* data, int length, int& contentSize, int& lineSize);
std::map<std::string, std::string> ParseHeaderMap(const std::vector<std::string>& lines);
std::map<std::string, std::string> ParseLowHeaderMap(const std::vector<std::string>& lines);
std::string TrimString(const std::string& text);
// The RFC 1123 date of a time in 100-ns units since 1970.
std::string DateTimeGMTToHttpStr(int64_t time);

} // namespace communicate::detail
