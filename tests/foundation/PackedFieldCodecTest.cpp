/*
 * Pins down the byte layout that CProtocolStream writes and reads, and how it behaves on overlong,
 * malformed and short input. Table-driven tests run each case on a fresh stream: writers are
 * compared as hex, readers by their value and by the position they leave. Numbers are
 * little-endian, and variable fields carry a count in front whose width and unit depend on the
 * field. Null and empty values are kept apart throughout, since several fields treat them
 * differently. The last test covers the underlying CMemoryStream buffer.
 */
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"
#include "foundation/RangeException.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Half of a surrogate pair is not valid Unicode text, so no encoding has bytes for it; it drives
// the writer's conversion failure.
const QString kLoneLowSurrogate = QString(QChar(0xDC00));

struct WriteCase {
    const char* name;
    quint32 codePage;
    std::function<void(CProtocolStream&)> write;
    // The whole content expected in the stream, in lower case because toHex() writes it so.
    const char* hex;
};

struct TextReadCase {
    const char* name;
    const char* hex;
    quint32 codePage;
    std::function<QString(CProtocolStream&)> read;
    std::optional<QString> text; // nullopt: a null text
    // Where the stream must stand afterwards, also when the text is null, so that the next field
    // would be read from its own start.
    quint32 pos;
};

struct ShortReadCase {
    const char* name;
    const char* hex;
    std::function<void(CProtocolStream&)> read;
    // Where the stream must stand after the exception: 0 if nothing was read, or just behind a
    // count that was read whole before its body fell short.
    quint32 pos;
};

CProtocolStream over(const char* hex, quint32 codePage = 0)
{
    return CProtocolStream(QByteArray::fromHex(hex), codePage);
}

} // namespace

TEST(PackedFieldCodec, WritersAppendTheWireBytes)
{
    const QByteArray guid = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // 6950 is 0x1B26 and is written 26 1b. WriteString has a 4-byte count and, for an empty or
    // null text, one filler byte 0x30. The byte, word and unicode fields write nothing at all for
    // a null value, so a reader expecting the field would take the next one's bytes. The unicode
    // count is in UTF-16 units: "AB" has count 2 and four bytes. Dates are whole seconds in 8
    // bytes, cut toward zero: -1500 ms becomes -1, where rounding down would give -2.
    const WriteCase cases[] = {
        {"int -2", 0, [](auto& s) { s.WriteInt(-2); }, "feffffff"},
        {"ushort 6950", 0, [](auto& s) { s.WriteUShort(6950); }, "261b"},
        {"longlong 1", 0, [](auto& s) { s.WriteLongLong(1); }, "0100000000000000"},
        {"short -2", 0, [](auto& s) { s.WriteShort(-2); }, "feff"},
        {"uint", 0, [](auto& s) { s.WriteUInt(0x01020304u); }, "04030201"},
        {"char", 0, [](auto& s) { s.WriteChar(0xFF); }, "ff"},
        {"char repeated", 0, [](auto& s) { s.WriteChar(7, 3); }, "070707"},
        {"date cut toward zero", 0,
         [](auto& s) { s.WriteDataTime(QDateTime::fromMSecsSinceEpoch(1700000000999LL, Qt::UTC)); },
         "00f1536500000000"},
        {"date before 1970 cut toward zero", 0,
         [](auto& s) { s.WriteDataTime(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)); }, "ffffffffffffffff"},
        {"missing date", 0, [](auto& s) { s.WriteDataTime(QDateTime()); }, "0000000000000000"},
        {"guid", 0, [&](auto& s) { s.WriteGUID(guid); }, "00112233445566778899aabbccddeeff"},
        {"short guid padded", 0, [](auto& s) { s.WriteGUID("ab"); }, "61620000000000000000000000000000"},
        {"empty string", 0, [](auto& s) { s.WriteString(QStringLiteral("")); }, "0000000030"},
        {"missing string", 0, [](auto& s) { s.WriteString(QString()); }, "0000000030"},
        {"utf8 string", 0, [](auto& s) { s.WriteString(QString::fromUtf8("é")); }, "02000000c3a9"},
        {"byte string", 0, [](auto& s) { s.WriteByteString("AB"); }, "024142"},
        {"missing byte string", 0, [](auto& s) { s.WriteByteString(QString()); }, ""},
        {"device id on a writing stream", 0, [](auto& s) { s.WriteByteEncodingString("dev-01"); }, "066465762d3031"},
        {"encoding string in gb18030", CodePage::kGb18030,
         [](auto& s) { s.WriteByteEncodingString(QString::fromUtf8("中")); }, "02d6d0"},
        {"missing encoding string", 0, [](auto& s) { s.WriteByteEncodingString(QString()); }, ""},
        {"unconvertible encoding string", 0, [](auto& s) { s.WriteByteEncodingString(kLoneLowSurrogate); }, "00"},
        {"word string", 0, [](auto& s) { s.WriteWordString("AB"); }, "02004142"},
        {"unicode string", 0, [](auto& s) { s.WriteWordUnicodeString("AB"); }, "020041004200"},
        {"empty unicode string", 0, [](auto& s) { s.WriteWordUnicodeString(QStringLiteral("")); }, "0000"},
        {"missing unicode string", 0, [](auto& s) { s.WriteWordUnicodeString(QString()); }, ""},
        {"word data", 0, [](auto& s) { s.WriteWordData(QByteArray::fromHex("0102")); }, "02000102"},
        {"empty word data", 0, [](auto& s) { s.WriteWordData(QByteArray("")); }, "0000"},
        {"missing word data", 0, [](auto& s) { s.WriteWordData(QByteArray()); }, ""},
        {"mem", 0, [](auto& s) { s.WriteMem(QByteArray::fromHex("0102")); }, "0102"},
        {"empty mem", 0, [](auto& s) { s.WriteMem(QByteArray("")); }, ""},
    };
    for (const auto& c : cases) {
        CProtocolStream stream(QByteArray(), c.codePage);
        c.write(stream);
        EXPECT_EQ(stream.GetData().toHex(), QByteArray(c.hex)) << c.name;
    }
}

