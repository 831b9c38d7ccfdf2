#include "foundation/Md5Digest.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

// The digest of bytes fed in pieces of any size, across MD5's 64-byte blocks and its padding
// edges, and after a reset, is MD5's; here it comes from libcrypto, which this machine has.
TEST(Md5Digest, IsMd5OfTheBytesWhateverThePieces)
{
    ASSERT_TRUE(Md5Digest::usesLibcrypto());
    QByteArray bytes(300000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    struct Case {
        const char* name;
        qsizetype length;
        qsizetype piece;
        qsizetype resetAt; // bytes after which the digest starts again, -1 never
    };
    const Case cases[] = {
        {"nothing", 0, 1, -1},
        {"one byte", 1, 1, -1},
        {"55 bytes, the longest one block pads", 55, 55, -1},
        {"56 bytes, padded into a second block", 56, 7, -1},
        {"64 bytes in odd pieces", 64, 5, -1},
        {"a song's pieces", bytes.size(), 16 * 1024, -1},
        {"one piece", bytes.size(), bytes.size(), -1},
        {"reset part-way", bytes.size(), 1000, 77000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Md5Digest md5;
        qsizetype from = 0;
        for (qsizetype at = 0; at < c.length; at += c.piece) {
            if (at == c.resetAt) {
                md5.reset();
                from = at;
            }
            md5.addData(bytes.mid(at, std::min(c.piece, c.length - at)));
        }
        EXPECT_EQ(md5.result().toHex(),
                  QCryptographicHash::hash(bytes.mid(from, c.length - from), QCryptographicHash::Md5).toHex());
    }
}
