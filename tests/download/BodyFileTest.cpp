#include "DownloadFixture.h"

#include "download/BodyDigest.h"
#include "download/BodyFile.h"
#include "download/SyncBehind.h"
#include "support/FileSizeLimit.h"
#include "support/ProcessEvents.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

constexpr qsizetype kPiece = 16 * 1024; // as curl hands the body over

// The pages of the file's first `length` bytes that the page cache holds; -1 when not told.
qint64 cachedPages(const QString& path, qint64 length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    void* map = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t((length + page - 1) / page));
    qint64 cached = -1;
    if (::mincore(map, size_t(length), resident.data()) == 0)
        cached = std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
    ::munmap(map, size_t(length));
    return cached;
}

// Whether the folder's file system lets synced pages go when asked (a memory file system keeps
// them: they are the file).
bool dropsSyncedPages(const QTemporaryDir& dir)
{
    const QString path = fileHolding(dir, "probe", songBytes(64 * 1024, 9));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool dropped = fd >= 0 && ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0
        && cachedPages(path, 64 * 1024) == 0;
    if (fd >= 0)
        ::close(fd);
    return dropped;
}

} // namespace

// Whatever the pieces and wherever the body stops, the file holds the bytes it held before and
// every byte appended (those short of a block once the file is let go of, as a cut transfer
// ends), and the digest is the file's; emptied, both start again from what follows.
TEST(BodyFile, HoldsEveryAppendedByteAndTheDigestMatchesTheFile)
{
    QTemporaryDir dir;
    const QByteArray held = songBytes(70000, 1);
    const QByteArray body = songBytes(3 * BodyFile::kBlock + 12345, 2);
    struct Case {
        const char* name;
        qsizetype heldBytes;
        qsizetype piece;
        qsizetype length;  // of the body appended
        qsizetype emptyAt; // appended bytes after which the file is emptied, -1 never
    };
    const Case cases[] = {
        {"fresh file, curl's pieces", 0, kPiece, body.size(), -1},
        {"resumed file, a block exactly", held.size(), kPiece, BodyFile::kBlock, -1},
        {"pieces larger than a block", held.size(), BodyFile::kBlock + 7, body.size(), -1},
        {"cut short of a first block", held.size(), kPiece, 150000, -1},
        {"emptied after a block and a half", held.size(), kPiece, body.size(), BodyFile::kBlock + 8 * kPiece},
    };
    HelperThread syncThread;
    HelperThread digestThread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fileHolding(dir, c.name, held.left(c.heldBytes));
        QByteArray expected = held.left(c.heldBytes);
        std::optional<BodyDigest> digest;
        {
            BodyFile file(path, syncThread);
            ASSERT_TRUE(file.open());
            EXPECT_EQ(file.size(), c.heldBytes);
            file.setDigest(&digest.emplace(path, file.size(), digestThread));
            for (qsizetype at = 0; at < c.length; at += c.piece) {
                if (at == c.emptyAt) {
                    ASSERT_TRUE(file.empty());
                    expected.clear();
                }
                const QByteArray piece = body.mid(at, std::min(c.piece, c.length - at));
                ASSERT_TRUE(file.append(piece.constData(), piece.size()));
                expected += piece;
            }
            EXPECT_EQ(file.size(), expected.size());
            EXPECT_EQ(file.error(), 0);
        }
        EXPECT_EQ(contents(path), expected);
        EXPECT_EQ(digest->finish(), QCryptographicHash::hash(expected, QCryptographicHash::Md5));
    }
}

// The body reaches the file a block at a time, not piece by piece.
TEST(BodyFile, WritesWholeBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song"));
    const QByteArray body = songBytes(BodyFile::kBlock, 3);
    HelperThread syncThread;
    BodyFile file(path, syncThread);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.append(body.constData(), body.size() - 1));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    ASSERT_TRUE(file.append(body.constData() + body.size() - 1, 1));
    EXPECT_EQ(QFileInfo(path).size(), BodyFile::kBlock);
    ASSERT_TRUE(file.append("x", 1));
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(QFileInfo(path).size(), BodyFile::kBlock + 1);
}

// A disk that fills part-way through a block: the bytes that did reach the file are counted, so
// the next attempt resumes from them, the failure is told, and nothing more is taken.
TEST(BodyFile, AFullDiskIsToldAndTheBytesThatReachedTheFileAreCounted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song"));
    const QByteArray body = songBytes(2 * BodyFile::kBlock, 4);
    const qint64 room = BodyFile::kBlock + 1000;
    HelperThread syncThread;
    {
        BodyFile file(path, syncThread);
        ASSERT_TRUE(file.open());
        const FileSizeLimit full(room);
        bool taken = true;
        for (qsizetype at = 0; at < body.size() && taken; at += kPiece)
            taken = file.append(body.constData() + at, kPiece);
        EXPECT_FALSE(taken);
        EXPECT_EQ(file.error(), EFBIG);
        EXPECT_EQ(file.size(), room);
        EXPECT_FALSE(file.append("x", 1));
        EXPECT_FALSE(file.flush());
    }
    EXPECT_EQ(contents(path), body.left(room));
}

// A song is written once and not read back: what the syncs behind the transfer put on the disk
// leaves the page cache while the body goes on, and the whole file once it is on the disk, its
// bytes unchanged.
TEST(BodyFile, WhatIsOnTheDiskLeavesThePageCache)
{
    QTemporaryDir dir;
    if (!dropsSyncedPages(dir))
        GTEST_SKIP() << "the file system of " << qPrintable(dir.path()) << " keeps synced pages";
    const QString path = dir.filePath(QStringLiteral("song"));
    const QByteArray body = songBytes(2 * SyncBehind::kStretch + 3 * kPiece + 5, 5);
    HelperThread syncThread;
    BodyFile file(path, syncThread);
    ASSERT_TRUE(file.open());
    for (qsizetype at = 0; at < body.size(); at += kPiece)
        ASSERT_TRUE(file.append(body.constData() + at, std::min(kPiece, body.size() - at)));
    // The first stretch is synced and let go of behind the appending, the file still open.
    EXPECT_TRUE(processEventsUntil([&] { return cachedPages(path, SyncBehind::kStretch) == 0; }));
    ASSERT_TRUE(file.syncToDisk());
    EXPECT_EQ(cachedPages(path, body.size()), 0);
    EXPECT_EQ(contents(path), body);
}
