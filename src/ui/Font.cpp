#include "ui/Font.h"

namespace ui {

namespace {

const QString kCjkFamily = QStringLiteral("Noto Sans CJK SC");

QFont make(const QString& family, QFont::Weight weight, qreal size)
{
    QFont font(family);
    // The family covers Latin and Chinese; the fallback keeps text readable on a bare system.
    font.setFamilies({family, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    font.setWeight(weight);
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
