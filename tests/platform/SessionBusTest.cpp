#include "support/SessionBus.h"
#include "support/ProcessEvents.h"
#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Gone, or a zombie that nobody reaps any more.
bool ended(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

// Run only by the test below, in a process of its own: starts a bus, tells its daemon's id and
// is killed.
TEST(SessionBus, DISABLED_StartsAndIsKilled)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok());
    // The daemon is up and serving, as while a test runs.
    ASSERT_TRUE(bus.connect(QStringLiteral("probe")).isConnected());
    std::printf("daemon %lld\n", bus.daemonPid());
    std::fflush(stdout);
    ::raise(SIGKILL);
}

TEST(SessionBus, EndsWithATestProcessThatIsKilled)
{
    // Its output goes to files, so that no closed pipe ends the daemon by chance.
    QTemporaryDir dir;
    leaveTheShardToThisProcess();
    QProcess test;
    test.setStandardOutputFile(dir.filePath("out"));
    test.setStandardErrorFile(dir.filePath("err"));
    test.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests", "--gtest_filter=SessionBus.DISABLED_StartsAndIsKilled"});
    ASSERT_TRUE(test.waitForFinished(10000));
    EXPECT_EQ(test.exitStatus(), QProcess::CrashExit);
    QFile file(dir.filePath("out"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray out = file.readAll();
    const qsizetype at = out.indexOf("daemon ");
    ASSERT_GE(at, 0) << out.toStdString();
    const qint64 daemon = out.mid(at + 7).split('\n').first().toLongLong();
    ASSERT_GT(daemon, 0);
    const bool gone = processEventsUntil([daemon] { return ended(daemon); });
    EXPECT_TRUE(gone) << "dbus-daemon " << daemon << " runs on";
    if (!gone)
        ::kill(pid_t(daemon), SIGTERM);
}
