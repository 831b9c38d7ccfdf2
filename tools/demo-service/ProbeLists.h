#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The song list answers the demo service can give in place of the songs of its lists, so that a
// probe can watch how the application meets a runaway one. Each is a whole answer, within the
// bytes a reply may carry:
// - "empty-N": N empty song objects (the probe's: 1,000,000, some 3 MB);
// - "names-N": N songs, the service's own in turn, all named by one text of 200,000 letters (the
//   probe's: 40, some 8 MB).
// The tests build theirs the same way, at the sizes they need.
class ProbeLists {
public:
    static constexpr std::size_t kNameLength = 200000;

    // An answer whose "data" holds count empty objects.
    static std::string emptySongs(std::size_t count);
    // An answer of count songs whose hashes are taken from hashes in turn, each named by the same
    // text of nameLength letters.
    static std::string namedSongs(const std::vector<std::string>& hashes, std::size_t count, std::size_t nameLength);

    // The answer of a mode; nothing for "plain" (the service's own answer) or an unknown mode.
    static std::optional<std::string> forMode(const std::string& mode, const std::vector<std::string>& hashes);
    // Whether mode is one of the modes, "plain" or empty included.
    static bool isMode(const std::string& mode);
    // The modes, for the service's usage line.
    static const char* modeNames() { return "plain, empty-N, names-N"; }
};
