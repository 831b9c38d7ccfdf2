#pragma once

#include "support/ChildTestRun.h"
#include "support/OwnMountNamespace.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

// A test whose names are asked of a name server that never answers runs in a child inside user,
// mount and network namespaces of its own: there it listens on the name server's port and mounts
// its own resolver file over the system's, and nothing leaves the machine.
namespace silentNames {

// Runs the test named "Suite.Name" in such a child; skipped where the machine makes no such
// namespaces. The caller returns after it when ownMountNamespace::inside() is false.
inline void rerun(const char* testName)
{
    const QStringList unshare{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                              QStringLiteral("--net"), QStringLiteral("--")};
    ownMountNamespace::Run run = ownMountNamespace::runInChild("unshare", unshare + QStringList{QStringLiteral("true")}, 10000);
    if (!run.passed) {
        [&run] { GTEST_SKIP() << "this machine makes no user and network namespaces: " << run.output; }();
        return;
    }
    leaveTheShardToThisProcess();
    run = ownMountNamespace::runInChild(
        "unshare",
        unshare
            + QStringList{QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=") + QString::fromLatin1(testName)},
        120000);
    EXPECT_TRUE(run.passed && run.output.find("[  PASSED  ] 1 test") != std::string::npos) << run.output;
}

} // namespace silentNames

// The loopback interface of the test's own network namespace is up before the fixture's service
// listens on it (a new namespace starts with it down).
struct LoopbackUp {
    LoopbackUp()
    {
        if (!ownMountNamespace::inside())
            return;
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request = {};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &request) != 0)
            ADD_FAILURE() << "cannot read the loopback's flags: " << std::strerror(errno);
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            ADD_FAILURE() << "cannot bring the loopback up: " << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
    }
};

// A name server that reads every question and never answers, as on a network whose name server
// is gone; the system's resolver of this process asks it (its file is mounted over the system's).
class SilentNameServer {
public:
    explicit SilentNameServer(const QString& folder)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "cannot listen on the name server's port: " << std::strerror(errno);
            return;
        }
        // The resolver would wait 20 s for an answer: long past the checks below.
        const QString conf = folder + QStringLiteral("/resolv.conf");
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly) || file.write("nameserver 127.0.0.1\noptions timeout:20 attempts:1\n") <= 0)
            ADD_FAILURE() << "cannot write " << conf.toStdString();
        file.close();
        if (::mount(QFile::encodeName(conf).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            ADD_FAILURE() << "cannot mount the resolver's file: " << std::strerror(errno);
    }
    ~SilentNameServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Waits for the next question and drops it; given a label (one part of a name, as "late" of
    // late.example.test), for the next question for a name that has it, dropping those before:
    // a look-up asks for both kinds of address, so the second question of an earlier look-up may
    // still wait here when a later one begins.
    bool questionCame(const std::string& label = {}, int waitMs = 5000)
    {
        // A name is sent as its labels, each after its length.
        const std::string asSent = label.empty() ? std::string() : char(label.size()) + label;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd wait = {m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) != 1)
                return false;
            char question[512];
            const ssize_t got = ::recv(m_fd, question, sizeof question, 0);
            if (got <= 0)
                return false;
            if (std::string_view(question, size_t(got)).find(asSent) != std::string_view::npos)
                return true;
        }
    }

private:
    int m_fd = -1;
};

