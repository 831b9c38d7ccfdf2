#pragma once

#include <QFont>

// The application font: the face "STHeitiSC-Light" at the size given in points. There is no
// separate bold face, so both calls give the same font.
class UIFontMXFont {
public:
    UIFontMXFont() = delete;

    static QFont MXFontWithSize(qreal size);
    static QFont boldMXFontWithSize(qreal size);
};
