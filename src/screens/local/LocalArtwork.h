#pragma once

#include <QImage>
#include <QString>

// The images of the Mine hub's strip ("persistenceimage.bundle/..."): the shipped file when the
// bundle has one, else artwork drawn here: an icon for each of the six cells, grey and in the
// accent blue for the chosen cell, and the red ground of the download badge. Without them the
// cells showed no icon and the badge of queued downloads, an image of no size, never showed.
class LocalArtwork {
public:
    LocalArtwork() = delete;

    // Null for a name that is neither shipped nor known here.
    static QImage named(const QString& name);
};
