/*
 * Covers unpacking gzip and zlib data whole or in blocks, packing it in three wrappers, MD5
 * digests of texts, bytes and files, and two small text helpers for bracketed titles and hex.
 * Stored samples and hand-made streams go through the code under test, while packed output is
 * checked by a separate zlib loop. Much of it concerns refusal: gzipUnpack() hands back its input,
 * GzipInflater reports a state and holds back its output, and other helpers return null. Null and
 * empty are therefore told apart throughout.
 */
#include "foundation/BCDEncoding.h"
#include "foundation/GzipInflater.h"
#include "foundation/NSDataCdnProtocol.h"
#include "foundation/NSDataMD5.h"
#include "foundation/NSStringMD5.h"
#include "support/TestData.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray readData(const char* name)
{
    QFile file(testDataPath(QLatin1String(name)));
    // EXPECT, as ASSERT can only be used in a function that returns void. A file that does not
    // open fails the test and reads as empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Reference inflater, independent of the code under test: windowBits picks the wrapper.
QByteArray referenceInflate(const QByteArray& packed, int windowBits)
{
    // Zeroed fields make zlib use its own allocator, and they have to be set before the init call.
    z_stream s{};
    if (inflateInit2(&s, windowBits) != Z_OK)
        return {};
    QByteArray out;
    char chunk[16384];
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    s.avail_in = uInt(packed.size());
    int status = Z_OK;
    // Runs until the stream ends or zlib reports an error. Input that stops too early ends the
    // loop as well, since a call that can make no progress returns Z_BUF_ERROR.
    while (status == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(chunk);
        s.avail_out = sizeof chunk;
        status = inflate(&s, Z_NO_FLUSH);
        // What zlib left free in the chunk is subtracted, so a partly filled last chunk adds only
        // its real bytes.
        out.append(chunk, qsizetype(sizeof chunk - s.avail_out));
    }
    inflateEnd(&s);
    // Output of an unfinished or damaged stream is dropped, so a comparison cannot pass on a part
    // of it.
    return status == Z_STREAM_END ? out : QByteArray();
}

// New bytes on each run; noise hardly compresses, so the packed form is about as long as the
// input.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    auto* rng = QRandomGenerator::global();
    for (char& b : bytes)
        b = char(rng->bounded(256));
    return bytes;
}

} // namespace

TEST(GzipUnpack, GzipFileAndZlibStreamOfTheSameBytesInflateAlike)
{
    const QByteArray original = readData("reply.json");
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(readData("reply.json.gz")), original);
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(readData("reply.json.zz")), original);
    // Two gzip members one after the other count as one stream and unpack to the joined text.
    const QByteArray members =
        NSDataCdnProtocol::gzipData(original.left(100)) + NSDataCdnProtocol::gzipData(original.mid(100));
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(members), original);
}

TEST(GzipUnpack, AnythingButOneCompleteStreamComesBackAsTheSameBuffer)
{
    const QByteArray zlib = readData("reply.json.zz");
    const QByteArray gzip = readData("reply.json.gz");
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray("")},
        {"plain text", QByteArray("{\"status\":1,\"data\":[]}")},
        {"one byte", QByteArray("x")},
        {"zlib cut short", zlib.left(zlib.size() - 4)},
        {"zlib cut mid-stream", zlib.left(zlib.size() / 2)},
        {"gzip cut short", gzip.left(gzip.size() - 1)},
        {"zlib with a flipped byte", QByteArray(zlib).replace(200, 1, "\xff")},
        {"random bytes", randomBytes(4096)},
    };
    for (const auto& c : cases) {
        const QByteArray out = NSDataCdnProtocol::gzipUnpack(c.data);
        // Compares addresses: the refused input comes back sharing its buffer, not as an equal
        // copy.
        EXPECT_EQ(out.constData(), c.data.constData()) << c.name;
        EXPECT_EQ(out.size(), c.data.size()) << c.name;
    }
}

