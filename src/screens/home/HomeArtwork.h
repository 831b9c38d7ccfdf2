#pragma once

#include <QImage>
#include <QString>

// The pictures the library, singer and radio screens name: the bundle's image of that name when
// it ships one, else a stand-in drawn here (placeholders, separators, tab buttons, the whole-list
// button): a glyph or word at the screen's scale (ui::Image::drawScale), a flat fill at its
// point size. Each stand-in is drawn once. Main thread only.
class HomeArtwork {
public:
    HomeArtwork() = delete;

    static QImage image(const QString& name);
};
