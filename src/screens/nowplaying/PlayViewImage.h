#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// The images of the play bar and the now-playing screen by the names the screens give: the
// bundle's file when there is one ("playview.bundle/<name>" or the name itself), else a picture
// drawn here (icon glyphs in white, circles, plain backgrounds).
class PlayViewImage {
public:
    PlayViewImage() = delete;

    static QImage named(const QString& name);
    // The plain rounded-rectangle button's face (white, a grey rim) at that size in points.
    static QImage roundedRect(const QSizeF& size);

private:
    static QImage drawn(const QString& name);
};
