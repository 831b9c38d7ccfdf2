#pragma once

#include <QImage>
#include <QString>

// The images the common widgets name. A shipped image wins (plain lookup, or the skin-aware
// loader with colour type 0); when the bundle has none, a stand-in of our own is drawn at the
// size the widget expects: panels, bars, labelled buttons (darker when pressed), icon glyphs and
// empty-list pictures, at the screen's scale (ui::Image::drawScale). Each stand-in is drawn
// once. Main thread only.
class WidgetArtwork {
public:
    WidgetArtwork() = delete;

    // Plain named-image lookup, else the stand-in; null for a name without a stand-in.
    static QImage named(const QString& name);
    // The skin's own variant or the plain image (never tinted), else the stand-in.
    static QImage skinned(const QString& name);
    // The stand-in alone; null for a name it does not know.
    static QImage draw(const QString& name);
};
