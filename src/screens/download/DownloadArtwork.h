#pragma once

#include <QImage>
#include <QString>

// The images of the download screens and the quality dialog: the shipped file when the bundle
// has one, else artwork drawn here at twice the point size (state icons, the progress track and
// fill, the delete glyph, the dialog's panel, title bar, buttons, radio marks and separator).
class DownloadArtwork {
public:
    DownloadArtwork() = delete;

    // Null for a name that is neither shipped nor known here.
    static QImage named(const QString& name);
};
