#include "ByteRangeAnswer.h"

#include <httplib.h>

#include <string>

bool ByteRangeAnswer::fit(const httplib::Request& req, httplib::Response& res, std::size_t size)
{
    // Handlers see the request read-only, but the server cuts the answer by these very ranges.
    auto& ranges = const_cast<httplib::Request&>(req).ranges;
    if (ranges.empty())
        return true;
    const auto length = static_cast<ssize_t>(size);
    httplib::Ranges fitted;
    for (auto [first, last] : ranges) {
        if (first < 0) { // "-n": the last n bytes
            first = last < 0 ? 0 : std::max<ssize_t>(0, length - last);
            last = length - 1;
        }
        if (last < 0 || last >= length)
            last = length - 1;
        if (first < length && first <= last)
            fitted.emplace_back(first, last);
    }
    ranges = std::move(fitted);
    if (!ranges.empty())
        return true;
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    return false;
}
