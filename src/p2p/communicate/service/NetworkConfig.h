#pragma once

#include <cstdint>
#include <string>

namespace communicate {

// The configuration of the network service. The user id and the first ports are settings of the
// core; the defaults are the values the peers expect.
struct NetworkConfig {
    int port = 0; // the UDP port to try first; 0 means 7000
    std::string configDir;
    std::string serverList;
    int32_t userId = 1068;
    int httpPort = 7800;
    // A connection to the local server that has not sent a whole request head this long after it
    // was opened, or after its last answer, is closed.
    int requestHeadTimeoutMs = 30000;
};

} // namespace communicate
