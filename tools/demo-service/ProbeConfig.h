#pragma once

#include <cstddef>
#include <string>

// The configuration document the demo service can serve in place of its own, so that a probe can
// watch how the application meets a runaway one: the same document grown to a given size by
// entries of about the size of its real ones (a key and an address), so that a reader pays for
// every byte as for real entries. The tests grow theirs the same way.
class ProbeConfig {
public:
    // document grown to exactly bytes bytes before its root's end tag; a document of that size
    // or larger is given back as it is.
    static std::string grown(const std::string& document, std::size_t bytes);
};
