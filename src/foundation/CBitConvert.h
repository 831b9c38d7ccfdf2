#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtEndian>

// Writers and readers of the packed fields of the binary service protocol: little-endian
// integers, counted texts and byte blocks, one after the other with no tags or padding.
//
// Writers (To...) append one field to the end of `inoutput`. Readers (From...) read one field of
// `input` at `output`, the read position, and advance it past what they consumed. A field that
// runs past the end raises RangeException; the position then keeps the advance of the parts of
// the field read in full (for a counted field, its count) and stays at the part that failed.
//
// Missing values are null Qt values: a null QString or QByteArray, an invalid QDateTime. The
// 16-bit and 8-bit counted readers give a null result for a count of 0; every text reader gives
// a null result for bytes that do not decode.
//
// Counted texts and blocks longer than their count field can say are cut to its limit (255 or
// 65,535 bytes or code units), at a character boundary for texts, so the stream stays readable.
class CBitConvert {
public:
    CBitConvert() = delete;

    // Code page of counted byte texts when none is given: UTF-8, which writes ASCII texts (the
    // device identifier) byte for byte and every other text without loss.
    static quint32 defaultCodePage();

    static void ToCharArray(qint8 value, QByteArray& inoutput);
    static qint8 FromCharArray(const QByteArray& input, qint32& output);
    static void ToByteArray(quint8 value, QByteArray& inoutput);
    static quint8 FromByteArray(const QByteArray& input, qint32& output);
    static void ToShortArray(qint16 value, QByteArray& inoutput);
    static qint16 FromShortArray(const QByteArray& input, qint32& output);
    static void ToUShortArray(quint16 value, QByteArray& inoutput);
    static quint16 FromUShortArray(const QByteArray& input, qint32& output);
    static void ToIntArray(qint32 value, QByteArray& inoutput);
    static qint32 FromIntArray(const QByteArray& input, qint32& output);
    static void ToUIntArray(quint32 value, QByteArray& inoutput);
    static void ToLongLongArray(qint64 value, QByteArray& inoutput);
    static qint64 FromLongLongArray(const QByteArray& input, qint32& output);

    // Whole seconds since 1970-01-01 UTC as a signed 64-bit field, cut toward zero; an invalid
    // date is written as 0. The reader gives a UTC date.
    static void ToDateTimeArray(const QDateTime& value, QByteArray& inoutput);
    static QDateTime FromDateTimeArray(const QByteArray& input, qint32& output);

    // 16 bytes as given; a shorter value is padded with zero bytes and a longer one cut, so the
    // field keeps its width.
    static void ToGUIDArray(const QByteArray& value, QByteArray& inoutput);
    static QByteArray FromGUIDArray(const QByteArray& input, qint32& output);

    // UTF-8 with a signed 32-bit byte count. An empty or missing text (or one that is not
    // well-formed) is the count 0 and the filler byte '0'. The reader gives an empty text for a
    // count of 0 or less (and skips the filler), else the bytes up to the first zero byte.
    static void ToStringArray(const QString& value, QByteArray& inoutput);
    static QString FromStringArray(const QByteArray& input, qint32& output);

    // Byte text with an 8-bit count, in the given code page (CFStringEncoding numbering). A
    // missing text writes nothing; a text that does not convert writes the count 0 alone.
    static void ToByteStringArray(const QString& value, QByteArray& inoutput);
    static void ToByteStringArray(const QString& value, QByteArray& inoutput, quint32 encoding);
    // Decoding stops at the first zero character (a zero byte, or a zero code unit in UTF-16).
    static QString FromByteStringArray(const QByteArray& input, quint32 srcDataEncoding, qint32& output);

    // Byte text with a 16-bit count; otherwise as the 8-bit kind.
    static void ToWordStringArray(const QString& value, QByteArray& inoutput);
    static QString FromWordStringArray(const QByteArray& input, quint32 srcDataEncoding, qint32& output);

    // UTF-16 with a 16-bit count of code units, each little-endian. A missing text writes
    // nothing; an empty one the count 0 alone.
    static void ToWordUnicodeStringArray(const QString& value, QByteArray& inoutput);
    static QString FromWordUnicodeStringArray(const QByteArray& input, qint32& output);

    // Byte block with a 16-bit count. A missing block writes nothing.
    static void ToWordDataArray(const QByteArray& value, QByteArray& inoutput);
    static QByteArray FromWordDataArray(const QByteArray& input, qint32& output);

    // The bytes alone.
    static void ToDataArray(const QByteArray& value, QByteArray& inoutput);

    // The range-checked read under every reader: `count` bytes of `input` at `pos`, which then
    // moves past them. Raises RangeException, moving nothing, when they are not all there.
    static const char* claim(const QByteArray& input, qint32& pos, qint64 count);
    static QByteArray take(const QByteArray& input, qint32& pos, qint64 count);

    template <typename T> static T fromLittleEndian(const QByteArray& input, qint32& pos)
    {
        return qFromLittleEndian<T>(claim(input, pos, sizeof(T)));
    }

    template <typename T> static void toLittleEndian(T value, QByteArray& out)
    {
        char bytes[sizeof(T)];
        qToLittleEndian<T>(value, bytes);
        out.append(bytes, qsizetype(sizeof(T)));
    }
};
