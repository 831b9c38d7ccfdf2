#include "DownloadFixture.h"

#include "download/BodyDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray bytes(qsizetype size, int seed)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(((i * 7919) >> 5) + seed * 31);
    return b;
}

QByteArray md5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }

constexpr qint64 kBlock = 100000; // as curl hands the body over

} // namespace

// The digest is the one of the whole file: the bytes it held before, then the appended blocks
// in order (more of them than wait at once, so the writer is held back meanwhile); after the
// file was emptied, only what followed. Held bytes the file does not have give no digest.
TEST(BodyDigest, IsTheDigestOfWhatTheFileHoldsAfterTheAppends)
{
    QTemporaryDir dir;
    const QByteArray held = bytes(3 * 1024 * 1024 + 5, 1);
    const QByteArray body = bytes(20 * 1024 * 1024 + 333, 2);
    struct Case {
        const char* name;
        qint64 heldOnDisk;  // bytes in the file before the transfer
        qint64 heldClaimed; // the length the digest is told
        qint64 restartAt;   // the appended bytes after which the file is emptied (a block's end), -1 never
        QByteArray expected;
    };
    const Case cases[] = {
        {"fresh file", 0, 0, -1, md5(body)},
        {"resumed file", held.size(), held.size(), -1, md5(held + body)},
        {"emptied after a first block", held.size(), held.size(), kBlock, md5(body.mid(kBlock))},
        {"held bytes missing", 1000, held.size(), -1, QByteArray()},
        {"held bytes missing, then emptied", 1000, held.size(), 0, md5(body)},
    };
    HelperThread thread; // serves every case in turn
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fileHolding(dir, c.name, held.left(c.heldOnDisk));
        BodyDigest digest(path, c.heldClaimed, thread);
        for (qint64 at = 0; at < body.size(); at += kBlock) {
            if (at == c.restartAt)
                digest.restart();
            digest.append(body.constData() + at, std::min<qint64>(kBlock, body.size() - at));
        }
        EXPECT_EQ(digest.finish(), c.expected);
    }
}
