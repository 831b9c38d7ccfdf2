#include "platform/AppHome.h"
#include "support/HomeRequired.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using platform::AppHome;

TEST(AppHome, FollowsMubixHomeThenXdgDataHome)
{
    HomeRequired::uninstall();
    const std::shared_ptr<void> again(nullptr, [](void*) { HomeRequired::install(); });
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
    HomeRequired::uninstall();
    EXPECT_NE(AppHome::path(), QDir::cleanPath(dir.path()));
    HomeRequired::install();
}

// A test's work that asks for the home after the test's own home went (or a test without one)
// ends the test process, naming the test and the stack that asked, instead of reading and writing
// the user's home unseen.
TEST(AppHome, AskedForWithoutATestsHomeEndsTheTestProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(AppHome::documentsPath(),
                 "The application home was asked for while no test's home was set "
                 "\\(AppHome.AskedForWithoutATestsHomeEndsTheTestProcess\\); asked by:.*documentsPath");
}

// The free and whole space are those of the home's file system, also before the home is made (the
// first start): the space of the nearest folder of its path that exists.
TEST(AppHome, SpaceIsTheHomesFileSystemsAlsoBeforeTheHomeIsMade)
{
    QTemporaryDir dir;
    for (const QString& home : {dir.path(), dir.filePath("not/made/yet")}) {
        SCOPED_TRACE(home.toStdString());
        AppHome::setOverride(home);
        EXPECT_GT(AppHome::freeGigabytes(), 0);
        EXPECT_GE(AppHome::totalGigabytes(), AppHome::freeGigabytes());
    }
    AppHome::setOverride(QString());
}
