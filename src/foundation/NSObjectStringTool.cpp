/*
 * Parses the text digit by digit, so one stray character makes the whole result 0.
 */
#include "foundation/NSObjectStringTool.h"

#include <limits>

int NSObjectStringTool::mxIntValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    const QString text = value.toString().trimmed();
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        ++i;
    if (i == text.size())
        return 0;
    // One above the largest int, since the negative range reaches one further: 99999999999 is held
    // at 2147483648, giving -2147483648 with a minus and 2147483647 without.
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return 0;
        magnitude = qMin(magnitude * 10 + (c - '0'), kLimit); // held, so it cannot overflow
    }
    if (negative)
        return int(-magnitude);
    return int(qMin(magnitude, kLimit - 1));
}
