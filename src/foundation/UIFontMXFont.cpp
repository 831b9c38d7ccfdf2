#include "foundation/UIFontMXFont.h"

namespace {

// "STHeitiSC-Light" is served by the CJK face of Noto Sans at its Light weight; where only the
// Regular face is installed, font matching falls back to it.
QFont applicationFont(qreal size)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setWeight(QFont::Light);
    // One point of a screen is one pixel of its scene.
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

} // namespace

QFont UIFontMXFont::MXFontWithSize(qreal size)
{
    return applicationFont(size);
}

QFont UIFontMXFont::boldMXFontWithSize(qreal size)
{
    return applicationFont(size);
}
