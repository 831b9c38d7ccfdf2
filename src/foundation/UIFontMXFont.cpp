/*
 * Builds both application fonts from one shared face name, so changing that constant changes the
 * two together.
 */
#include "foundation/UIFontMXFont.h"

#include "ui/Font.h"

namespace {
const QString kApplicationFace = QStringLiteral("STHeitiSC-Light");
} // namespace

QFont UIFontMXFont::MXFontWithSize(qreal size) { return ui::Font::named(kApplicationFace, size); }

QFont UIFontMXFont::boldMXFontWithSize(qreal size) { return ui::Font::named(kApplicationFace, size); }
