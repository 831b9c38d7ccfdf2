#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// XML property lists, the format of the settings files. Values map to Qt types:
// dict = QVariantMap, array = QVariantList, string = QString, integer = qint64, real = double,
// true/false = bool, date = QDateTime (UTC), data = QByteArray.
class PropertyList {
public:
    // An invalid QVariant and a message in error when the text is not a well-formed property list.
    static QVariant parse(const QByteArray& xml, QString* error = nullptr);
    static QByteArray serialize(const QVariant& value);

    // A missing, unreadable or corrupt file gives an invalid QVariant and a message in error.
    static QVariant read(const QString& path, QString* error = nullptr);
    // Like read(), for a settings file whose reader falls back to defaults and later writes them
    // over it: a file that opens but is refused (corrupt, or nested too deeply) is first renamed
    // beside itself to "<file name>.refused-<UTC date and time>", so what was refused is kept.
    static QVariant readSettings(const QString& path, QString* error = nullptr);
    // Writes the whole file atomically: a reader sees the old file or the new one, never a part.
    static bool write(const QString& path, const QVariant& value, QString* error = nullptr);
};

} // namespace platform
