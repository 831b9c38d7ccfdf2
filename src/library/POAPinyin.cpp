/*
 * Converts text one UTF-16 unit at a time. The GB 18030 bytes of a unit decide its fate: their
 * count and lead byte say whether it is kept, looked up in the syllable index or dropped. The
 * index and the iconv descriptor are made on first use and then shared by all calls.
 */
#include "library/POAPinyin.h"

#include <QHash>
#include <QMutex>

#include <iconv.h>

namespace {

// The first syllable of the table for every character, built once.
const QHash<char16_t, QString>& syllableOf()
{
    static const QHash<char16_t, QString> index = [] {
        QHash<char16_t, QString> map;
        for (const POAPinyin::Row& row : POAPinyin::pinyinTable()) {
            const QString syllable = QString::fromUtf16(row.syllable);
            for (const char16_t* c = row.characters; *c; ++c)
                if (!map.contains(*c))
                    map.insert(*c, syllable);
        }
        return map;
    }();
    return index;
}

// GB 18030 bytes of one UTF-16 unit; empty when it has none (a lone surrogate half).
QByteArray gb18030Of(char16_t unit)
{
    static QMutex mutex;
    static const iconv_t cd = iconv_open("GB18030", "UTF-16LE");
    // The descriptor carries conversion state, so two threads must not use it at once.
    QMutexLocker lock(&mutex);
    if (cd == iconv_t(-1))
        return {};
    // Puts the descriptor back in its initial state, so that a failed unit can't affect the next
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Low byte first, as UTF-16LE wants: U+4E2D goes in as 0x2D, 0x4E.
    char in[2] = {char(unit & 0xff), char(unit >> 8)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return {};
    return QByteArray(out, int(sizeof out - outLeft));
}

} // namespace

QString POAPinyin::Convert(const QString& text)
{
    // Empty but not null, which keeps the null QString as the mark of a failed unit.
    QString result(QLatin1String(""));
    for (QChar c : text) {
        const QByteArray code = gb18030Of(c.unicode());
        if (code.isEmpty())
            return QString();
        if (code.size() == 1) {
            result += c;
            continue;
        }
        const uchar lead = uchar(code.at(0));
        // A character in this range that the table lacks adds nothing, as value() then gives an
        // empty text.
        if (lead >= 0xB0 && lead <= 0xF7)
            result += syllableOf().value(c.unicode());
    }
    return result.toUpper();
}
