#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The song list answers the demo service can give in place of the songs of its lists, so that a
// probe can watch how the application meets a runaway one. Each is a whole answer, within the
// bytes a reply may carry:
// - "empty-N": N empty song objects (the probe's: 1,000,000, some 3 MB);
// - "names-N": N songs, the service's own in turn, all named by one text of 200,000 letters (the
//   probe's: 40, some 8 MB);
// and two that no reply bound lets through, as a hostile service would send them:
// - "gzip-N": an answer whose gzip stream inflates to N bytes, its songs' array padded with
//   blanks, some N / 1000 bytes on the wire (the probe's: 500,000,000, some 500 KB);
// - "drip-N": an answer of N bytes, the service's own songs over and over, sent in chunks of
//   kDripPieceBytes every kDripPieceMs, of no announced length (the probe's: 60,000,000, some ten
//   seconds).
// The tests build theirs the same way, at the sizes they need.
class ProbeLists {
public:
    static constexpr std::size_t kNameLength = 200000;
    static constexpr std::size_t kDripPieceBytes = 64 * 1024;
    static constexpr int kDripPieceMs = 10;

    // An answer as it goes on the wire.
    struct Answer {
        std::shared_ptr<const std::string> body;
        bool gzip = false;          // a gzip stream, said so in "Content-Encoding"
        std::size_t pieceBytes = 0; // sent in pieces of this many bytes, 0: at once
        int pieceMs = 0;            // the pause before each piece
    };

    // An answer whose "data" holds count empty objects.
    static std::string emptySongs(std::size_t count);
    // An answer of count songs whose hashes are taken from hashes in turn, each named by the same
    // text of nameLength letters.
    static std::string namedSongs(const std::vector<std::string>& hashes, std::size_t count, std::size_t nameLength);

    // The gzip stream of an answer that inflates to `inflated` bytes (at least the answer's frame).
    static std::string gzipPadded(std::size_t inflated);
    // An answer of about `bytes` bytes (at least one song): songs of the given hashes in turn.
    static std::string repeatedSongs(const std::vector<std::string>& hashes, std::size_t bytes);

    // The answer of a mode, as a body; nothing for "plain" (the service's own answer), a mode
    // that is more than a body, or an unknown mode.
    static std::optional<std::string> forMode(const std::string& mode, const std::vector<std::string>& hashes);
    // The answer of any mode as it goes on the wire; nothing for "plain" or an unknown mode.
    static std::optional<Answer> wireAnswer(const std::string& mode, const std::vector<std::string>& hashes);
    // Whether mode is one of the modes, "plain" or empty included.
    static bool isMode(const std::string& mode);
    // The modes, for the service's usage line.
    static const char* modeNames() { return "plain, empty-N, names-N, gzip-N, drip-N"; }
};
