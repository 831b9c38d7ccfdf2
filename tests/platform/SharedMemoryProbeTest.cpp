#include "platform/SharedMemoryProbe.h"
#include "support/LogCapture.h"
#include "support/OwnMountNamespace.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using platform::SharedMemoryProbe;
using State = SharedMemoryProbe::State;

// A folder standing in for /dev/shm on a tmpfs of its own: usable, then too full for the web
// engine, then read-only. Each check leaves nothing behind in the folder, and a failing one names
// the folder and the cause in the log.
TEST(SharedMemoryProbe, TellsAWritableFolderFromAFullOrReadOnlyOne)
{
    TempHome home;
    const QString shm = home.file(QStringLiteral("shm"));
    QDir().mkpath(shm);
    const QByteArray folder = QFile::encodeName(shm);
    if (!ownMountNamespace::mountTmpfs(folder, "SharedMemoryProbe.TellsAWritableFolderFromAFullOrReadOnlyOne",
                                       "size=6m"))
        return;
    struct Unmount {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{folder};

    LogCapture log("mubix.platform");
    EXPECT_EQ(SharedMemoryProbe::check(shm), State::Usable);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    // 3 MiB taken of 6: the engine's room is not there, though a small file still fits.
    QFile taken(shm + QStringLiteral("/taken"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    ASSERT_EQ(taken.write(QByteArray(3 * 1024 * 1024, 'x')), 3 * 1024 * 1024);
    taken.close();
    EXPECT_EQ(SharedMemoryProbe::check(shm), State::Full);
    EXPECT_EQ(log.linesWith({shm, QString::fromLatin1(std::strerror(ENOSPC))}).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();

    ASSERT_EQ(::mount("tmpfs", folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    EXPECT_EQ(SharedMemoryProbe::check(shm), State::ReadOnly);
    EXPECT_EQ(log.linesWith({shm, QString::fromLatin1(std::strerror(EROFS))}).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(QDir(shm).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("taken")});
}

// No folder there, or a file where it should be: the engine could make nothing in it.
TEST(SharedMemoryProbe, AFolderThatIsNotThereIsUnusable)
{
    TempHome home;
    QFile file(home.file(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& path : {home.file(QStringLiteral("none")), file.fileName()})
        EXPECT_EQ(SharedMemoryProbe::check(path), State::Unusable) << path.toStdString();
}
