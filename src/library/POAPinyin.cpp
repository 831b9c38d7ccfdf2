#include "library/POAPinyin.h"

#include "foundation/CodePage.h"

#include <QHash>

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
    return CodePage::encode(QString(QChar(unit)), CodePage::kGb18030).value_or(QByteArray());
}

} // namespace

QString POAPinyin::Convert(const QString& text)
{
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
        if (lead >= 0xB0 && lead <= 0xF7)
            result += syllableOf().value(c.unicode());
    }
    return result.toUpper();
}
