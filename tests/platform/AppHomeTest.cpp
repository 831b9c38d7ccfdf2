#include "platform/AppHome.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::AppHome;

TEST(AppHome, FollowsMubixHomeThenXdgDataHome)
{
    const QByteArray oldHome = qgetenv("MUBIX_HOME");
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("MUBIX_HOME", "/tmp/mubix-home/");
    EXPECT_EQ(AppHome::path(), "/tmp/mubix-home");
    EXPECT_EQ(AppHome::documentsPath(), "/tmp/mubix-home/Documents");
    EXPECT_EQ(AppHome::cachesPath(), "/tmp/mubix-home/Library/Caches");
    qunsetenv("MUBIX_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(AppHome::path(), "/tmp/xdg/mubixHD");
    qputenv("MUBIX_HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldXdg);
    if (oldHome.isEmpty())
        qunsetenv("MUBIX_HOME");
    if (oldXdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
}

TEST(AppHome, OverrideWinsAndBaseFoldersAreCreated)
{
    QTemporaryDir dir;
    AppHome::setOverride(dir.path());
    EXPECT_TRUE(AppHome::ensureBaseFolders());
    EXPECT_TRUE(QDir(dir.filePath("Documents")).exists());
    EXPECT_TRUE(QDir(dir.filePath("Library/Caches")).exists());
    EXPECT_TRUE(QDir(dir.filePath("tmp")).exists());
    AppHome::setOverride(QString());
    EXPECT_NE(AppHome::path(), QDir::cleanPath(dir.path()));
}
