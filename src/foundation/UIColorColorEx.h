#pragma once

#include <QColor>
#include <QString>

// Colours from and to texts. Hexadecimal colour text: optional white space around, an optional
// "0X" (any case), an optional "#", then exactly six hexadecimal digits RRGGBB. Tuple text:
// "{r, g, b, a}" with reals 0 to 1 separated by ", ".
//
// No colour is an invalid QColor (or 0 for a packed colour). Six characters that are not all
// hexadecimal digits give no colour either, rather than a made-up component.
class UIColorColorEx {
public:
    UIColorColorEx() = delete;

    // Colour space models, in the platform's numbering. QColor has no grey or pattern space:
    // RGB, HSV and HSL colours answer RGB, CMYK colours CMYK, an invalid colour unknown.
    enum ColorSpaceModel {
        Unknown = -1,
        Monochrome = 0,
        RGB = 1,
        CMYK = 2,
        Lab = 3,
        DeviceN = 4,
        Indexed = 5,
        Pattern = 6,
    };

    // The colour of a hexadecimal colour text with alpha 1.
    static QColor colorWithHexString(const QString& text);
    static QColor colorWithHexStringBeta(const QString& text);
    // Red in byte 0, green in byte 1, blue in byte 2, byte 3 zero; 0 for no colour.
    static quint32 RGBWithString(const QString& text);
    // The colour of a tuple text; the inside of the braces goes to the debug log.
    static QColor colorWithString(const QString& text);

    static int colorSpaceModel(const QColor& color);
    static QString colorSpaceString(const QColor& color);
    static bool canProvideRGBComponents(const QColor& color);
    // Components 0, 1 and 2 of the colour's space and its last one (0 for an invalid colour).
    static qreal red(const QColor& color);
    static qreal green(const QColor& color);
    static qreal blue(const QColor& color);
    static qreal alpha(const QColor& color);

    // "{%0.3f, %0.3f, %0.3f, %0.3f}" of red, green, blue and alpha.
    static QString stringFromColor(const QColor& color);
    // "%02X%02X%02X" of red, green and blue, each clamped to 0 to 1, times 255, truncated.
    static QString hexStringFromColor(const QColor& color);
};
