#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

// One skin (colour theme): colour texts "#RRGGBB", the prefix of the skin's own image variants
// and two numbers. A new record holds -1 in `type` and empty texts; a record read from a skin
// dictionary holds what the dictionary gives, a null text where a key is missing or its value
// is not a text, 0 for a missing number and false for a missing flag.
class SkinInfo {
public:
    // Skin dictionaries of the legacy files lack the two keys of the newest fields.
    enum class Format { Current, Legacy };

    static std::shared_ptr<SkinInfo> fromDictionary(const QVariantMap& skin, Format format = Format::Current);

    qint32 type = -1;
    bool isuse = false;
    QString barcolor = QStringLiteral("");
    QString maincolor = QStringLiteral("");
    QString path = QStringLiteral("");
    QString egimge = QStringLiteral("");
    QString playimage = QStringLiteral("");
    QString name = QStringLiteral("");
    QString vlroffcolor = QStringLiteral("");
    QString vlroncolor = QStringLiteral("");
    QString cellselectcolor = QStringLiteral("");
    qint32 statusbarstyle = 0;
    QString buttoncolor = QStringLiteral("");
    QString tabbarbgcolor = QStringLiteral("");
    QString nowplayloadcolor = QStringLiteral("");
    QString tabbarselectcolor = QStringLiteral("");
    QString bartextcolor = QStringLiteral("");
    QString switchbgcolor = QStringLiteral("");
    QString switchviewbgcolor = QStringLiteral("");
    QString loaclimage = QStringLiteral(""); // read from the key "localimage"
    QString skinhead = QStringLiteral("");
    QString celltitlecolor_local = QStringLiteral("");
    QString currenttimecolor = QStringLiteral("");
    QString celltitlecolor_online = QStringLiteral("");
    QString playbar_textcolor = QStringLiteral("");
    QString pageheaderbgcolor = QStringLiteral("");
};

using SkinInfoPtr = std::shared_ptr<SkinInfo>;
