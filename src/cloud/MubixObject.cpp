#include "cloud/MubixObject.h"

QString MubixObject::description() const
{
    QString out;
    // The two-argument arg() fills both places in one pass, so a value that itself contains "%1"
    // or "%2" comes out unchanged.
    for (const auto& [name, value] : properties())
        out += QStringLiteral("%1=%2  ").arg(name, value);
    return out;
}

QString MubixObject::dataText(const QByteArray& data)
{
    if (data.isNull())
        return QStringLiteral("(null)");
    QString out = QStringLiteral("<");
    for (int i = 0; i < data.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out += u' ';
        out += QString::fromLatin1(data.mid(i, 1).toHex());
    }
    return out + u'>';
}
