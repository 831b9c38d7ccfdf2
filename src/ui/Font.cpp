#include "ui/Font.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <cstdlib>

namespace ui {

namespace {

const QString kCjkFamily = QStringLiteral("Noto Sans CJK SC");

// The weight of the family's own face nearest to the one asked for (the asked one when the
// family has no face installed). The weight also picks the face of every font that stands in
// for letters the family lacks, so a weight the family does not have would reach only those:
// Light took DejaVu Sans's ExtraLight face, which has no Hebrew and no Arabic, and those letters
// came out as empty boxes or in a monospaced face while the family itself still drew Regular.
QFont::Weight servedWeight(const QString& family, QFont::Weight asked)
{
    static QMutex mutex;
    static QHash<QPair<QString, int>, QFont::Weight> served;
    const QPair<QString, int> key(family, int(asked));
    {
        QMutexLocker lock(&mutex);
        if (const auto found = served.constFind(key); found != served.constEnd())
            return *found;
    }
    // Asked outside the lock: the font database may wait for the thread that reads the fonts.
    QFont::Weight nearest = asked;
    int distance = -1;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style))
            continue;
        const int weight = QFontDatabase::weight(family, style);
        if (weight <= 0)
            continue;
        const int off = std::abs(weight - int(asked));
        if (distance < 0 || off < distance) {
            distance = off;
            nearest = QFont::Weight(weight);
        }
    }
    QMutexLocker lock(&mutex);
    served.insert(key, nearest);
    return nearest;
}

QFont make(const QString& family, QFont::Weight weight, qreal size)
{
    QFont font(family);
    // The family covers Latin and Chinese; the fallback keeps text readable on a bare system.
    font.setFamilies({family, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    font.setWeight(servedWeight(family, weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return Font::withSize(font, size);
}

QFont::Weight weightFor(const QString& name)
{
    if (name.endsWith(QLatin1String("-Light"), Qt::CaseInsensitive))
        return QFont::Light;
    if (name.endsWith(QLatin1String("-Medium"), Qt::CaseInsensitive))
        return QFont::Medium;
    if (name.contains(QLatin1String("Bold"), Qt::CaseInsensitive))
        return QFont::Bold;
    return QFont::Normal;
}

} // namespace

QString Font::familyFor(const QString& name)
{
    if (name.startsWith(QLatin1String("STHeiti"), Qt::CaseInsensitive) || name.isEmpty())
        return kCjkFamily;
    return name.section(QLatin1Char('-'), 0, 0);
}

QFont Font::named(const QString& name, qreal size) { return make(familyFor(name), weightFor(name), size); }

QFont Font::systemFont(qreal size) { return make(kCjkFamily, QFont::Normal, size); }

QFont Font::boldSystemFont(qreal size) { return make(kCjkFamily, QFont::Bold, size); }

QFont Font::withSize(QFont font, qreal size)
{
    // One scene point is one pixel of the scene, whatever the paint device's resolution.
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

} // namespace ui