// A count field limits its body, and text must not be cut inside a character. In a 1-byte count
// 127 two-byte characters take 254 bytes, and a 128th would need 256.
TEST(PackedFieldCodec, OverlongFieldsAreCutToTheirCountAtACharacterBoundary)
{
    CProtocolStream stream;
    stream.WriteByteString(QString(300, 'a'));
    stream.WriteByteString(QString(200, QChar(0xE9))); // two UTF-8 bytes each: 127 fit
    // 65534 units plus a pair make 65536, one over the 2-byte count. Cutting at 65535 would leave
    // half of the pair, so the whole emoji is dropped.
    stream.WriteWordUnicodeString(QString(65534, 'a') + QString::fromUtf8("😀"));
    stream.WriteWordData(QByteArray(70000, 'x'));

    CProtocolStream reader(stream.GetData(), 0);
    EXPECT_EQ(reader.ReadByteString(), QString(255, 'a'));
    EXPECT_EQ(reader.ReadByteString(), QString(127, QChar(0xE9)));
    EXPECT_EQ(reader.ReadWordUnicodeString(), QString(65534, 'a'));
    EXPECT_EQ(reader.ReadWordData(), QByteArray(65535, 'x'));
    // Ending exactly at the end shows that each written count agrees with the bytes that follow
    // it; a wrong one would shift the later fields.
    EXPECT_EQ(reader.GetPos(), quint32(reader.GetLength()));
}

TEST(PackedFieldCodec, FixedWidthReadersSignExtendAndAdvance)
{
    CProtocolStream ff = over("ff");
    EXPECT_EQ(ff.ReadChar(), -1);
    // Reads the same byte again, now unsigned: 0xFF is -1 or 255 depending only on the reader.
    ff.SetPos(0);
    EXPECT_EQ(ff.ReadUChar(), 255);
    EXPECT_EQ(ff.GetPos(), 1u);

    CProtocolStream s = over("feff"
                             "feff"
                             "feffffff"
                             "feffffff"
                             "feffffffffffffff"
                             "ffffffffffffffff");
    EXPECT_EQ(s.ReadShort(), -2);
    EXPECT_EQ(s.ReadUShort(), 0xFFFE);
    EXPECT_EQ(s.ReadInt(), -2);
    EXPECT_EQ(s.ReadUInt32(), 0xFFFFFFFEu);
    EXPECT_EQ(s.ReadLongLong(), -2);
    EXPECT_EQ(s.ReadDateTime(), QDateTime::fromSecsSinceEpoch(-1, Qt::UTC));
    // 2 + 2 + 4 + 4 + 8 + 8 bytes, the sum of the widths read above.
    EXPECT_EQ(s.GetPos(), 28u);
}

