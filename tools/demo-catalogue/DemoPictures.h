#pragma once

#include <QByteArray>
#include <QString>

// Pictures of the demo catalogue, drawn from their name: a gradient with a few shapes whose
// colours and places follow the name's digest, so each cover is stable and distinct.
class DemoPictures {
public:
    DemoPictures() = delete;

    // PNG bytes of a square picture of `side` pixels.
    static QByteArray png(const QString& name, int side = 150);
};
