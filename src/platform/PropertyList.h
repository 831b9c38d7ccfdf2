#pragma once

#include "platform/KeptFile.h"

#include <QString>
#include <QVariant>

namespace platform {

// XML property lists, the format of the settings files. Values map to Qt types:
// dict = QVariantMap, array = QVariantList, string = QString, integer = qint64, real = double,
// true/false = bool, date = QDateTime (UTC), data = QByteArray.
class PropertyList {
public:
    // An invalid QVariant and a message in error when the text is not a well-formed property list,
    // its document type declares anything of its own or its markup passes a reader's bound
    // (PlainXml).
    static QVariant parse(const QByteArray& xml, QString* error = nullptr);
    // With asRead, also what parse() gives back from the text: the value itself where it reads
    // back unchanged (shared, not copied), else what the reader builds in its place (an int as a
    // 64-bit integer, a date in UTC, a hash as a map). Invalid where that is not told here: a text
    // with characters the format cannot hold, a number or date the reader refuses.
    static QByteArray serialize(const QVariant& value, QVariant* asRead = nullptr);

    // A missing, unreadable or corrupt file gives an invalid QVariant and a message in error, and
    // so does what is no regular file (never opened: a FIFO, a device) or one larger than
    // kMaxSettingsBytes (left unread).
    static QVariant read(const QString& path, QString* error = nullptr);
    // A settings file larger than this is refused unread. The largest real one holds the
    // remembered play queue at about 800 bytes a song, so the bound leaves room for a queue of
    // some 40,000 songs; a runaway file past it would be read at every start and rewritten
    // whole at every save.
    static constexpr qint64 kMaxSettingsBytes = 32 * 1024 * 1024;

    // Like read(), for a settings file whose reader falls back to defaults and later writes them
    // over it: a file that opens but is refused (corrupt, declaring a document type of its own,
    // nested too deeply, larger than kMaxSettingsBytes, or with a root other than a dict) is first
    // renamed beside itself to "<file name>.refused-<UTC date and time>", so what was refused is
    // kept. The caller keeps every save of that file out of the time between the read and the
    // rename. A root other than a dict is refused at its start tag, nothing of it built, and when
    // it starts within the file's first bytes, the rest of the file is not read.
    static QVariant readSettings(const QString& path, QString* error = nullptr);
    // Writes the whole file atomically: a reader sees the old file or the new one, never a part.
    // On any write error (a full disk) the old file stays whole and the answer is false.
    // OwnerOnly for the files that hold the user's own data. asRead as serialize() gives it.
    static bool write(const QString& path, const QVariant& value, QString* error = nullptr,
                      KeptFile::Access access = KeptFile::Access::Default, QVariant* asRead = nullptr);
};

} // namespace platform
