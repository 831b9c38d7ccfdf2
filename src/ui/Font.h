#pragma once

#include <QFont>
#include <QString>

namespace ui {

// Fonts by the names the screens give. "STHeitiSC-Light" is served by "Noto Sans CJK SC" at the
// Light weight (Regular where no Light face is installed); sizes are in points of the scene.
class Font {
public:
    static QFont named(const QString& name, qreal size);
    static QFont systemFont(qreal size);
    static QFont boldSystemFont(qreal size);
    // The same font at another size.
    static QFont withSize(QFont font, qreal size);

    // The installed family that stands in for a font name.
    static QString familyFor(const QString& name);
};

} // namespace ui
