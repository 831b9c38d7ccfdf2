#pragma once

#include <QImage>
#include <QString>

// The pictures of the MV and search screens: the bundle's image of that name when there is one,
// else a stand-in drawn here (or the common widgets' one) at twice the point size: bars
// and panels, play, pause, return and keep buttons, the thumbnail frame, the search field and
// the tab buttons. Each stand-in is drawn once. Main thread only.
class MVArtwork {
public:
    MVArtwork() = delete;

    static QImage image(const QString& name);
};
