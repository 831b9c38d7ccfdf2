/*
 * Packs values into a byte stream and reads them back field by field. The stream carries no tags,
 * so fields must be read in the order and with the types they were written. Reads go through
 * claim(), which checks the range before it moves the position. Counted byte texts share two
 * templates, whose Count type sets both the width of the count and the longest field; CodePage
 * does the conversion.
 */
#include "foundation/CBitConvert.h"

#include "foundation/CodePage.h"
#include "foundation/RangeException.h"

#include <string>

namespace {

constexpr qsizetype kWordCountLimit = 0xFFFF;
constexpr qsizetype kGuidLength = 16;

// Encoding 0 stands for the default code page.
quint32 effectiveCodePage(quint32 encoding) { return encoding == 0 ? CBitConvert::defaultCodePage() : encoding; }

// The text's bytes in the code page, cut after the last whole character that fits the limit;
// nullopt when the text does not convert.
std::optional<QByteArray> encodeWithin(const QString& text, quint32 codePage, qsizetype limit)
{
    auto bytes = CodePage::encode(text, codePage);
    if (!bytes || bytes->size() <= limit)
        return bytes;
    // Too long as a whole, so the text is encoded again character by character until the next one
    // would pass the limit. With a limit of 255 in UTF-8, a text of 200 two-byte characters stops
    // after 127 of them, at 254 bytes.
    QByteArray cut;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is converted in one go, since neither half is a character by itself.
        const qsizetype units = text[i].isHighSurrogate() ? 2 : 1;
        const auto character = CodePage::encode(text.mid(i, units), codePage);
        if (!character || cut.size() + character->size() > limit)
            break;
        cut += *character;
        i += units;
    }
    return cut;
}

// Counted byte texts are zero-terminated inside their field: up to the first zero byte, or the
// first zero code unit for UTF-16, whose characters mostly hold a zero byte.
QByteArray untilTerminator(const QByteArray& bytes, quint32 codePage)
{
    if (codePage != CodePage::kUtf16)
        return bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    // Steps of two keep to code unit boundaries: in 41 00 00 42 the two zero bytes belong to
    // different units and end nothing.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0')
            return bytes.left(i);
    }
    return bytes;
}

template <typename Count> void writeCountedText(const QString& value, QByteArray& out, quint32 encoding)
{
    // A null text leaves not even a count, while an empty one leaves the count 0. The stream does
    // not show that a field was left out, so the reading side has to know it.
    if (value.isNull())
        return;
    // Count(~Count(0)) is the highest count the field can hold, 255 for quint8 and 65,535 for
    // quint16. The outer cast is needed because ~ widens a narrow type to int and would give -1.
    const QByteArray bytes =
        encodeWithin(value, effectiveCodePage(encoding), qsizetype(Count(~Count(0)))).value_or(QByteArray());
    CBitConvert::toLittleEndian<Count>(Count(bytes.size()), out);
    out.append(bytes);
}

template <typename Count> QString readCountedText(const QByteArray& input, quint32 encoding, qint32& pos)
{
    const Count count = CBitConvert::fromLittleEndian<Count>(input, pos);
    if (count == 0)
        return QString();
    const quint32 codePage = effectiveCodePage(encoding);
    // The whole counted field is consumed even when a zero byte ends the text earlier, so pos
    // lands on the next field.
    const QByteArray bytes = CBitConvert::take(input, pos, count);
    return CodePage::decode(untilTerminator(bytes, codePage), codePage).value_or(QString());
}

} // namespace

quint32 CBitConvert::defaultCodePage() { return CodePage::kUtf8; }

