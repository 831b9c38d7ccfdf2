#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

// A file's bytes, loaded the first time they are asked for, from any thread; later asks get the
// same bytes. The service's start loads none of its song and video files: reading them took most
// of the page faults of a start, beside the application starting with it.
class LazyFile {
public:
    // Gives the bytes, or an empty text when it cannot (the next ask tries again).
    using Load = std::function<std::string()>;

    explicit LazyFile(Load load);
    // Bytes already at hand.
    static std::shared_ptr<const LazyFile> held(std::string bytes);

    // The bytes; null when the load gave none. An ask made while another loads waits for its
    // bytes.
    std::shared_ptr<const std::string> bytes() const;

private:
    Load m_load;
    mutable std::mutex m_lock;
    mutable std::shared_ptr<const std::string> m_bytes;
};
