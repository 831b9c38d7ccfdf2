/*
 * Turns text into bytes of a chosen encoding, then escapes those bytes, so the same character
 * escapes differently by encoding: "é" becomes "%C3%A9" through UTF-8. The three UTF-8 entry
 * points share one path.
 */
#include "foundation/OAURLEncodingAdditions.h"

#include "foundation/StringTool.h"

QString OAURLEncodingAdditions::percentEscaped(const QByteArray& bytes)
{
    // Qt leaves exactly the unreserved characters (letters, digits, - _ . ~) and writes
    // upper-case hexadecimal digits.
    return QString::fromLatin1(bytes.toPercentEncoding());
}

QString OAURLEncodingAdditions::utf8Encoding(const QString& text)
{
    if (text.isNull())
        return {};
    return percentEscaped(text.toUtf8());
}

QString OAURLEncodingAdditions::URLEncodedString(const QString& text) { return utf8Encoding(text); }

QString OAURLEncodingAdditions::utf8EncodingWithoutSpace(const QString& text) { return utf8Encoding(text); }

QString OAURLEncodingAdditions::gbEncoding(const QString& text)
{
    const QByteArray bytes = StringTool::Unicode2GBK(text);
    // A null conversion is passed on as null, so callers can tell failure from escaped text.
    if (bytes.isNull())
        return {};
    return percentEscaped(bytes);
}

// Works on a copy, as remove() edits in place; tabs and line breaks stay.
QString OAURLEncodingAdditions::fitNSString(const QString& text) { return QString(text).remove(QLatin1Char(' ')); }
