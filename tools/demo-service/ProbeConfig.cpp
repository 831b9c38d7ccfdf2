#include "ProbeConfig.h"

namespace {

// The text of a grown entry: an address of about the length of the service's own.
const std::string kEntryText = "http://127.0.0.1/grown/" + std::string(24, 'x');

} // namespace

std::string ProbeConfig::grown(const std::string& document, std::size_t bytes)
{
    const std::size_t rootEnd = document.rfind("</");
    if (document.size() >= bytes || rootEnd == std::string::npos)
        return document;
    const std::size_t room = bytes - document.size();
    std::string entries;
    entries.reserve(room);
    for (std::size_t i = 0;; ++i) {
        const std::string name = "grown" + std::to_string(i);
        const std::string entry = "<" + name + ">" + kEntryText + "</" + name + ">\n";
        if (room - entries.size() < entry.size())
            break;
        entries += entry;
    }
    entries.append(room - entries.size(), ' '); // spaces between elements mean nothing to a reader
    return document.substr(0, rootEnd) + entries + document.substr(rootEnd);
}
