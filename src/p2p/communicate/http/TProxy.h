#pragma once

#include <string>

namespace communicate {

// The settings of an HTTP proxy: its host name or address, its port, and the user and password
// it asks for (no user: it is not asked to authorize).
struct TProxy {
    int type = 0; // not used
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

} // namespace communicate