TEST(GzipUnpack, HighRatioReplyGrowsTheBufferUntilTheStreamEnds)
{
    // ~3 KiB of stream that inflates to 3 MiB: the buffer grows by half the input many times.
    QByteArray original(3 << 20, 'a');
    original[12345] = 'b';
    const QByteArray packed = NSDataCdnProtocol::compressData(original);
    // Keeps the test meaningful: the packed form has to stay below 3145728 / 500, about 6291
    // bytes, for the output to outgrow the first buffer by far.
    ASSERT_LT(packed.size(), original.size() / 500);
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(packed), original);
}

TEST(GzipUnpack, OutputBeyondTheBoundPassesTheInputThrough)
{
    const QByteArray original(100000, 'z');
    const QByteArray packed = NSDataCdnProtocol::gzipData(original);
    // The bound is inclusive: 100000 bytes fit a bound of 100000, while 99999 refuses them.
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(packed, original.size()), original);
    const QByteArray refused = NSDataCdnProtocol::gzipUnpack(packed, original.size() - 1);
    EXPECT_EQ(refused.constData(), packed.constData());

    // A bound below the packed size holds too: the first buffer may not exceed it.
    const QByteArray shortText("hello, world");
    // The text has 12 bytes, and the gzip header and trailer alone take 18. A bound of 12 is thus
    // smaller than the input and still has to let the text through, while 11 refuses it.
    const QByteArray shortPacked = NSDataCdnProtocol::gzipData(shortText);
    ASSERT_GT(shortPacked.size(), shortText.size());
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(shortPacked, shortText.size() - 1), shortPacked);
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(shortPacked, shortText.size()), shortText);
}

// Fed in blocks of any size, as a reply arrives, the inflater makes what the stream makes whole,
// the members of a gzip stream joined as gunzip joins them; bytes after the stream's end that
// start no member are not its own.
TEST(GzipInflater, AStreamFedInBlocksOfAnySizeMakesWhatItHolds)
{
    const QByteArray json = readData("reply.json");
    const QByteArray noise = randomBytes(100000);
    const QByteArray gzip = readData("reply.json.gz");
    const auto gz = [](const QByteArray& text) { return NSDataCdnProtocol::gzipData(text); };
    // Written out by hand because gzipData() returns null for empty input and so cannot make a
    // member that holds nothing.
    const QByteArray emptyMember = QByteArray::fromHex("1f8b08000000000000030300" "0000000000000000");
    const struct {
        const char* name;
        QByteArray packed;
        QByteArray original;
    } streams[] = {
        {"gzip", readData("reply.json.gz"), json},
        {"zlib", readData("reply.json.zz"), json},
        {"gzip of noise", NSDataCdnProtocol::gzipData(noise), noise},
        {"zlib of nothing", NSDataCdnProtocol::compressData(QByteArray("")), QByteArray("")},
        {"gzip and bytes after it", gzip + "more", json},
        {"gzip and the first byte of a member after it", gzip + "\x1f", json},
        {"gzip in two members", gz(json.left(1000)) + gz(json.mid(1000)), json},
        {"gzip in members, empty ones among them",
         emptyMember + gz(json.left(7)) + emptyMember + emptyMember + gz(json.mid(7)) + emptyMember, json},
        {"gzip in two members and bytes after them", gz(json.left(1)) + gz(json.mid(1)) + "more", json},
        {"zlib and a gzip member after it", readData("reply.json.zz") + gzip, json},
    };
    // Several rows carry bytes after the end, so in small blocks feed() is called again on a
    // stream that has ended and must keep both state and output. Only a gzip stream goes on into a
    // further member; a gzip member after a zlib stream is ignored.
    for (const auto& s : streams) {
        for (const qsizetype block : {qsizetype(1), qsizetype(7), qsizetype(4096), s.packed.size()}) {
            // The bound is the exact size of the original, so even one byte too many would end in
            // TooLarge.
            GzipInflater inflater(s.original.size());
            // The last block is shortened to what is left.
            for (qsizetype at = 0; at < s.packed.size(); at += block)
                inflater.feed(QByteArrayView(s.packed).sliced(at, std::min(block, s.packed.size() - at)));
            ASSERT_EQ(inflater.state(), GzipInflater::State::Ended) << s.name << " in blocks of " << block;
            EXPECT_EQ(inflater.takeOutput(), s.original) << s.name << " in blocks of " << block;
        }
    }
}

