#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

struct QMetaObject;

// Number, date and text conversions. A missing text is a null QString; "nil" results are a null
// QString, an invalid QVariant or an invalid QDateTime.
class Str {
public:
    Str() = delete;

    // 0 for a null or empty text; otherwise the number read in the decimal style of the current
    // locale (a qlonglong when it is whole and fits, else a double); invalid when it is no number.
    static QVariant stringToNumber(const QString& text);
    // The names of the properties the class itself declares (not its bases'), in declaration
    // order. Only Q_PROPERTY declarations are visible at run time.
    static QStringList getPropertyListFromClass(const QMetaObject& cls);
    // Formats in the current locale and the local time zone; formats use Qt's date syntax, which
    // reads the usual patterns ("yyyy-MM-dd HH:mm:ss") the same way. Null for an invalid date.
    static QString dateToString(const QDateTime& date, const QString& format);
    // Parses as local time; invalid when the text does not match the format.
    static QDateTime stringToDate(const QString& text, const QString& format);
    // Whole seconds since 1970 (cut toward zero, held to the signed 32-bit range) plus 28,800.
    // An invalid date counts as 1970.
    static qint64 dateToBeijingTimestamp(const QDateTime& date);
    // True when the whole text is a mobile number of the accepted prefixes.
    static bool isMobileWithValue(const QString& text);
    // Escapes a text for a key=value text line: "\" doubled; tab, line feed, form feed and
    // carriage return as \t \n \f \r; ! # : = after a backslash; a space after a backslash
    // when it comes first or escapeSpace is set; other code units below 0x20 or above 0x7E as
    // \uXXXX (upper-case hexadecimal); everything else as it is.
    static QString stringToUnicode(const QString& text, bool escapeSpace);
    // The upper-case hexadecimal digit of the low four bits.
    static QChar toHex(int value);
    // How many UTF-16 code units take exactly three bytes in UTF-8 (surrogates have no form).
    static int countChineseInString(const QString& text);
    // The text percent-escaped over its bytes in the code page (CFStringEncoding number, see
    // CodePage): every byte but ASCII letters, digits and - _ . ~ becomes "%XX". Null when the
    // text has no form in the code page or the code page is unknown.
    static QString URLencode(const QString& text, quint32 cfEncoding);
    // The UTF-8 bytes as two upper-case hexadecimal digits each.
    static QString stringToHexString(const QString& text);
    // Turns "\u" escapes of the text into characters and "\r\n" escapes into line feeds; null
    // when the escaped text does not read as one quoted string.
    static QString replaceUnicode(const QString& text);
    // The byte count divided by 1,024 while it is at least 1,024 and a larger unit ("", K, M, G,
    // T) remains, printed with the given decimals followed by the unit: 1536 with 1 gives "1.5K".
    static QString numberToDiskSizeWithValue(qint64 value, int digits);
};