// The pointer returned looks into input's own buffer and holds only while input lives unchanged;
// take() copies the bytes instead.
const char* CBitConvert::claim(const QByteArray& input, qint32& pos, qint64 count)
{
    // Comparing count with what is left, in 64 bits, avoids a sum that could overflow. With 10
    // bytes and pos 8, a count of 2 passes and 3 raises; a count of 0 at the very end passes.
    if (pos < 0 || count < 0 || count > qint64(input.size()) - pos) {
        throw RangeException("read of " + std::to_string(count) + " bytes at " + std::to_string(pos)
                             + " is outside a buffer of " + std::to_string(input.size()) + " bytes");
    }
    const char* bytes = input.constData() + pos;
    pos += qint32(count);
    return bytes;
}

QByteArray CBitConvert::take(const QByteArray& input, qint32& pos, qint64 count)
{
    const char* bytes = claim(input, pos, count);
    return QByteArray(bytes, qsizetype(count));
}

void CBitConvert::ToCharArray(qint8 value, QByteArray& inoutput) { toLittleEndian(value, inoutput); }
qint8 CBitConvert::FromCharArray(const QByteArray& input, qint32& output)
{
    return fromLittleEndian<qint8>(input, output);
}
void CBitConvert::ToByteArray(quint8 value, QByteArray& inoutput) { toLittleEndian(value, inoutput); }
quint8 CBitConvert::FromByteArray(const QByteArray& input, qint32& output)
{
    return fromLittleEndian<quint8>(input, output);
}
// The fixed-width fields differ only in their type; 258 as a 16-bit field is the bytes 02 01.
void CBitConvert::ToShortArray(qint16 value, QByteArray& inoutput) { toLittleEndian(value, inoutput); }
qint16 CBitConvert::FromShortArray(const QByteArray& input, qint32& output)
{
    return fromLittleEndian<qint16>(input, output);
}
void CBitConvert::ToUShortArray(quint16 value, QByteArray& inoutput) { toLittleEndian(value, inoutput); }
quint16 CBitConvert::FromUShortArray(const QByteArray& input, qint32& output)
{
    return fromLittleEndian<quint16>(input, output);
}
void CBitConvert::ToIntArray(qint32 value, QByteArray& inoutput) { toLittleEndian(value, inoutput); }
qint32 CBitConvert::FromIntArray(const QByteArray& input, qint32& output)
{
    return fromLittleEndian<qint32>(input, output);
}
void CBitConvert::ToUIntArray(quint32 value, QByteArray& inoutput) { toLittleEndian(value, inoutput); }
void CBitConvert::ToLongLongArray(qint64 value, QByteArray& inoutput) { toLittleEndian(value, inoutput); }
qint64 CBitConvert::FromLongLongArray(const QByteArray& input, qint32& output)
{
    return fromLittleEndian<qint64>(input, output);
}

// A moment 1,500 ms before 1970 is written as -1, not -2.
void CBitConvert::ToDateTimeArray(const QDateTime& value, QByteArray& inoutput)
{
    // Integer division cuts toward zero, also before 1970.
    toLittleEndian<qint64>(value.isValid() ? value.toMSecsSinceEpoch() / 1000 : 0, inoutput);
}

QDateTime CBitConvert::FromDateTimeArray(const QByteArray& input, qint32& output)
{
    // An invalid date was written as 0 and so reads back as the valid start of 1970.
    return QDateTime::fromSecsSinceEpoch(fromLittleEndian<qint64>(input, output), Qt::UTC);
}

void CBitConvert::ToGUIDArray(const QByteArray& value, QByteArray& inoutput)
{
    inoutput.append(value.left(kGuidLength));
    // A 5-byte value gets 11 zero bytes; from 16 bytes on, nothing is added.
    inoutput.append(kGuidLength - qMin(value.size(), kGuidLength), '\0');
}

QByteArray CBitConvert::FromGUIDArray(const QByteArray& input, qint32& output)
{
    return take(input, output, kGuidLength);
}

