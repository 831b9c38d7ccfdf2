#pragma once

#include <memory>
#include <optional>
#include <string>

// The answers the demo service can give in place of every picture, so that a probe can watch
// how the application meets a misbehaving service:
// - "oversized": a PNG of about 100 KB whose pixels are 5600 × 5600 (125 MB once decoded);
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
