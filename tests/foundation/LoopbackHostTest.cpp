#include "foundation/LoopbackHost.h"

#include <gtest/gtest.h>

// Only the server's own name and port pass: whatever a number reader would also take as the
// port ("08080", "+8080", "8080" and a NUL with more behind it) names another host to us.
TEST(LoopbackHost, OnlyTheServersOwnNameAndExactPortPass)
{
    using namespace Qt::StringLiterals;
    const struct {
        QByteArray host;
        int port;
        bool own;
    } cases[] = {
        {QByteArray(), 8080, true}, // no Host header (HTTP/1.0)
        {"127.0.0.1:8080", 8080, true},
        {"localhost:8080", 8080, true},
        {"LocalHost:8080", 8080, true},
        {"  127.0.0.1:8080 ", 8080, true}, // spaces around the value belong to the header line
        {"127.0.0.1", 80, true},
        {"localhost", 80, true},
        {"127.0.0.1:80", 80, true},
        {"127.0.0.1", 8080, false}, // no port: 80
        {"127.0.0.1:", 8080, false},
        {"127.0.0.1:8081", 8080, false},
        {"127.0.0.1:08080", 8080, false},
        {"127.0.0.1:008080", 8080, false},
        {"127.0.0.1:080", 80, false},
        {"127.0.0.1:+8080", 8080, false},
        {"127.0.0.1:-8080", 8080, false},
        {"127.0.0.1: 8080", 8080, false},
        {"127.0.0.1:8080 x", 8080, false},
        {"127.0.0.1:8080\0evil"_ba, 8080, false},
        {"127.0.0.1:8080\0"_ba, 8080, false},
        {"127.0.0.1:8080x", 8080, false},
        {"127.0.0.1:8080.0", 8080, false},
        {"127.0.0.1:0x1f90", 8080, false},
        {"127.0.0.1:74616", 8080, false}, // 8080 + 65536
        {"127.0.0.1\0:8080"_ba, 8080, false},
        {"rebound.example:8080", 8080, false},
        {"rebound.example", 80, false},
        {"127.0.0.2:8080", 8080, false},
        {"[::1]:8080", 8080, false},
        {"127.0.0.1.nip.io:8080", 8080, false},
        {"", 80, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoopbackHost::isOwn(c.host, c.port), c.own)
            << (c.host.isNull() ? "(none)" : c.host.toPercentEncoding().toStdString()) << " on port " << c.port;
}
