#include "platform/FileLookup.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::FileLookup;

namespace {

// Makes an empty file; false when it cannot.
bool made(const QString& path) { return QFile(path).open(QIODevice::WriteOnly); }

} // namespace

// Each answer is the one Qt gives for the same path, whatever was asked before it.
TEST(FileLookupTest, AnswersAsQtForEveryKindOfPath)
{
    TempHome home;
    const QString root = home.path();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/songs/歌")));
    ASSERT_TRUE(made(root + QStringLiteral("/songs/a.mp3")));
    ASSERT_TRUE(made(root + QStringLiteral("/songs/b.mp3")));
    ASSERT_TRUE(made(root + QStringLiteral("/songs/歌/爱 0.mp3")));
    ASSERT_TRUE(made(root + QStringLiteral("/plain")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/songs/a.mp3"), root + QStringLiteral("/songs/link.mp3")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/songs/gone.mp3"), root + QStringLiteral("/songs/dangling.mp3")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/songs"), root + QStringLiteral("/linked")));

    struct Case {
        const char* path; // under the home, or as it stands when it does not begin with "/"
        bool exists;
    };
    const Case cases[] = {
        {"/songs/a.mp3", true},
        {"/songs/b.mp3", true},
        {"/songs/c.mp3", false},
        {"/songs/歌/爱 0.mp3", true},
        {"/songs/歌/爱 1.mp3", false},
        {"/missing/a.mp3", false},
        {"/plain/a.mp3", false}, // a file where a folder should be
        {"/songs/link.mp3", true},
        {"/songs/dangling.mp3", false},
        {"/linked/b.mp3", true},
        {"/songs/../songs/a.mp3", true},
        {"/songs//a.mp3", true},
        {"/songs/", true},
        {"/songs", true},
        {"no-such-relative-file.mp3", false},
    };
    // Looked up one by one, then from the folders read whole after many asks.
    FileLookup lookup;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const QString name = QString::fromUtf8(c.path);
            const QString path = name.startsWith(u'/') ? root + name : name;
            EXPECT_EQ(lookup.exists(path), c.exists) << c.path << " round " << round;
            EXPECT_EQ(QFileInfo::exists(path), c.exists) << c.path;
        }
        for (const char* folder :
             {"/songs/", "/songs/歌/", "/linked/", "/songs/../songs/", "/songs//", "/missing/", "/plain/"}) {
            for (int i = 0; i < FileLookup::kReadFolderAfter; ++i)
                lookup.exists(root + QString::fromUtf8(folder) + QStringLiteral("x%1").arg(i));
        }
    }
    EXPECT_TRUE(lookup.exists(QStringLiteral("/")));
    EXPECT_FALSE(lookup.exists(QStringLiteral("/no-such-file-at-the-root.mp3")));
    EXPECT_FALSE(lookup.exists(QString()));
}

// A folder stays open for the lookup's life: what changes in it is seen until the folder is
// read whole; from then on its files are answered as they were at the reading.
TEST(FileLookupTest, AnswersForAFolderAsItWasWhenItWasRead)
{
    TempHome home;
    const QString folder = home.file(QStringLiteral("songs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(made(folder + QStringLiteral("/a.mp3")));
    FileLookup lookup;
    ASSERT_TRUE(lookup.exists(folder + QStringLiteral("/a.mp3")));
    ASSERT_FALSE(lookup.exists(folder + QStringLiteral("/b.mp3")));

    ASSERT_TRUE(made(folder + QStringLiteral("/b.mp3")));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/a.mp3")));
    EXPECT_TRUE(lookup.exists(folder + QStringLiteral("/b.mp3")));
    EXPECT_FALSE(lookup.exists(folder + QStringLiteral("/a.mp3")));

    for (int i = 2; i < FileLookup::kReadFolderAfter; ++i)
        EXPECT_FALSE(lookup.exists(folder + QStringLiteral("/x%1.mp3").arg(i)));
    ASSERT_TRUE(made(folder + QStringLiteral("/c.mp3")));
    EXPECT_TRUE(lookup.exists(folder + QStringLiteral("/b.mp3")));
    EXPECT_FALSE(lookup.exists(folder + QStringLiteral("/c.mp3"))); // made after the reading

    ASSERT_TRUE(QDir(folder).removeRecursively());
    FileLookup later;
    EXPECT_FALSE(later.exists(folder + QStringLiteral("/b.mp3")));
}
