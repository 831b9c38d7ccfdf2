/*
 * Turns colour texts into QColor or packed values, and colours back into texts. The hexadecimal
 * entry points share one parser that yields three integers from 0 to 255 or nothing, and each maps
 * nothing to its own no-colour value. In the other direction the component readers ask for the
 * colour's space model and index a list of values in that space; both text formatters build on
 * those readers.
 */
#include "foundation/UIColorColorEx.h"

#include "foundation/FoundationLog.h"

#include <QDebug>
#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Rgb8 {
    int red;
    int green;
    int blue;
};

std::optional<Rgb8> parseHex(const QString& text)
{
    QString s = text.trimmed().toUpper();
    if (s.size() < 6)
        return std::nullopt;
    // The prefixes are taken off in a fixed order: "0X#FF8000" is accepted, while "#0XFF8000"
    // still has eight characters after losing its "#" and is refused.
    if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return std::nullopt;
    bool ok[3] = {};
    // Each pair of characters is one component: "FF8000" gives 255, 128 and 0.
    const Rgb8 rgb{s.mid(0, 2).toInt(&ok[0], 16), s.mid(2, 2).toInt(&ok[1], 16), s.mid(4, 2).toInt(&ok[2], 16)};
    // toInt takes a sign or surrounding blanks; only digits make a component.
    const bool digitsOnly =
        std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit() || (c >= u'A' && c <= u'F'); });
    if (!digitsOnly || !ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return rgb;
}

// The components of the colour in its own space, alpha last.
QList<qreal> components(const QColor& color)
{
    // The length of the list depends on the model: four values for RGB, five for CMYK and none for
    // an invalid colour, so readers must check it before indexing.
    switch (UIColorColorEx::colorSpaceModel(color)) {
    case UIColorColorEx::RGB: return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    case UIColorColorEx::CMYK:
        return {color.cyanF(), color.magentaF(), color.yellowF(), color.blackF(), color.alphaF()};
    default: return {};
    }
}

qreal component(const QColor& color, int index)
{
    const QList<qreal> list = components(color);
    return index < list.size() ? list[index] : 0;
}

// Clamps, scales and cuts down: 0.5 becomes 127.5 and so 127, and 1.0 becomes 255. The two-digit
// fields in hexStringFromColor rely on the result staying within 0 to 255.
int hexByte(qreal value)
{
    // The small slack keeps n/255 from truncating to n - 1 through rounding in the colour.
    return int(std::floor(std::clamp(value, 0.0, 1.0) * 255 + 1e-6));
}

} // namespace

QColor UIColorColorEx::colorWithHexString(const QString& text)
{
    const std::optional<Rgb8> rgb = parseHex(text);
    if (!rgb)
        return {};
    return QColor::fromRgbF(rgb->red / 255.0f, rgb->green / 255.0f, rgb->blue / 255.0f, 1.0f);
}

QColor UIColorColorEx::colorWithHexStringBeta(const QString& text) { return colorWithHexString(text); }

quint32 UIColorColorEx::RGBWithString(const QString& text)
{
    const std::optional<Rgb8> rgb = parseHex(text);
    if (!rgb)
        return 0;
    // Red lands in the lowest byte, so the packed number runs opposite to the text: "FF8000" gives
    // 0x000080FF.
    return quint32(rgb->red) | quint32(rgb->green) << 8 | quint32(rgb->blue) << 16;
}

QColor UIColorColorEx::colorWithString(const QString& text)
{
    const QString s = text.trimmed();
    if (!s.startsWith(QLatin1Char('{')) || !s.endsWith(QLatin1Char('}')) || s.size() < 2)
        return {};
    const QString inside = s.mid(1, s.size() - 2);
    qCDebug(lcFoundation).noquote() << inside;
    // The separator is a comma with a space, so "{1,0,0,1}" stays one part and is refused by the
    // count below.
    const QStringList parts = inside.split(QLatin1String(", "));
    if (parts.size() != 4)
        return {};
    // toFloat gives 0 for a part that is no number, so such a part becomes a zero component and
    // the text is still accepted.
    float values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = parts[i].trimmed().toFloat();
    return QColor::fromRgbF(values[0], values[1], values[2], values[3]);
}

int UIColorColorEx::colorSpaceModel(const QColor& color)
{
    // Must come before the comparison: toCmyk hands an invalid colour back as it is, which would
    // compare equal and be answered as CMYK.
    if (!color.isValid())
        return Unknown;
    // Colours compare equal only within one model, so a colour equal to its CMYK form is CMYK;
    // RGB, HSV and HSL colours all stand on the RGB model.
    return color == color.toCmyk() ? CMYK : RGB;
}

QString UIColorColorEx::colorSpaceString(const QColor& color)
{
    switch (colorSpaceModel(color)) {
    case Unknown: return QStringLiteral("kCGColorSpaceModelUnknown");
    case Monochrome: return QStringLiteral("kCGColorSpaceModelMonochrome");
    case RGB: return QStringLiteral("kCGColorSpaceModelRGB");
    case CMYK: return QStringLiteral("kCGColorSpaceModelCMYK");
    case Lab: return QStringLiteral("kCGColorSpaceModelLab");
    case DeviceN: return QStringLiteral("kCGColorSpaceModelDeviceN");
    case Indexed: return QStringLiteral("kCGColorSpaceModelIndexed");
    case Pattern: return QStringLiteral("kCGColorSpaceModelPattern");
    default: return QStringLiteral("Not a valid color space");
    }
}

bool UIColorColorEx::canProvideRGBComponents(const QColor& color)
{
    const int model = colorSpaceModel(color);
    return model == RGB || model == Monochrome;
}

// These index the colour's own space, so a CMYK colour answers with cyan, magenta and yellow;
// canProvideRGBComponents tells the two cases apart.
qreal UIColorColorEx::red(const QColor& color) { return component(color, 0); }
qreal UIColorColorEx::green(const QColor& color) { return component(color, 1); }
qreal UIColorColorEx::blue(const QColor& color) { return component(color, 2); }

qreal UIColorColorEx::alpha(const QColor& color)
{
    // Alpha is taken from the end because its index differs: 3 for RGB, 4 for CMYK.
    const QList<qreal> list = components(color);
    return list.isEmpty() ? 0 : list.last();
}

QString UIColorColorEx::stringFromColor(const QColor& color)
{
    return QString::asprintf("{%0.3f, %0.3f, %0.3f, %0.3f}", red(color), green(color), blue(color), alpha(color));
}

QString UIColorColorEx::hexStringFromColor(const QColor& color)
{
    return QString::asprintf("%02X%02X%02X", hexByte(red(color)), hexByte(green(color)), hexByte(blue(color)));
}
