/*
 * Gives a cloud song its table definition, its name without an audio extension and its list of
 * named values. createTableSQL declares the columns, while properties gives the same fields as
 * text and adds id, which SQLite keeps as the rowid. dealFileName is static and touches no row.
 */
#include "cloud/CloudFileEntity.h"

QString CloudFileEntity::createTableSQL()
{
    return QStringLiteral("CREATE TABLE CloudFiles(listRowId INTEGER,fileID INTEGER,fileHash TEXT,"
                          "fileTimeLen INTEGER,fileSize INTEGER,fileOrderWeight INTEGER,fileBitRate INTEGER,"
                          "fileName TEXT,listFMVersion INTEGER,listID INTEGER,userID TEXT,opType INTEGER,"
                          "mvHash TEXT,mvTrack INTEGER,mvType INTEGER,songUrl TEXT,needSynchronization INTEGER)");
}

QString CloudFileEntity::dealFileName(const QString& name)
{
    // A null name stays null, so a missing name is not turned into an empty one.
    if (name.isNull())
        return {};
    // The lower-case copy serves the comparison only; the result is cut from the original, so
    // "Song.MP3" gives "Song".
    const QString lower = name.toLower();
    for (const char* ext : {".mp3", ".aac", ".m4a", ".flac", ".ape"}) {
        const QLatin1String extension(ext);
        // One extension at most comes off: "a.mp3.flac" becomes "a.mp3".
        if (lower.endsWith(extension))
            return name.left(name.size() - extension.size());
    }
    return name;
}

QList<QPair<QString, QString>> CloudFileEntity::properties() const
{
    return {{"fileID", QString::number(fileID)},
            {"fileHash", dataText(fileHash)},
            {"fileTimeLen", QString::number(fileTimeLen)},
            {"fileSize", QString::number(fileSize)},
            {"fileOrderWeight", QString::number(fileOrderWeight)},
            {"fileBitRate", QString::number(fileBitRate)},
            {"fileName", text(fileName)},
            {"listFMVersion", QString::number(listFMVersion)},
            {"listID", QString::number(listID)},
            {"userID", text(userID)},
            {"opType", QString::number(opType)},
            {"mvHash", dataText(mvHash)},
            {"mvTrack", QString::number(mvTrack)},
            {"mvType", QString::number(mvType)},
            {"id", QString::number(id)},
            {"listRowId", QString::number(listRowId)},
            {"songUrl", text(songUrl)},
            {"needSynchronization", QString::number(int(needSynchronization))}};
}