TEST(PackedFieldCodec, TextReadersGiveTextNullOrEmptyAndMovePastTheField)
{
    const auto str = [](CProtocolStream& s) { return s.ReadString(); };
    const auto byteStr = [](CProtocolStream& s) { return s.ReadByteString(); };
    const auto wordStr = [](CProtocolStream& s) { return s.ReadWordString(); };
    const auto unicode = [](CProtocolStream& s) { return s.ReadWordUnicodeString(); };
    // Count 0 gives an empty text from ReadString but a null one from the other readers, so an
    // empty unicode string written out comes back null. Negative counts in ReadString are treated
    // as 0, and the filler byte is still consumed: 4 + 1 = 5. A zero byte ends the text but not
    // the field: count 3 over 61 00 62 gives "a" and position 7. Byte strings count bytes even in
    // UTF-16, so "AB" there has count 4, against 2 in the unicode field.
    const TextReadCase cases[] = {
        {"empty string and filler", "0000000030", 0, str, QStringLiteral(""), 5},
        {"negative count", "ffffffff30", 0, str, QStringLiteral(""), 5},
        {"string up to the zero byte", "03000000610062", 0, str, QStringLiteral("a"), 7},
        {"string that does not decode", "02000000c328", 0, str, std::nullopt, 6},
        {"unicode AB", "020041004200", 0, unicode, QStringLiteral("AB"), 6},
        {"unicode count 0 is null", "0000", 0, unicode, std::nullopt, 2},
        {"byte string count 0 is null", "00", CodePage::kGb18030, byteStr, std::nullopt, 1},
        {"byte string gb18030", "02d6d0", CodePage::kGb18030, byteStr, QString::fromUtf8("中"), 3},
        {"byte string up to the zero byte", "04d6d00041", CodePage::kGb18030, byteStr, QString::fromUtf8("中"), 5},
        {"byte string that does not decode", "01ff", CodePage::kGb18030, byteStr, std::nullopt, 2},
        {"byte string utf16", "0441004200", CodePage::kUtf16, byteStr, QStringLiteral("AB"), 5},
        {"byte string utf16 up to the zero unit", "06410000004200", CodePage::kUtf16, byteStr, QStringLiteral("A"), 7},
        {"byte string on a stream without code page", "03646576", 0, byteStr, QStringLiteral("dev"), 4},
        {"word string", "02004142", 0, wordStr, QStringLiteral("AB"), 4},
        {"word string count 0 is null", "0000", 0, wordStr, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        CProtocolStream stream = over(c.hex, c.codePage);
        const QString text = c.read(stream);
        if (c.text) {
            EXPECT_EQ(text, *c.text) << c.name;
            // QString compares null and empty as equal, so the comparison above cannot tell them
            // apart; this check does.
            EXPECT_FALSE(text.isNull()) << c.name;
        } else {
            EXPECT_TRUE(text.isNull()) << c.name;
        }
        EXPECT_EQ(stream.GetPos(), c.pos) << c.name;
    }
}

TEST(PackedFieldCodec, BlockReaders)
{
    CProtocolStream s = over("02000102"
                             "0000"
                             "00112233445566778899aabbccddeeff"
                             "ab");
    EXPECT_EQ(s.ReadWordData(), QByteArray::fromHex("0102"));
    // A block of count 0 comes back null, unlike ReadMem(0) further down, which gives an empty
    // array that is not null.
    EXPECT_TRUE(s.ReadWordData().isNull());
    EXPECT_EQ(s.ReadGUID(), QByteArray::fromHex("00112233445566778899aabbccddeeff"));

    const QByteArray none = s.ReadMem(0);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull());
    // 4 bytes for the first block, 2 for the empty one's count and 16 for the GUID; reading zero
    // bytes moved nothing.
    EXPECT_EQ(s.GetPos(), 22u);
    EXPECT_EQ(s.ReadMemNew(1), QByteArray::fromHex("ab"));
    EXPECT_EQ(s.GetPos(), 23u);
}

TEST(PackedFieldCodec, ShortReadRaisesAndKeepsOnlyTheWholePartsRead)
{
    // A fixed-width field is read whole or not at all. A counted field is two reads, so its count
    // stays consumed when the body is short: "0361" promises 3 bytes, holds 1 and leaves the
    // position at 1. For the unicode field the count 2 means 4 bytes, of which 2 are present. A
    // negative length is refused like one that is too long.
    const ShortReadCase cases[] = {
        {"int over 3 bytes", "010203", [](auto& s) { s.ReadInt(); }, 0},
        {"uint over 3 bytes", "010203", [](auto& s) { s.ReadUInt32(); }, 0},
        {"char over nothing", "", [](auto& s) { s.ReadChar(); }, 0},
        {"uchar over nothing", "", [](auto& s) { s.ReadUChar(); }, 0},
        {"longlong over 7 bytes", "01020304050607", [](auto& s) { s.ReadLongLong(); }, 0},
        {"date over 4 bytes", "01020304", [](auto& s) { s.ReadDateTime(); }, 0},
        {"guid over 15 bytes", "00112233445566778899aabbccddee", [](auto& s) { s.ReadGUID(); }, 0},
        {"string body cut", "050000006162", [](auto& s) { s.ReadString(); }, 4},
        {"empty string without filler", "00000000", [](auto& s) { s.ReadString(); }, 4},
        {"byte string body cut", "0361", [](auto& s) { s.ReadByteString(); }, 1},
        {"word string body cut", "030061", [](auto& s) { s.ReadWordString(); }, 2},
        {"unicode body cut", "02004100", [](auto& s) { s.ReadWordUnicodeString(); }, 2},
        {"word data body cut", "030001", [](auto& s) { s.ReadWordData(); }, 2},
        {"mem past the end", "010203", [](auto& s) { s.ReadMem(4); }, 0},
        {"mem of a negative count", "010203", [](auto& s) { s.ReadMem(-1); }, 0},
    };
    for (const auto& c : cases) {
        CProtocolStream stream = over(c.hex);
        EXPECT_THROW(c.read(stream), RangeException) << c.name;
        EXPECT_EQ(stream.GetPos(), c.pos) << c.name;
    }
}

