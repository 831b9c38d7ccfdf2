#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::InstanceLock;

TEST(InstanceLock, SecondInstanceOnAHomeIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    {
        InstanceLock first(home);
        ASSERT_TRUE(first.tryLock());
        EXPECT_TRUE(QFile::exists(home + QStringLiteral("/mubixHD.lock")));

        InstanceLock second(home);
        EXPECT_FALSE(second.tryLock());
        EXPECT_TRUE(second.message().contains(QStringLiteral("already running"))) << second.message().toStdString();
        EXPECT_TRUE(second.message().contains(QString::number(QCoreApplication::applicationPid())));

        // Another home is free.
        InstanceLock elsewhere(dir.filePath(QStringLiteral("other")));
        EXPECT_TRUE(elsewhere.tryLock());
    }
    InstanceLock next(home);
    EXPECT_TRUE(next.tryLock());
    EXPECT_TRUE(next.message().isEmpty());
}

// A home that cannot be written (here one that cannot be made: a file stands where a folder of
// its path goes) holds its lock in the lock folder instead: the instance starts, and a second
// one on that home is refused, also once the home can be made again.
TEST(InstanceLock, AHomeThatCannotBeWrittenIsLockedInTheRuntimeFolder)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString parent = dir.filePath(QStringLiteral("parent"));
    const auto blockParent = [&] {
        QFile file(parent);
        return file.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(blockParent());
    const QString home = parent + QStringLiteral("/home");
    const QString runtimeLock = InstanceLock::runtimeLockPath(home, runtime);
    EXPECT_TRUE(runtimeLock.startsWith(runtime + QLatin1Char('/')));
    {
        InstanceLock first(home, runtime);
        ASSERT_TRUE(first.tryLock()) << first.message().toStdString();
        EXPECT_FALSE(first.inHome());
        EXPECT_EQ(first.lockFile(), runtimeLock);

        InstanceLock second(home, runtime);
        EXPECT_FALSE(second.tryLock());
        EXPECT_TRUE(second.message().contains(QStringLiteral("already running"))) << second.message().toStdString();

        // The home can be made again while the first still runs.
        ASSERT_TRUE(QFile::remove(parent));
        InstanceLock third(home, runtime);
        EXPECT_FALSE(third.tryLock());
        EXPECT_TRUE(third.message().contains(QString::number(QCoreApplication::applicationPid())));
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("/mubixHD.lock")));
    }
    EXPECT_FALSE(QFile::exists(runtimeLock)) << "the lock goes with its holder";
    InstanceLock next(home, runtime);
    EXPECT_TRUE(next.tryLock());
    EXPECT_TRUE(next.inHome());
    next.release();

    // Nowhere to write a lock: the instance runs without one. The same where the lock folder is
    // a link, which another user could have put in a shared folder.
    ASSERT_TRUE(QDir(parent).removeRecursively());
    ASSERT_TRUE(blockParent());
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(runtime, link));
    for (const QString& folder : {parent + QStringLiteral("/runtime"), link}) {
        InstanceLock unlocked(home, folder);
        EXPECT_TRUE(unlocked.tryLock()) << folder.toStdString();
        EXPECT_TRUE(unlocked.lockFile().isEmpty()) << folder.toStdString();
    }
    EXPECT_TRUE(QDir(runtime).entryList(QDir::Files).isEmpty());
}

// Two starts of one home that were given different runtime and temporary folders (one from a
// desktop session, one from a terminal without one) look for its lock in the same place.
TEST(InstanceLock, EveryStartOfAHomeFindsItsLockWhateverItsEnvironment)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    QStringList paths;
    for (const char* name : {"first", "second"}) {
        const QString folder = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        qputenv("TMPDIR", QFile::encodeName(folder));
        paths << InstanceLock::runtimeLockPath(home);
    }
    qputenv("TMPDIR", tmpBefore);
    runtimeBefore.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    EXPECT_EQ(paths[0], paths[1]);
    EXPECT_FALSE(paths[0].startsWith(dir.path())) << paths[0].toStdString();
}
