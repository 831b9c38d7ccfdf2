#pragma once

#include <QImage>
#include <QString>

// The images of the song rows: the shipped file when the bundle has one, else artwork drawn
// here at twice the point size (play-later and download glyphs, HQ and new flags, the row
// separator, the check marks of edit mode, the singer row's arrow and default picture).
class SongRowArtwork {
public:
    SongRowArtwork() = delete;

    // Null for a name that is neither shipped nor known here.
    static QImage named(const QString& name);
    // The current skin's own variant or the plain image (never tinted), else the drawn artwork.
    static QImage skinned(const QString& name);
};