// The bound is met while the bytes are made: a stream that makes one byte more than the bound
// ends there, having read only the input that made them.
TEST(GzipInflater, StopsAtTheBoundWhileInflating)
{
    // 16 MiB of zeros pack about a thousand to one, so a few input bytes already pass a small
    // bound.
    const QByteArray zeros(16 << 20, '\0');
    const QByteArray bomb = NSDataCdnProtocol::gzipData(zeros);
    for (const qsizetype bound : {qsizetype(0), qsizetype(1000), qsizetype(1) << 20}) {
        GzipInflater inflater(bound);
        qsizetype fed = 0;
        // Feeding stops as soon as the state changes, so fed tells how much input the decision
        // took, in steps of 256.
        while (fed < bomb.size() && inflater.state() == GzipInflater::State::Inflating) {
            inflater.feed(QByteArrayView(bomb).sliced(fed, std::min<qsizetype>(256, bomb.size() - fed)));
            fed += 256;
        }
        EXPECT_EQ(inflater.state(), GzipInflater::State::TooLarge) << bound;
        // For a bound of 0 this allows 512 bytes, or two blocks; for 1 MiB it allows 2048 + 512 =
        // 2560, or ten. An inflater that checked the bound only at the end would read on far past
        // that.
        EXPECT_LE(fed, bound / 512 + 512) << bound << ": of " << bomb.size() << " bytes";
        // Nothing made before the bound was met is handed out.
        EXPECT_TRUE(inflater.takeOutput().isEmpty());
    }
    GzipInflater exact(zeros.size());
    EXPECT_EQ(exact.feed(bomb), GzipInflater::State::Ended);
    EXPECT_EQ(exact.produced(), zeros.size());

    // The members of one stream count together.
    const QByteArray members = bomb + bomb + bomb;
    GzipInflater three(3 * zeros.size());
    EXPECT_EQ(three.feed(members), GzipInflater::State::Ended);
    EXPECT_EQ(three.produced(), 3 * zeros.size());
    // Each member alone would fit; only their sum is one byte over, so the count may not restart
    // with a new member.
    GzipInflater short_(3 * zeros.size() - 1);
    EXPECT_EQ(short_.feed(members), GzipInflater::State::TooLarge);
}

TEST(GzipInflater, NoStreamAndDamagedOnesFailWhileCutOnesWait)
{
    const QByteArray gzip = readData("reply.json.gz");
    QByteArray damaged = gzip;
    // Flipping all the bits makes sure that the byte changes, whatever it was.
    damaged[damaged.size() - 8] = char(damaged[damaged.size() - 8] ^ 0xFF); // the first byte of its CRC
    // Cut input stays Inflating, as the next block might still complete it, while Failed is for
    // data that no further input can repair. A bad second member spoils the whole stream, even
    // though the first one was complete.
    const struct {
        const char* name;
        QByteArray data;
        GzipInflater::State state;
    } cases[] = {
        {"plain text", QByteArray("{\"status\":1}"), GzipInflater::State::Failed},
        {"a damaged trailer", damaged, GzipInflater::State::Failed},
        {"cut short", gzip.left(gzip.size() - 1), GzipInflater::State::Inflating},
        {"a second member damaged", gzip + damaged, GzipInflater::State::Failed},
        {"a second member of no method gzip knows", gzip + QByteArray::fromHex("1f8b0700"), GzipInflater::State::Failed},
        {"a second member cut short", gzip + gzip.left(gzip.size() / 2), GzipInflater::State::Inflating},
    };
    for (const auto& c : cases) {
        GzipInflater inflater(1 << 20);
        EXPECT_EQ(inflater.feed(c.data), c.state) << c.name;
        // Holds for the cut stream too, where only the last byte of the length is missing: output
        // is given out only once the stream has ended.
        EXPECT_TRUE(inflater.takeOutput().isEmpty()) << c.name;
    }
}

