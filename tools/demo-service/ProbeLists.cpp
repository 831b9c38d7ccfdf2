#include "ProbeLists.h"

namespace {

// The count after prefix in mode ("empty-1000"), or nothing when mode is no such text.
std::optional<std::size_t> countAfter(const std::string& mode, const std::string& prefix)
{
    if (mode.rfind(prefix, 0) != 0 || mode.size() == prefix.size() || mode.size() > prefix.size() + 9)
        return std::nullopt;
    const std::string digits = mode.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoul(digits);
}

std::string answerWith(const std::string& data, std::size_t count)
{
    return "{\"status\":1,\"error\":\"\",\"recordcount\":" + std::to_string(count) + ",\"data\":[" + data + "]}";
}

} // namespace

std::string ProbeLists::emptySongs(std::size_t count)
{
    std::string data;
    data.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i)
        data += i == 0 ? "{}" : ",{}";
    return answerWith(data, count);
}

std::string ProbeLists::namedSongs(const std::vector<std::string>& hashes, std::size_t count, std::size_t nameLength)
{
    const std::string name(nameLength, 'x');
    std::string data;
    data.reserve(count * (nameLength + 128));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string hash = hashes.empty() ? std::string() : hashes[i % hashes.size()];
        data += (i == 0 ? "" : ",");
        data += "{\"filename\":\"" + name + "\",\"hash\":\"" + hash
            + "\",\"size\":0,\"bitrate\":128,\"extname\":\"mp3\",\"timelength\":30,\"owner\":1,\"feetype\":0}";
    }
    return answerWith(data, count);
}

std::optional<std::string> ProbeLists::forMode(const std::string& mode, const std::vector<std::string>& hashes)
{
    if (const auto count = countAfter(mode, "empty-"))
        return emptySongs(*count);
    if (const auto count = countAfter(mode, "names-"))
        return namedSongs(hashes, *count, kNameLength);
    return std::nullopt;
}

bool ProbeLists::isMode(const std::string& mode)
{
    return mode.empty() || mode == "plain" || countAfter(mode, "empty-") || countAfter(mode, "names-");
}
