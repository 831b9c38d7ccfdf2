#include "commonview/SkinInfo.h"

namespace {

QString textOf(const QVariantMap& skin, const char* key)
{
    const QVariant value = skin.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return {};
    // A text that is present stays a text when empty; only a missing one is null.
    const QString text = value.toString();
    return text.isNull() ? QStringLiteral("") : text;
}

// Numbers and numeric texts give their integer value, anything else 0.
qint32 integerOf(const QVariantMap& skin, const char* key) { return skin.value(QLatin1String(key)).toInt(); }

// A flag is a boolean or a number; a text counts as true when it starts (after blanks, a sign
// and zeros) with Y, T or a digit 1 to 9, as the property list writers spell true.
bool flagOf(const QVariantMap& skin, const char* key)
{
    const QVariant value = skin.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return value.toBool();
    const QString text = value.toString().trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i].toUpper();
    return c == u'Y' || c == u'T' || (c >= u'1' && c <= u'9');
}

} // namespace

SkinInfoPtr SkinInfo::fromDictionary(const QVariantMap& skin, Format format)
{
    auto info = std::make_shared<SkinInfo>();
    info->type = integerOf(skin, "type");
    info->isuse = flagOf(skin, "isuse");
    info->barcolor = textOf(skin, "barcolor");
    info->maincolor = textOf(skin, "maincolor");
    info->path = textOf(skin, "path");
    info->egimge = textOf(skin, "egimge");
    info->playimage = textOf(skin, "playimage");
    info->name = textOf(skin, "name");
    info->vlroffcolor = textOf(skin, "vlroffcolor");
    info->vlroncolor = textOf(skin, "vlroncolor");
    info->cellselectcolor = textOf(skin, "cellselectcolor");
    info->statusbarstyle = integerOf(skin, "statusbarstyle");
    info->buttoncolor = textOf(skin, "buttoncolor");
    info->tabbarbgcolor = textOf(skin, "tabbarbgcolor");
    info->nowplayloadcolor = textOf(skin, "nowplayloadcolor");
    info->tabbarselectcolor = textOf(skin, "tabbarselectcolor");
    info->bartextcolor = textOf(skin, "bartextcolor");
    info->switchbgcolor = textOf(skin, "switchbgcolor");
    info->switchviewbgcolor = textOf(skin, "switchviewbgcolor");
    info->loaclimage = textOf(skin, "localimage");
    info->skinhead = textOf(skin, "skinhead");
    info->celltitlecolor_local = textOf(skin, "celltitlecolor_local");
    info->currenttimecolor = textOf(skin, "currenttimecolor");
    info->celltitlecolor_online = textOf(skin, "celltitlecolor_online");
    if (format == Format::Current) {
        info->playbar_textcolor = textOf(skin, "playbar_textcolor");
        info->pageheaderbgcolor = textOf(skin, "pageheaderbgcolor");
    }
    return info;
}
