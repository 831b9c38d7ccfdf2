/*
 * Wraps the hex colour parser and reads values off the current skin, with a fixed answer when
 * there is none: 3 as the skin's number and an empty string for the lyric colours.
 */
#include "foundation/MXCommonTools.h"

#include "commonview/SkinManager.h"
#include "foundation/UIColorColorEx.h"

#include <algorithm>

QColor MXCommonTools::colorWithHexString(const QString& text) { return UIColorColorEx::colorWithHexString(text); }

QColor MXCommonTools::colorWithHexString(const QString& text, qreal alpha)
{
    QColor color = UIColorColorEx::colorWithHexString(text);
    // An invalid colour is returned unchanged; otherwise alpha is clamped, so 1.5 becomes 1.
    if (color.isValid())
        color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// Goes by the skin's name, so renaming a skin changes its number.
int MXCommonTools::getCurrentSkin()
{
    const SkinInfoPtr skin = SkinManager::curSkinInfo();
    const QString name = skin ? skin->name : QString();
    if (name == QStringLiteral("经典蓝色"))
        return 1;
    if (name == QStringLiteral("优雅粉色"))
        return 2;
    return 3;
}

QString MXCommonTools::lyricFrontColorFromSkin()
{
    const SkinInfoPtr skin = SkinManager::curSkinInfo();
    return skin ? skin->vlroncolor : QString();
}

QString MXCommonTools::lyricBackColorFromSkin()
{
    const SkinInfoPtr skin = SkinManager::curSkinInfo();
    return skin ? skin->vlroffcolor : QString();
}