TEST(Compression, EachWrapperRoundTripsThroughAReferenceInflater)
{
    const struct {
        const char* name;
        QByteArray (*pack)(const QByteArray&);
        // zlib reads the wrapper from this number: 15 is a zlib header, 16 more a gzip header, and
        // a negative value raw deflate. The raw form has no header to recognise, so there the
        // reference inflater alone decides.
        int windowBits;
        QByteArray magic;
    } wrappers[] = {
        {"zlib", &NSDataCdnProtocol::compressData, 15, QByteArray("\x78")},
        {"gzip", &NSDataCdnProtocol::gzipData, 15 + 16, QByteArray("\x1f\x8b")},
        {"raw deflate", &NSDataCdnProtocol::defalteData, -15, QByteArray()},
    };
    const QByteArray inputs[] = {QByteArray("a"), QByteArray("abc"), readData("reply.json"), randomBytes(7),
                                 randomBytes(100000)};
    for (const auto& w : wrappers) {
        for (const QByteArray& input : inputs) {
            const QByteArray packed = w.pack(input);
            // Null is how the packers report failure; stopping here gives a clearer message than a
            // failed comparison.
            ASSERT_FALSE(packed.isNull()) << w.name << " of " << input.size() << " bytes";
            EXPECT_TRUE(packed.startsWith(w.magic)) << w.name;
            EXPECT_EQ(referenceInflate(packed, w.windowBits), input) << w.name;
        }
    }
}

TEST(Compression, EmptyInput)
{
    // zlib keeps a stream for no bytes; the gzip and raw forms refuse empty input.
    const QByteArray zlib = NSDataCdnProtocol::compressData(QByteArray(""));
    // A 2-byte header, 2 bytes for an empty block and a 4-byte checksum.
    EXPECT_EQ(zlib.size(), 8);
    EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(zlib), QByteArray(""));
    EXPECT_TRUE(NSDataCdnProtocol::gzipData(QByteArray()).isNull());
    EXPECT_TRUE(NSDataCdnProtocol::gzipData(QByteArray("")).isNull());
    EXPECT_TRUE(NSDataCdnProtocol::defalteData(QByteArray("")).isNull());
}

