#pragma once

#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mount.h>

// A test that mounts a file system (a read-only one, say) may do so as root, and any user may in
// a user and mount namespace of its own, where he is root of his own mounts: such a test, when
// this process may not mount, runs itself again in a child inside such namespaces (util-linux's
// unshare), and the child's mounts are gone with it.
namespace ownMountNamespace {

constexpr const char* kInsideVariable = "MUBIX_TEST_OWN_MOUNT_NAMESPACE";

// Whether this process is such a child: there a mount that fails is the test's failure.
inline bool inside() { return std::getenv(kInsideVariable) != nullptr; }

struct Run {
    bool started = false; // false when no user namespace could be made for this process (output says why)
    bool passed = false;  // the test ran in the child and passed
    std::string output;
};

inline Run runInChild(const char* program, const QStringList& arguments, int waitMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QString::fromLatin1(program), arguments);
    if (!child.waitForFinished(waitMs)) {
        child.kill();
        child.waitForFinished();
    }
    Run run;
    run.output = child.readAll().toStdString();
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}

// Runs the test named "Suite.Name" of this executable in a child inside namespaces of its own.
inline Run rerun(const char* testName)
{
    const QStringList unshare{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                              QStringLiteral("--")};
    // The namespaces alone first: a process that may make none (inside a chroot, under a
    // container's rules or a kernel setting) is told from a failure of the test.
    Run run = runInChild("unshare", unshare + QStringList{QStringLiteral("true")}, 10000);
    if (!run.passed)
        return run;
    leaveTheShardToThisProcess();
    run = runInChild("unshare",
                     unshare
                         + QStringList{QCoreApplication::applicationFilePath(),
                                       QStringLiteral("--gtest_filter=%1").arg(QLatin1String(testName))},
                     120000);
    run.started = true;
    // A test skipped in the child did not run.
    run.passed = run.passed && run.output.find("[  PASSED  ] 1 test") != std::string::npos;
    return run;
}

// Mounts a tmpfs of its own (with the given options) on the folder for the test named
// "Suite.Name": true when it is mounted here. Where this process may not mount, the test runs in
// a child inside namespaces of its own and its outcome is this test's (skipped where the machine
// makes no namespaces): false, and the caller returns.
inline bool mountTmpfs(const QByteArray& folder, const char* testName, const char* options)
{
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, options) == 0)
        return true;
    const int error = errno;
    if (inside() || error != EPERM) {
        ADD_FAILURE() << "cannot mount a tmpfs on " << folder.constData() << ": " << std::strerror(error);
        return false;
    }
    const Run run = rerun(testName);
    if (!run.started)
        [&run] {
            GTEST_SKIP() << "no user namespace could be made for this process (the kernel makes none inside a chroot; "
                            "elsewhere a container's rules or a kernel setting forbid them), and only root may mount "
                            "here: "
                         << run.output;
        }();
    else
        EXPECT_TRUE(run.passed) << run.output;
    return false;
}

} // namespace ownMountNamespace
