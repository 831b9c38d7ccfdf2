#include "HangingDisk.h"

#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::InstanceLock;

// Every start takes the lock of its home on the window's thread, before the window: on a slow
// disk a sync there held the start for as long as the disk took. The lock is the kernel's, gone
// with its holder, so the file needs none; a second start is refused all the same.
TEST(InstanceLockOnASlowDisk, TheLockWaitsForNoSync)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    HangingDisk disk;
    InstanceLock first(home, dir.filePath(QStringLiteral("runtime")));
    ASSERT_TRUE(first.tryLock());
    EXPECT_EQ(disk.syncsOfTheMakingThread(), 0);
    InstanceLock second(home, dir.filePath(QStringLiteral("runtime")));
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(second.message().contains(QString::number(QCoreApplication::applicationPid())))
        << second.message().toStdString();
    disk.release();
}
