#pragma once

#include <QImage>
#include <QString>

// The images of the play bar and the now-playing screen by the names the screens give: the
// bundle's file when there is one ("playview.bundle/<name>" or the name itself), else a picture
// drawn here (icon glyphs in white, circles, plain backgrounds).
class PlayViewImage {
public:
    PlayViewImage() = delete;

    static QImage named(const QString& name);

private:
    static QImage drawn(const QString& name);
};
