#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Reads one stored property-list value as a typed setting: an absent (invalid) value gives the
// setting's default; a present one is converted the way a number or text object would answer.
class SettingValue {
public:
    SettingValue() = delete;

    static bool toBool(const QVariant& v, bool absent) { return v.isValid() ? v.toBool() : absent; }
    static int toInt(const QVariant& v, int absent) { return int(toInt64(v, absent)); }
    static qint64 toInt64(const QVariant& v, qint64 absent) { return v.isValid() ? v.toLongLong() : absent; }
    static float toFloat(const QVariant& v, float absent) { return float(toDouble(v, absent)); }
    static double toDouble(const QVariant& v, double absent) { return v.isValid() ? v.toDouble() : absent; }
    static QString toText(const QVariant& v, const QString& absent = QString())
    {
        return v.isValid() ? v.toString() : absent;
    }
    // A dictionary, or an empty one when the value is absent or of another kind.
    static QVariantMap toMap(const QVariant& v)
    {
        return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
    }
    // A null text stores nothing: the setter then removes the key.
    static QVariant fromText(const QString& text) { return text.isNull() ? QVariant() : QVariant(text); }
};
