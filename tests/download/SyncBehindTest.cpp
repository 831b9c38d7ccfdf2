#include "download/SyncBehind.h"
#include "support/LogCapture.h"
#include "support/ProcessEvents.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The descriptor of a file the test writes to itself, closed at the end.
struct OpenFile {
    explicit OpenFile(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666))
    {
    }
    ~OpenFile() { ::close(fd); }
    bool append(qint64 bytes) const
    {
        const QByteArray data(bytes, 's');
        return ::write(fd, data.constData(), size_t(data.size())) == data.size();
    }
    const int fd;
};

} // namespace

// The written part is synced once a stretch has gathered, however far the writes have gone
// meanwhile; an emptied file starts from nothing synced, and its new bytes are synced in turn.
TEST(SyncBehind, SyncsTheWrittenPartOnceAStretchGathered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song"));
    const OpenFile file(path);
    ASSERT_GE(file.fd, 0);
    ASSERT_TRUE(file.append(100));
    HelperThread thread;
    SyncBehind behind(path, file.fd, 100, thread);
    EXPECT_EQ(behind.synced(), 100);

    const qint64 end = 100 + 2 * SyncBehind::kStretch + 5;
    ASSERT_TRUE(file.append(end - 100));
    behind.written(end);
    EXPECT_TRUE(processEventsUntil([&] { return behind.synced() == end; }));

    ASSERT_EQ(::ftruncate(file.fd, 0), 0);
    behind.written(0);
    EXPECT_EQ(behind.synced(), 0);
    ASSERT_TRUE(file.append(SyncBehind::kStretch));
    behind.written(SyncBehind::kStretch);
    EXPECT_TRUE(processEventsUntil([&] { return behind.synced() == SyncBehind::kStretch; }));
    EXPECT_TRUE(behind.stop());
}

// A sync that fails is logged and told by stop(), since a later sync of the file would not tell
// it again; nothing is counted as synced.
TEST(SyncBehind, AFailedSyncIsToldWhenTheSyncingStops)
{
    const QString nowherePath = QStringLiteral("/dev/null"); // takes writes, refuses syncs
    const OpenFile nowhere(nowherePath);
    ASSERT_GE(nowhere.fd, 0);
    LogCapture log("mubix.platform");
    HelperThread thread;
    SyncBehind behind(nowherePath, nowhere.fd, 0, thread);
    behind.written(SyncBehind::kStretch);
    EXPECT_TRUE(processEventsUntil([&] { return !log.linesWith({QStringLiteral("did not reach the disk")}).isEmpty(); }));
    EXPECT_EQ(behind.synced(), 0);
    EXPECT_FALSE(behind.stop());
}