void CBitConvert::ToStringArray(const QString& value, QByteArray& inoutput)
{
    const QByteArray bytes = CodePage::encode(value, CodePage::kUtf8).value_or(QByteArray());
    // The count stays 0 although the filler follows, so an empty text takes five bytes in all.
    toLittleEndian<qint32>(qint32(bytes.size()), inoutput);
    // An empty text still takes one byte on the wire, the filler '0'.
    inoutput.append(bytes.isEmpty() ? QByteArray("0") : bytes);
}

QString CBitConvert::FromStringArray(const QByteArray& input, qint32& output)
{
    const qint32 count = fromLittleEndian<qint32>(input, output);
    if (count <= 0) {
        // The filler is claimed like any other byte: a stream that ends right after the count
        // raises RangeException.
        claim(input, output, 1);
        return QStringLiteral("");
    }
    const QByteArray bytes = take(input, output, count);
    return CodePage::decode(untilTerminator(bytes, CodePage::kUtf8), CodePage::kUtf8).value_or(QString());
}

void CBitConvert::ToByteStringArray(const QString& value, QByteArray& inoutput)
{
    writeCountedText<quint8>(value, inoutput, defaultCodePage());
}

void CBitConvert::ToByteStringArray(const QString& value, QByteArray& inoutput, quint32 encoding)
{
    writeCountedText<quint8>(value, inoutput, encoding);
}

QString CBitConvert::FromByteStringArray(const QByteArray& input, quint32 srcDataEncoding, qint32& output)
{
    return readCountedText<quint8>(input, srcDataEncoding, output);
}

void CBitConvert::ToWordStringArray(const QString& value, QByteArray& inoutput)
{
    writeCountedText<quint16>(value, inoutput, defaultCodePage());
}

QString CBitConvert::FromWordStringArray(const QByteArray& input, quint32 srcDataEncoding, qint32& output)
{
    return readCountedText<quint16>(input, srcDataEncoding, output);
}

void CBitConvert::ToWordUnicodeStringArray(const QString& value, QByteArray& inoutput)
{
    if (value.isNull())
        return;
    // The limit counts code units, not bytes, so the longest field takes 2 + 2 * 65,535 = 131,072
    // bytes.
    qsizetype units = qMin(value.size(), kWordCountLimit);
    // Only a text that was cut can lose a unit here; one that fits keeps its last unit, whatever
    // it is.
    if (units < value.size() && value[units - 1].isHighSurrogate())
        --units; // keep a cut from splitting a surrogate pair
    toLittleEndian<quint16>(quint16(units), inoutput);
    // Kept as an offset, and data() is asked for after the resize, because growing may move the
    // buffer.
    const qsizetype at = inoutput.size();
    inoutput.resize(at + units * 2);
    qToLittleEndian<quint16>(value.constData(), units, inoutput.data() + at);
}

QString CBitConvert::FromWordUnicodeStringArray(const QByteArray& input, qint32& output)
{
    const quint16 units = fromLittleEndian<quint16>(input, output);
    if (units == 0)
        return QString();
    // The range is checked before the text is allocated. Zero code units are kept: this reader has
    // no terminator, unlike the byte text readers.
    const char* bytes = claim(input, output, qint64(units) * 2);
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes, units, text.data());
    return text;
}

void CBitConvert::ToWordDataArray(const QByteArray& value, QByteArray& inoutput)
{
    // A null block writes nothing and an empty one the count 0, which FromWordDataArray() reads
    // back as null.
    if (value.isNull())
        return;
    const QByteArray bytes = value.left(kWordCountLimit);
    toLittleEndian<quint16>(quint16(bytes.size()), inoutput);
    inoutput.append(bytes);
}

QByteArray CBitConvert::FromWordDataArray(const QByteArray& input, qint32& output)
{
    const quint16 count = fromLittleEndian<quint16>(input, output);
    if (count == 0)
        return QByteArray();
    return take(input, output, count);
}

// No count goes with the bytes, so the reading side must know their length by other means.
void CBitConvert::ToDataArray(const QByteArray& value, QByteArray& inoutput) { inoutput.append(value); }
