// Packed fields of the binary protocol: reads any bytes field by field in an order the input
// chooses, and checks that every writer's field reads back as written.
#include "FuzzCheck.h"

#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The three named code pages are joined by two bare numbers, so the string readers also run with
// values outside the named set.
constexpr quint32 kCodePages[] = {0, CodePage::kUtf16, CodePage::kGb18030, CodePage::kUtf8, 7};

// The values read are thrown away; what counts is that each read either returns or raises
// RangeException. Any other exception leaves the function and ends the run.
void readFields(FuzzedDataProvider& in)
{
    const quint32 codePage = in.PickValueInArray(kCodePages);
    // At most 32 operations. Each byte picks the call by its remainder and also serves as the
    // argument where one is needed: 31 gives 14 and so ReadMem(31), 33 gives 16 and so
    // ReadMem(-33).
    const std::string ops = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 32));
    const std::string bytes = in.ConsumeRandomLengthString(4096);
    CProtocolStream stream(QByteArray(bytes.data(), qsizetype(bytes.size())), codePage);
    try {
        for (const char op : ops) {
            switch (quint8(op) % 17) {
            case 0: stream.ReadChar(); break;
            case 1: stream.ReadUChar(); break;
            case 2: stream.ReadShort(); break;
            case 3: stream.ReadUShort(); break;
            case 4: stream.ReadInt(); break;
            case 5: stream.ReadUInt32(); break;
            case 6: stream.ReadLongLong(); break;
            case 7: stream.ReadDateTime(); break;
            case 8: stream.ReadGUID(); break;
            case 9: stream.ReadString(); break;
            case 10: stream.ReadByteString(); break;
            case 11: stream.ReadWordString(); break;
            case 12: stream.ReadWordUnicodeString(); break;
            case 13: stream.ReadWordData(); break;
            case 14: stream.ReadMem(qint32(quint8(op))); break;
            // The shift puts the position far past the 4096 bytes the stream can hold: the
            // smallest byte that lands here, 15, asks for 251658240, and from 128 up the value no
            // longer fits a signed 32-bit number.
            case 15: stream.SetPos(quint32(quint8(op)) << 24); break;
            default: stream.ReadMem(-qint32(quint8(op))); break;
            }
        }
    } catch (const RangeException&) {
        // The first refused read ends the whole sequence, and it must have left the stream's
        // length as it was.
        FUZZ_CHECK(stream.GetLength() == qint32(bytes.size()));
    }
}

// A text without zero characters (every counted reader stops at the first one), well-formed.
QString textFrom(FuzzedDataProvider& in, size_t maxBytes)
{
    const std::string raw = in.ConsumeRandomLengthString(maxBytes);
    // Malformed sequences become replacement characters here, so any bytes give a text that can be
    // encoded again.
    QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    text.remove(QChar(0));
    return text;
}

// Fields are read back in exactly the order they were written, so a new field has to be added at
// the same place in both lists.
void roundTrip(FuzzedDataProvider& in)
{
    const qint8 c = in.ConsumeIntegral<qint8>();
    const qint16 s = in.ConsumeIntegral<qint16>();
    const quint16 us = in.ConsumeIntegral<quint16>();
    const qint32 i = in.ConsumeIntegral<qint32>();
    const quint32 ui = in.ConsumeIntegral<quint32>();
    const qint64 ll = in.ConsumeIntegral<qint64>();
    // Whole seconds, up to 2^40 either side of 1970; in milliseconds that is still far inside 64
    // bits.
    const qint64 seconds = in.ConsumeIntegralInRange<qint64>(-(qint64(1) << 40), qint64(1) << 40);
    const std::string guidBytes = in.ConsumeBytesAsString(16);
    // A nearly spent input yields fewer than 16 bytes. The rest is filled with zeros, so 3 bytes
    // are followed by 13 zeros and the GUID keeps its full size.
    const QByteArray guid = QByteArray(guidBytes.data(), qsizetype(guidBytes.size())).leftJustified(16, '\0', true);
    const QString text = textFrom(in, 300);
    const QString byteText = textFrom(in, 80).left(60);
    const QString wordText = textFrom(in, 300);
    const std::string block = in.ConsumeRandomLengthString(300);
    const QByteArray data(block.data(), qsizetype(block.size()));
    const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);

    CProtocolStream out;
    // The sign must survive the unsigned writer: -1 is handed over as 255 and has to be read as
    // -1.
    out.WriteChar(quint8(c));
    out.WriteShort(s);
    out.WriteUShort(us);
    out.WriteInt(i);
    out.WriteUInt(ui);
    out.WriteLongLong(ll);
    out.WriteDataTime(date);
    out.WriteGUID(guid);
    out.WriteString(text);
    out.WriteByteString(byteText);
    out.WriteWordString(wordText);
    out.WriteWordUnicodeString(wordText);
    out.WriteWordData(data);
    out.WriteMem(data);

    CProtocolStream back(out.GetData(), 0);
    FUZZ_CHECK(back.ReadChar() == c);
    FUZZ_CHECK(back.ReadShort() == s);
    FUZZ_CHECK(back.ReadUShort() == us);
    FUZZ_CHECK(back.ReadInt() == i);
    FUZZ_CHECK(back.ReadUInt32() == ui);
    FUZZ_CHECK(back.ReadLongLong() == ll);
    FUZZ_CHECK(back.ReadDateTime() == date);
    FUZZ_CHECK(back.ReadGUID() == guid);
    FUZZ_CHECK(back.ReadString() == text);
    FUZZ_CHECK(back.ReadByteString() == byteText);
    FUZZ_CHECK(back.ReadWordString() == wordText);
    FUZZ_CHECK(back.ReadWordUnicodeString() == wordText);
    FUZZ_CHECK(back.ReadWordData() == data);
    // The raw block is read by a size the caller supplies, here taken from the original data.
    FUZZ_CHECK(back.ReadMem(qint32(data.size())) == data);
    // Ending exactly at the end shows that the readers together consumed what the writers
    // produced, with nothing left over.
    FUZZ_CHECK(back.GetPos() == quint32(back.GetLength()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The provider takes this choice from the end of the input. An empty input gives false and
    // goes to roundTrip.
    if (in.ConsumeBool())
        readFields(in);
    else
        roundTrip(in);
    return 0;
}
