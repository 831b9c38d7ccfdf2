#pragma once

#include <memory>
#include <optional>
#include <string>

// The answers the demo service can give in place of every picture, so that a probe can watch
// how the application meets a misbehaving service:
// - "oversized": a PNG of about 100 KB whose pixels are 5600 × 5600 (125 MB once decoded);
// - "deep": a PNG of about 150 KB whose pixels are 4096 × 4096 at 16 bits for each of four
//   channels (128 MiB once decoded), within the pixel count a picture may have;
// - "long": a PNG followed by zeros up to 100 MB;
// - "html": a small HTML error page, the probes' anchor.
class ProbePictures {
public:
    struct Answer {
        std::shared_ptr<const std::string> body;
        std::string contentType;
    };

    // The answer of a mode; nothing for an unknown one.
    static std::optional<Answer> forMode(const std::string& mode);
};
