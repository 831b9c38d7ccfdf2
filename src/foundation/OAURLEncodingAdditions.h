#pragma once

#include <QByteArray>
#include <QString>

// Percent escaping of texts for URLs. Every byte other than an ASCII letter, a digit or one of
// - _ . ~ becomes "%" and two upper-case hexadecimal digits; the reserved characters
// !*'();:@&=+$,/?%#[] and the space are among them.
class OAURLEncodingAdditions {
public:
    OAURLEncodingAdditions() = delete;

    // Escaped over the UTF-8 bytes.
    static QString utf8Encoding(const QString& text);
    static QString URLEncodedString(const QString& text);
    // The same as utf8Encoding: a space may not stand in a URL, so it is escaped here too.
    static QString utf8EncodingWithoutSpace(const QString& text);
    // Escaped over the GB 18030 bytes; null when a character has no GB 18030 form.
    static QString gbEncoding(const QString& text);
    // The text without any space.
    static QString fitNSString(const QString& text);

    // The escaping of any bytes.
    static QString percentEscaped(const QByteArray& bytes);
};
