#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// Stand-in artwork for the header bar's button images when the bundle does not ship them:
// labelled rounded frames (filled when pressed), a check box, a radio circle, a pressed shade
// and a separator line, at the screen's scale (ui::Image::drawScale).
class PageHeadArtwork {
public:
    PageHeadArtwork() = delete;

    // Null for a name it does not know or an empty size.
    static QImage draw(const QString& name, const QSizeF& size);
};
