#pragma once

#include "cloud/MubixObject.h"

#include <QByteArray>

// One song of one cloud list as a row of the table "CloudFiles" (its SQLite rowid is `id`).
// Hashes are 16 bytes, or null when missing.
class CloudFileEntity : public MubixObject {
public:
    static constexpr quint32 kNoServiceID = 2147483647;

    quint32 fileID = kNoServiceID;
    QByteArray fileHash;
    quint32 fileTimeLen = 0; // seconds
    quint32 fileSize = 0;
    quint32 fileOrderWeight = 0;
    quint32 fileBitRate = 0;
    QString fileName; // without its audio extension
    quint32 listFMVersion = 0;
    quint32 listID = 0;
    QString userID;
    qint32 opType = 0; // 1 added here, 3 deleted here, not yet told to the service
    QByteArray mvHash;
    quint8 mvTrack = 0;
    quint8 mvType = 0;
    quint32 id = 0;
    quint32 listRowId = 0;
    QString songUrl; // a library song's path, for songs without a hash
    bool needSynchronization = false; // false: the row lives only on this device

    static QString createTableSQL();
    // The name without one of the extensions .mp3, .aac, .m4a, .flac, .ape (case ignored).
    static QString dealFileName(const QString& name);
    bool hasUpload() const { return fileID != kNoServiceID; }
    bool hasMV() const { return !mvHash.isNull(); }

protected:
    QList<QPair<QString, QString>> properties() const override;
};