TEST(Digest, Md5OfTextsAndBytes)
{
    const struct {
        QString text;
        QString hex;
    } texts[] = {
        {QStringLiteral(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")},
        {QStringLiteral("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72")},
        {QStringLiteral("中文"), QStringLiteral("a7bac2239fcdcb3a067903d8077c4a07")},
        // A text is digested up to its first zero byte, like a C string.
        {QString::fromUtf8("ab\0cd", 5), QStringLiteral("187ef4436122d1cc2f40dc2b92f0eba0")},
    };
    for (const auto& t : texts)
        EXPECT_EQ(NSStringMD5::md5(t.text), t.hex) << t.text.toStdString();
    // A null text has no digest, unlike the empty one in the table.
    EXPECT_TRUE(NSStringMD5::md5(QString()).isNull());

    // Bytes are digested in full, across the zero byte, so this differs from the text digest of
    // the same five characters above.
    EXPECT_EQ(NSDataMD5::md5(QByteArray("ab\0cd", 5)), "5d622b3d4d8cc07754fd386e7f29326e");
    EXPECT_EQ(NSDataMD5::md5(QByteArray("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(NSDataMD5::md5(QByteArray()).isNull());
}

// An empty file has a digest of its own; only a file that cannot be read gives none.
TEST(Digest, AFilesDigestIsThatOfItsBytesAndEmptyOnlyWhenUnreadable)
{
    QTemporaryDir dir;
    // The odd 17 bytes leave a partial block at the end for a reader that works in round block
    // sizes.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // Fills the file with a changing pattern, so blocks that are lost or read in the wrong order
    // alter the digest.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 131 >> 3);
    for (const QByteArray& bytes : {big, QByteArray("")}) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(bytes.size()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        // Closing writes out what QFile still buffers; the digest is taken from the file on disk.
        f.close();
        // ofFile() returns the raw digest and md5() its hex text, hence the conversion.
        EXPECT_EQ(QString::fromLatin1(NSDataMD5::ofFile(path).toHex()), NSDataMD5::md5(bytes)) << bytes.size();
    }
    QString why;
    EXPECT_TRUE(NSDataMD5::ofFile(dir.filePath(QStringLiteral("missing")), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

TEST(Digest, Md5DecimalSaturatesAtTheSignedMaximum)
{
    // The number is made of digest bytes 4 to 11, each written in decimal and joined without
    // padding. For "abc" these are 60, 210, 79, 176, 214, 150, 63 and 125, giving
    // 602107917621415063125, which is more than a signed 64-bit integer holds.
    const struct {
        const char* text;
        const char* decimal;
    } cases[] = {
        {"abc", "9223372036854775807"},  // 602107917621415063125 saturates
        {"k136", "9169149130922510753"}, // 19 digits just below the maximum
        {"key15", "132411474191861949"},
        {"k82", "2524819881149743"}, // digest byte 4 is zero: a leading "0"
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSStringMD5::md5Decimal(QString::fromUtf8(c.text)), QLatin1String(c.decimal)) << c.text;
}

TEST(Titles, RemoveBracketCutsOnlyANonEmptyHeadBeforeTheLastBracket)
{
    // The title has to end with the closing bracket, so a space after it prevents the cut. Only
    // the last pair goes, a space before it stays, and a title that is nothing but a bracket is
    // kept rather than emptied.
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {QStringLiteral("Song【Live】"), QStringLiteral("Song")},
        {QStringLiteral("【Live】"), QStringLiteral("【Live】")},
        {QStringLiteral("Song【Live】 "), QStringLiteral("Song【Live】 ")},
        {QStringLiteral("A【B】C【D】"), QStringLiteral("A【B】C")},
        {QStringLiteral("Song 【Live】"), QStringLiteral("Song ")},
        {QStringLiteral("Song】"), QStringLiteral("Song】")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSStringMD5::removeBracket(c.title), c.expected) << c.title.toStdString();
        // mxsquareBrackets() gives each of these titles back unchanged.
        EXPECT_EQ(NSStringMD5::mxsquareBrackets(c.title), c.title);
    }
    EXPECT_TRUE(NSStringMD5::removeBracket(QString()).isNull());
}

TEST(Hex, TextToUpperCaseDigitsAndBack)
{
    EXPECT_EQ(BCDEncoding::hexStringFromData(QStringLiteral("abc")), "616263");
    EXPECT_EQ(BCDEncoding::hexStringFromData(QStringLiteral("中")), "E4B8AD");

    // An odd last digit is dropped, so "61626" is read as 61 62. A digit that is not accepted, or
    // bytes that are not complete UTF-8, refuse the whole text.
    const struct {
        const char* hex;
        QString text; // null: refused
    } cases[] = {
        {"616263", QStringLiteral("abc")},
        {"61626", QStringLiteral("ab")},
        {"E4B8AD", QStringLiteral("中")},
        {"", QStringLiteral("")},
        {"6g", QString()},
        {"e4b8ad", QString()}, // lower-case digits are not hexadecimal here
        {"E4B8", QString()},   // a cut UTF-8 sequence
    };
    for (const auto& c : cases) {
        const QString text = BCDEncoding::dataFromHexString(QLatin1String(c.hex));
        // A null QString equals an empty one, so without this check a refusal would pass for the
        // empty text, and the other way round.
        EXPECT_EQ(text.isNull(), c.text.isNull()) << c.hex;
        EXPECT_EQ(text, c.text) << c.hex;
    }
}
