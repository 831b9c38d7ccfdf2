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
// its path goes) holds its lock in the runtime folder instead: the instance starts, and a second
// one on that home is refused, also once the home can be made again.
TEST(InstanceLock, AHomeThatCannotBeWrittenIsLockedInTheRuntimeFolder)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString parent = dir.filePath(QStringLiteral("parent"));
    const auto blockParent = [&] {
        QFile file(parent);
        return file.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(blockParent());
    const QString home = parent + QStringLiteral("/home");
    const QString runtimeLock = InstanceLock::runtimeLockPath(home);
    EXPECT_TRUE(runtimeLock.startsWith(runtime + QLatin1Char('/')));
    {
        InstanceLock first(home);
        ASSERT_TRUE(first.tryLock()) << first.message().toStdString();
        EXPECT_FALSE(first.inHome());
        EXPECT_EQ(first.lockFile(), runtimeLock);

        InstanceLock second(home);
        EXPECT_FALSE(second.tryLock());
        EXPECT_TRUE(second.message().contains(QStringLiteral("already running"))) << second.message().toStdString();

        // The home can be made again while the first still runs.
        ASSERT_TRUE(QFile::remove(parent));
        InstanceLock third(home);
        EXPECT_FALSE(third.tryLock());
        EXPECT_TRUE(third.message().contains(QString::number(QCoreApplication::applicationPid())));
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("/mubixHD.lock")));
    }
    EXPECT_FALSE(QFile::exists(runtimeLock)) << "the lock goes with its holder";
    InstanceLock next(home);
    EXPECT_TRUE(next.tryLock());
    EXPECT_TRUE(next.inHome());
    next.release();

    // Nowhere to write a lock: the instance runs without one.
    ASSERT_TRUE(QDir(parent).removeRecursively());
    ASSERT_TRUE(blockParent());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(parent));
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(parent));
    InstanceLock unlocked(home);
    EXPECT_TRUE(unlocked.tryLock());
    EXPECT_TRUE(unlocked.lockFile().isEmpty());
    qputenv("TMPDIR", tmpBefore);
    runtimeBefore.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtimeBefore);
}
