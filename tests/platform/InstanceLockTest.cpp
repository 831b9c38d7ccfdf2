#include "platform/InstanceLock.h"

#include <QCoreApplication>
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
