#pragma once

#include <QByteArray>
#include <QString>

// Text escaping and code-page conversion used all over the application. A missing text is a null
// QString; a conversion that cannot be made gives a null QByteArray / null QString.
class StringTool {
public:
    StringTool() = delete;

    // Every "'" doubled, for use inside a quoted SQL literal; a null text gives the empty text.
    static QString ReToSQLStr(const QString& text);
    // "%" first (so later escapes are not escaped again), then + space / ? # & =.
    static QString ReToURLStr(const QString& text);
    // True for a null text or one that holds only white space and line breaks.
    static bool isEmptyStr(const QString& text);

    // The text's GB 18030 bytes; null when a character has no GB 18030 form.
    static QByteArray Unicode2GBK(const QString& text);
    // The text's UTF-16 bytes, little-endian, without a byte-order mark; null for a text that is
    // not well-formed (a lone surrogate).
    static QByteArray GBK2Unicode(const QString& text);
    // The text through GB 18030 bytes and back; null when it has no GB 18030 form.
    static QString Unicode2GBKString(const QString& text);
    // The text through UTF-16 bytes and back; null for a text that is not well-formed.
    static QString GBK2UnicodeString(const QString& text);
};