TEST(PackedFieldCodec, PositionOutsideTheBufferRaisesAStandardRangeError)
{
    // 4 is just behind the last byte, 0x80000000 would be negative as a signed 32-bit number, and
    // 0xFFFFFFFF plus one wraps to 0 in 32 bits. The bounds check has to hold for all three.
    // SetPos accepts them; the read is what raises.
    for (quint32 pos : {4u, 0x80000000u, 0xFFFFFFFFu}) {
        CProtocolStream stream = over("01020304");
        stream.SetPos(pos);
        EXPECT_THROW(stream.ReadChar(), std::out_of_range) << pos;
        EXPECT_EQ(stream.GetPos(), pos);
    }
}

TEST(PackedFieldCodec, EveryFieldKindSurvivesARoundTrip)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QByteArray guid = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // Mixes characters inside and outside the basic plane, so the emoji takes a surrogate pair in
    // UTF-16 and four bytes in both UTF-8 and GB18030.
    const QString chinese = QString::fromUtf8("歌曲 😀");

    CProtocolStream out(QByteArray(), CodePage::kGb18030);
    // Values are chosen to show a wrong width or sign: 60000 and 4000000000 exceed the signed
    // ranges of their fields, and -5000000000 does not fit in 32 bits.
    out.WriteChar(0x80);
    out.WriteShort(-300);
    out.WriteUShort(60000);
    out.WriteInt(-70000);
    out.WriteUInt(4000000000u);
    out.WriteLongLong(-5000000000LL);
    out.WriteDataTime(when);
    out.WriteGUID(guid);
    out.WriteString(chinese);
    out.WriteByteEncodingString(chinese);
    out.WriteWordUnicodeString(chinese);
    out.WriteWordData(QByteArray::fromHex("00ff"));
    out.WriteMem("tail");

    // Fields carry no type or code page, so the reader must use the same code page and read in the
    // order of writing.
    CProtocolStream in(out.GetData(), CodePage::kGb18030);
    EXPECT_EQ(in.ReadChar(), -128);
    EXPECT_EQ(in.ReadShort(), -300);
    EXPECT_EQ(in.ReadUShort(), 60000);
    EXPECT_EQ(in.ReadInt(), -70000);
    EXPECT_EQ(in.ReadUInt32(), 4000000000u);
    EXPECT_EQ(in.ReadLongLong(), -5000000000LL);
    EXPECT_EQ(in.ReadDateTime(), when);
    EXPECT_EQ(in.ReadGUID(), guid);
    EXPECT_EQ(in.ReadString(), chinese);
    EXPECT_EQ(in.ReadByteString(), chinese);
    EXPECT_EQ(in.ReadWordUnicodeString(), chinese);
    EXPECT_EQ(in.ReadWordData(), QByteArray::fromHex("00ff"));
    // WriteMem stores no count, so the reader has to know the length, here 4.
    EXPECT_EQ(in.ReadMem(4), "tail");
    EXPECT_EQ(in.GetPos(), quint32(in.GetLength()));
}

TEST(MemoryStream, BufferAccess)
{
    CMemoryStream stream(QByteArray::fromHex("0102"));
    stream.AppendBytes("\x03\x04", 2);
    // A negative length appends nothing: the 05 in the result appears once, from the AppendData
    // call below.
    stream.AppendBytes("\x05", -1);
    stream.AppendData(QByteArray::fromHex("05"));
    EXPECT_EQ(stream.GetData().toHex(), "0102030405");
    EXPECT_EQ(stream.GetLength(), 5);

    char first[3] = {};
    // GetBytes copies from the start of the buffer whatever the position is, and leaves the
    // position alone; with 4 set here it still returns 01 02 03.
    stream.SetPos(4);
    stream.GetBytes(first, 3);
    EXPECT_EQ(QByteArray(first, 3).toHex(), "010203");
    EXPECT_EQ(stream.GetPos(), 4u);

    char all[6] = {};
    // Asking for 6 of the 5 bytes raises instead of copying what there is.
    EXPECT_THROW(stream.GetBytes(all, 6), RangeException);

    stream.GetData()[0] = 'x'; // the buffer itself, not a copy
    EXPECT_EQ(stream.GetData().at(0), 'x');
}
