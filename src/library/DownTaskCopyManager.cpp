/*
 * Reads finished downloads out of DownTaskCopy, either as song objects or as a bare count. Both
 * reads first check that the table exists and have DBVersionControl create it if not, then query
 * the shared database object. No rows are written here.
 */
#include "library/DownTaskCopyManager.h"

#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

#include <cmath>

bool DownTaskCopyManager::isHaveDownTaskCopyTable() { return TableCheck::hasTable(QStringLiteral("DownTaskCopy")); }

bool DownTaskCopyManager::createDownTaskCopyTable() { return DBVersionControl::addDownTaskCopyTable(); }

void DownTaskCopyManager::ensureTable()
{
    if (!isHaveDownTaskCopyTable())
        createDownTaskCopyTable();
}

QList<SongInfoPtr> DownTaskCopyManager::allDownLoadedSongsDes()
{
    ensureTable();
    QList<SongInfoPtr> songs;
    songs.reserve(100);
    // Rows with the same AddedTime fall back to the higher ID first, which keeps their order
    // fixed.
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT * FROM DownTaskCopy where DownProgress = 1.0  ORDER BY AddedTime DESC, ID DESC"));
    // A null result skips the loop, so the caller gets an empty list.
    while (rs && rs->next()) {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(rs->queryStringValue(QStringLiteral("FileName")));
        s->setSongURL(rs->queryStringValue(QStringLiteral("SavePath")));
        s->setStrFileHash(rs->queryStringValue(QStringLiteral("FileHash")));
        s->setStoreType(2);
        // Drops the fraction without rounding: 215.9 becomes 215.
        s->setDuration(std::trunc(rs->queryDoubleValue(QStringLiteral("FileDuration"))));
        s->setFileSize(rs->queryUnsignedIntValue(QStringLiteral("FileSize")));
        s->setMp3FileSize(rs->queryUnsignedIntValue(QStringLiteral("Mp3FileSize")));
        s->setM4aFileSize(rs->queryUnsignedIntValue(QStringLiteral("M4aFileSize")));
        s->setSuperMp3Size(rs->queryUnsignedIntValue(QStringLiteral("SuperMp3FileSize")));
        s->setSuperMp3Hash(rs->queryStringValue(QStringLiteral("SuperMp3Hash")));
        s->setDownloadFileType(rs->queryIntValue(QStringLiteral("QualityType")));
        s->setMusictitle(s->fileName());
        songs.append(s);
    }
    return songs;
}

int DownTaskCopyManager::findAllDownLoadMusicCountFromCopy()
{
    ensureTable();
    // A row with progress 1.5 counts here but is not listed above, so the count can exceed the
    // list's size.
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT COUNT(*) AS COMCOUNT  FROM 'DownTaskCopy' where DownProgress >= 1.0"));
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("COMCOUNT")) : 0;
}
