#pragma once

#include <QImage>
#include <QString>

// The images the collection screens name: a shipped image wins; otherwise a stand-in of our own
// is drawn (row marks, arrows, the name field's ground and buttons, the tile placeholders and
// the delete badge). Main thread only.
class CollectArtwork {
public:
    CollectArtwork() = delete;
    static QImage named(const QString& name);
};
