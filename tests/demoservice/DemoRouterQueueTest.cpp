#include "DemoRouter.h"
#include "ServicePort.h"
#include "support/FreePorts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Opens count connections to the loopback port at once and says how many the kernel completed
// within two seconds. One it drops from a full queue would only be tried again after a second,
// and dropped again while no one accepts.
int connectionsTaken(int port, int count)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    std::vector<pollfd> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        fds.push_back({fd, POLLOUT, 0});
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int taken = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        poll(fds.data(), fds.size(), 50);
        taken = 0;
        for (const pollfd& p : fds) {
            int error = 0;
            socklen_t len = sizeof error;
            getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len);
            taken += (p.revents & POLLOUT) && error == 0 ? 1 : 0;
        }
        if (taken == count)
            break;
    }
    for (const pollfd& p : fds)
        close(p.fd);
    return taken;
}

// Whether a connection to the loopback port is accepted (not refused).
bool accepts(int port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    close(fd);
    return connected;
}

} // namespace

// The demo service binds its port before it makes its catalogue, so that the application started
// beside it connects at once; the application's first burst of requests waits in the port's
// queue until the service runs.
TEST(DemoRouterQueue, ABoundPortHoldsAStartsBurstOfConnectionsUntilTheServiceRuns)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a port named" : "a free port picked");
        DemoRouter router;
        const int port = router.bind(named ? freeTcpPort() : 0);
        ASSERT_GT(port, 0);
        EXPECT_EQ(connectionsTaken(port, 32), 32);
        router.start(); // ends with the router, closing the port
    }
}

// The service's front binds the port before it loads the routes (and the HTTP library), which
// then serve on its listening socket: what came meanwhile waits in the queue and is answered once
// they run.
TEST(DemoRouterQueue, APortBoundBeforeTheRoutesLoadIsServedByThem)
{
    int listening = -1;
    const int port = listenOnServicePort(0, listening);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto early = std::async(std::launch::async, [&client] { return client.Get("/early"); });
    EXPECT_EQ(connectionsTaken(port, 32), 32);
    {
        DemoRouter router(listening);
        router.handle("/early", "", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("served", "text/plain");
        });
        router.start();
        const httplib::Result answer = early.get();
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "served");
    }
    EXPECT_FALSE(accepts(port)) << "the router closes the socket it was handed";
}

// A stop that comes (a signal) while the service still makes its catalogue, bound but not yet
// serving, ends it as soon as it would serve.
TEST(DemoRouterQueue, AStopBeforeTheServiceServesEndsItsRun)
{
    DemoRouter router;
    ASSERT_GT(router.bind(0), 0);
    router.stop();
    auto run = std::async(std::launch::async, [&router] { return router.run(); });
    const bool ended = run.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended)
        router.stop(); // serving now: this one ends it
    EXPECT_TRUE(ended);
}

// A port named for the service is its alone: a second service asking for it is refused rather
// than handed half the first one's connections.
TEST(DemoRouterQueue, APortNamedIsNotSharedWithAnotherService)
{
    int first = -1;
    const int port = listenOnServicePort(freeTcpPort(), first);
    ASSERT_GT(port, 0);
    int second = -1;
    EXPECT_EQ(listenOnServicePort(port, second), -1);
    EXPECT_EQ(second, -1);
    close(first);
    if (second >= 0)
        close(second);
}
