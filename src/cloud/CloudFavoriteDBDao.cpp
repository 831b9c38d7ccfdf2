/*
 * Stores cloud lists and their songs in two SQLite tables and reads them back as entities. Songs
 * point to their list through listRowId, the list's local rowid, while listID is the number the
 * service uses. Writes flatten an entity into values in column order, and a failed statement
 * becomes an exception. Reads assemble SQL from fixed fragments and turn each row into an entity;
 * a failed query looks the same as one without matches. opType marks rows with a pending
 * operation, and needSynchronization separates songs shared with the service from local ones.
 */
#include "cloud/CloudFavoriteDBDao.h"

#include "cloud/CloudLog.h"
#include "cloud/DBException.h"
#include "library/ResultSet.h"
#include "library/SqliteConnection.h"
#include "library/SqliteDataPersistence.h"

namespace {

// Binding goes by position, so this order is shared with listValues and with the UPDATE in
// updateListEntityNoVerifyThrowDBException. A new column needs the same place in each of them and
// one more question mark in the INSERT. rowid and listFileCount are absent because SQLite assigns
// the first and lists() computes the second.
const QString kListColumns = QStringLiteral(
    "listID,listFMVersion,listOrderWeight,listName,userID,lmVersion,opType,isOffLine,listType");
// These 17 names must keep the order of fileValues and of the UPDATE in
// updateFileEntityThrowDBException, and their number must equal the question marks in kInsertFile.
const QString kFileColumns = QStringLiteral(
    "listRowId,fileID,fileHash,fileTimeLen,fileSize,fileOrderWeight,fileBitRate,fileName,listFMVersion,listID,"
    "userID,opType,mvHash,mvTrack,mvType,songUrl,needSynchronization");
// The single and the batch insert share this text, so both write the same columns.
const QString kInsertFile =
    QStringLiteral("INSERT INTO CloudFiles(%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(kFileColumns);

// Service ids and versions are kept as signed 32-bit numbers and read back as the same 32 bits.
QVariant id32(quint32 value) { return QVariant(qint32(value)); }

// A hash as 32 lower-case hexadecimal digits, or NULL.
QVariant hashValue(const QByteArray& hash) { return hash.isNull() ? QVariant() : QVariant(QString::fromLatin1(hash.toHex())); }

// 16 bytes from a text of 32 or 33 characters; null otherwise.
QByteArray hashFrom(const QString& text)
{
    // With 33 characters the last one is ignored; other lengths give null, which hashValue would
    // write back as NULL.
    if (text.size() != 32 && text.size() != 33)
        return {};
    // fromHex skips characters that are not hexadecimal digits, so a damaged text yields fewer
    // than 16 bytes and is refused by the size check.
    const QByteArray bytes = QByteArray::fromHex(text.left(32).toLatin1());
    return bytes.size() == 16 ? bytes : QByteArray();
}

// A count of 3 gives "?,?,?". Zero gives no marks at all, so the callers deal with an empty input
// before they build an IN list.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(u',');
}

// Where several rows match, the query's ORDER BY decides which one is first; without one SQLite
// leaves the choice open.
template <typename T> std::optional<T> firstOf(const QList<T>& found)
{
    return found.isEmpty() ? std::nullopt : std::optional<T>(found.first());
}

// In SQL a comparison with NULL is never true, so list names take this non-null form both when
// stored and when searched.
QString nonNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

CloudFavoriteDBDao::CloudFavoriteDBDao() { verifyDBVersion(); }

// Creates what is absent and leaves an existing table as it is, so a column added to
// createTableSQL does not reach a database that already has the table. The results are not checked
// here; a failed creation leaves its log line, and later statements on that table fail in turn.
void CloudFavoriteDBDao::verifyDBVersion()
{
    if (!isExistTableWithName(QStringLiteral("CloudLists")))
        executeSQL(CloudListEntity::createTableSQL());
    if (!isExistTableWithName(QStringLiteral("CloudFiles"))) {
        executeSQL(CloudFileEntity::createTableSQL());
        // Made only together with its table. It serves the statements on one list's songs, which
        // select by listRowId.
        executeSQL(QStringLiteral("create index CloudFilesIndex on CloudFiles(listRowId)"));
    }
}

// Gives the change methods one way to fail. A true value means the statement ran, so an UPDATE or
// DELETE that matched no row passes too.
void CloudFavoriteDBDao::require(bool ok)
{
    if (!ok)
        throw DBException::excepitonDBOperateError();
}

// Rowid 0 is read as a failed insert, which works because SQLite numbers the rows of a new table
// from 1.
qint64 CloudFavoriteDBDao::insert(const QString& sql, const QVariantList& args)
{
    const qint64 rowID = getDataBase()->executeUpdateReturnRowId(sql, args);
    if (rowID == 0) {
        // Forty characters reach past the table name, as in "INSERT INTO
        // CloudFiles(listRowId,fileID,", and the bound values stay out of the log.
        qCWarning(lcCloud) << "cloud store insert failed:" << sql.left(40);
        throw DBException::excepitonDBOperateError();
    }
    return rowID;
}

// Follows kListColumns position by position. The rowid is not included; the UPDATE appends it for
// its WHERE clause.
QVariantList CloudFavoriteDBDao::listValues(const CloudListEntity& list)
{
    return {id32(list.listID), id32(list.listFMVersion), id32(list.listOrderWeight), nonNull(list.listName),
            nonNull(list.userID), id32(list.lmVersion), list.opType, int(list.isOffLine), list.listType};
}

// Follows kFileColumns position by position. A missing hash or songUrl goes in as NULL and so
// never equals a searched value. IDs pass through the signed form, where 4294967295 is stored as
// -1.
QVariantList CloudFavoriteDBDao::fileValues(const CloudFileEntity& file)
{
    return {id32(file.listRowId),
            id32(file.fileID),
            hashValue(file.fileHash),
            id32(file.fileTimeLen),
            id32(file.fileSize),
            id32(file.fileOrderWeight),
            qint32(file.fileBitRate),
            nonNull(file.fileName),
            id32(file.listFMVersion),
            id32(file.listID),
            nonNull(file.userID),
            file.opType,
            hashValue(file.mvHash),
            int(file.mvTrack),
            int(file.mvType),
            file.songUrl.isNull() ? QVariant() : QVariant(file.songUrl),
            int(file.needSynchronization)};
}

// Needs the columns that lists() selects: rowid has to be named there because SELECT * leaves it
// out, and listFileCount exists only through the join.
CloudListEntity CloudFavoriteDBDao::resultToCloudListEntity(const ResultSet& row)
{
    CloudListEntity list;
    list.id = row.queryUnsignedLongValue(QStringLiteral("rowid"));
    list.listID = row.queryUnsignedLongValue(QStringLiteral("listID"));
    list.listFMVersion = row.queryUnsignedLongValue(QStringLiteral("listFMVersion"));
    list.listOrderWeight = row.queryUnsignedLongValue(QStringLiteral("listOrderWeight"));
    list.listFileCount = row.queryUnsignedLongValue(QStringLiteral("listFileCount"));
    list.listName = row.queryStringValue(QStringLiteral("listName"));
    list.userID = row.queryStringValue(QStringLiteral("userID"));
    list.lmVersion = row.queryUnsignedLongValue(QStringLiteral("lmVersion"));
    list.opType = qint32(row.queryUnsignedIntValue(QStringLiteral("opType")));
    list.isOffLine = row.queryBOOLValue(QStringLiteral("isOffLine"));
    list.listType = row.queryIntValue(QStringLiteral("listType"));
    return list;
}

// Columns are found by name, so their order in the SELECT is free, but rowid must be selected
// explicitly to fill file.id.
CloudFileEntity CloudFavoriteDBDao::resultToCloudFileEntity(const ResultSet& row)
{
    CloudFileEntity file;
    file.id = row.queryUnsignedLongValue(QStringLiteral("rowid"));
    file.listRowId = row.queryUnsignedLongValue(QStringLiteral("listRowId"));
    file.fileID = row.queryUnsignedLongValue(QStringLiteral("fileID"));
    file.fileHash = hashFrom(row.queryStringValue(QStringLiteral("fileHash")));
    file.fileTimeLen = row.queryUnsignedLongValue(QStringLiteral("fileTimeLen"));
    file.fileSize = row.queryUnsignedLongValue(QStringLiteral("fileSize"));
    file.fileOrderWeight = row.queryUnsignedIntValue(QStringLiteral("fileOrderWeight"));
    file.fileBitRate = row.queryNSUIntegerValue(QStringLiteral("fileBitRate"));
    file.fileName = row.queryStringValue(QStringLiteral("fileName"));
    file.listFMVersion = row.queryUnsignedLongValue(QStringLiteral("listFMVersion"));
    file.listID = row.queryUnsignedLongValue(QStringLiteral("listID"));
    file.userID = row.queryStringValue(QStringLiteral("userID"));
    file.opType = row.queryIntValue(QStringLiteral("opType"));
    file.mvHash = hashFrom(row.queryStringValue(QStringLiteral("mvHash")));
    file.mvTrack = quint8(row.queryIntValue(QStringLiteral("mvTrack")));
    file.mvType = quint8(row.queryIntValue(QStringLiteral("mvType")));
    file.songUrl = row.queryStringValue(QStringLiteral("songUrl"));
    file.needSynchronization = row.queryBOOLValue(QStringLiteral("needSynchronization"));
    return file;
}

// ---- lists ----

QList<CloudListEntity> CloudFavoriteDBDao::lists(const QString& conditions, const QVariantList& args, bool countAll)
{
    // Songs marked for deletion (opType 3) are not counted unless countAll is set: a list of 10
    // songs with 2 marked gives 8, or 10 with countAll.
    const QString count = countAll ? QStringLiteral("SELECT count(*) listFileCount,listRowId FROM cloudFiles ")
                                   : QStringLiteral("SELECT count(*) listFileCount,listRowId FROM cloudFiles "
                                                    "where opType<>3 ");
    // The inner SELECT makes one count per listRowId, joined to the list by its rowid. LEFT JOIN
    // keeps lists without songs, whose count is then NULL. The conditions come last and can use
    // the alias a; args fill the question marks in them, since the text before has none.
    const QString sql = QStringLiteral("select a.rowid,a.*,b.listFileCount from CloudLists a LEFT JOIN (")
        + count + QStringLiteral("group by listRowId) b on b.listRowId=a.rowid ") + conditions;
    QList<CloudListEntity> out;
    const auto result = getDataBase()->executeQuery(sql, args);
    // A failed query gives no result object, so the loop is skipped and the list stays empty.
    while (result && result->next())
        out.append(resultToCloudListEntity(*result));
    return out;
}

// Writes the new rowid back into the caller's object, where later updates and the songs' listRowId
// take it from.
CloudListEntity& CloudFavoriteDBDao::addListEntityNoVerifyThrowDBException(CloudListEntity& list)
{
    list.id = quint32(insert(QStringLiteral("INSERT INTO CloudLists(%1) VALUES (?,?,?,?,?,?,?,?,?)").arg(kListColumns),
                             listValues(list)));
    return list;
}

// A name must be unique among the user's lists that are not marked deleted. The search skips
// opType 2, so the name of a list awaiting deletion can be used again.
CloudListEntity& CloudFavoriteDBDao::addListEntityThrowDBException(CloudListEntity& list)
{
    if (!queryListEntitysInListNames(list.userID, {nonNull(list.listName)}).isEmpty())
        throw DBException::exceptionDuplicate();
    return addListEntityNoVerifyThrowDBException(list);
}

// Rewrites all nine columns, so the object must hold the complete row and not just the changed
// fields. The rowid is appended last to meet the placeholder in the WHERE clause.
CloudListEntity& CloudFavoriteDBDao::updateListEntityNoVerifyThrowDBException(CloudListEntity& list)
{
    QVariantList args = listValues(list);
    args.append(id32(list.id));
    require(executeSQL(QStringLiteral("UPDATE CloudLists SET listID=?,listFMVersion=?,listOrderWeight=?,listName=?,"
                                      "userID=?,lmVersion=?,opType=?,isOffLine=?,listType=? WHERE rowid=?"),
                       args));
    return list;
}

// The list finds itself when its name is unchanged, so only a match with another rowid counts as a
// duplicate.
CloudListEntity& CloudFavoriteDBDao::updateListEntityThrowDBException(CloudListEntity& list)
{
    for (const CloudListEntity& same : queryListEntitysInListNames(list.userID, {nonNull(list.listName)}))
        if (same.id != list.id)
            throw DBException::exceptionDuplicate();
    return updateListEntityNoVerifyThrowDBException(list);
}

// When hasUpload() holds, the row stays with opType 2, hidden from
// queryListEntitysThrowDBException but still returned by queryAllListEntitys; otherwise it is
// removed at once. The songs are not touched in either case and need a call of their own, such as
// deleteFileEntityThrowDBExceptionWithListRowID.
CloudListEntity& CloudFavoriteDBDao::delListEntityThrowDBException(CloudListEntity& list)
{
    if (list.hasUpload()) {
        list.opType = 2;
        return updateListEntityThrowDBException(list);
    }
    delListEntityThrowDBExceptionWithRowID(list.id);
    return list;
}

void CloudFavoriteDBDao::delListEntityThrowDBExceptionWithRowID(quint32 rowID)
{
    require(executeSQL(QStringLiteral("DELETE FROM CloudLists WHERE rowid=?"), {id32(rowID)}));
}

QList<CloudListEntity> CloudFavoriteDBDao::queryListEntitysThrowDBException(const QString& userID)
{
    return lists(QStringLiteral("where a.userID=? AND a.opType<>2 ORDER BY a.listID"), {userID});
}

// Unlike queryListEntitysThrowDBException, this returns lists marked with opType 2 as well.
QList<CloudListEntity> CloudFavoriteDBDao::queryAllListEntitys(const QString& userID)
{
    return lists(QStringLiteral("where a.userID=? ORDER BY a.listID"), {userID});
}

// Searches by the service's number, not the rowid. A list marked deleted is found too, so a caller
// who minds has to look at opType.
std::optional<CloudListEntity> CloudFavoriteDBDao::getListEntityWithUserID(const QString& userID, quint32 listID)
{
    return firstOf(lists(QStringLiteral("where a.userID=? AND a.listID=?"), {userID, id32(listID)}));
}

// Also finds a list marked deleted, which queryListEntitysInListNames would skip.
std::optional<CloudListEntity> CloudFavoriteDBDao::getListEntityWithUserIDAndListName(const QString& userID,
                                                                                      const QString& name)
{
    return firstOf(lists(QStringLiteral("where a.userID=? AND a.listName=?"), {userID, nonNull(name)}));
}

// With no names there is nothing to exclude, and all the user's lists not marked deleted come
// back. Two names give "a.listName NOT IN (?,?)", with the user ID bound before them.
QList<CloudListEntity> CloudFavoriteDBDao::queryListEntitysNotInListNames(const QString& userID,
                                                                          const QStringList& names)
{
    QVariantList args{userID};
    for (const QString& name : names)
        args.append(nonNull(name));
    const QString notIn = names.isEmpty()
        ? QString()
        : QStringLiteral(" AND a.listName NOT IN (%1) ").arg(placeholders(names.size()));
    return lists(QStringLiteral("where a.userID=? ") + notIn + QStringLiteral("AND a.opType<>2"), args);
}

// No names must match nothing, the reverse of queryListEntitysNotInListNames. The condition 1=0
// keeps the SQL valid and finds no rows.
QList<CloudListEntity> CloudFavoriteDBDao::queryListEntitysInListNames(const QString& userID, const QStringList& names)
{
    QVariantList args{userID};
    for (const QString& name : names)
        args.append(nonNull(name));
    const QString in = names.isEmpty() ? QStringLiteral(" AND 1=0 ")
                                       : QStringLiteral(" AND a.listName IN (%1) ").arg(placeholders(names.size()));
    return lists(QStringLiteral("where a.userID=? ") + in + QStringLiteral("AND a.opType<>2"), args);
}

std::optional<CloudListEntity> CloudFavoriteDBDao::getListEntity(quint32 rowID)
{
    return firstOf(lists(QStringLiteral("where a.rowid=?"), {id32(rowID)}));
}

// Leaves out lists with opType 1 but keeps those marked 2, and counts songs marked 3 as well.
// opType and listID need no alias because the joined subquery offers only listFileCount and
// listRowId.
QList<CloudListEntity> CloudFavoriteDBDao::queryHasUploadListsWithUserID(const QString& userID,
                                                                         const QList<quint32>& notInListIDs)
{
    QVariantList args{userID};
    for (const quint32 id : notInListIDs)
        args.append(id32(id));
    const QString notIn = notInListIDs.isEmpty()
        ? QString()
        : QStringLiteral(" AND listID not in (%1) ").arg(placeholders(notInListIDs.size()));
    return lists(QStringLiteral("where a.userID=?  AND opType<>1") + notIn, args, true);
}

// ---- songs ----

QList<CloudFileEntity> CloudFavoriteDBDao::files(const QString& sql, const QVariantList& args)
{
    // Statements passed in have to select rowid beside the star, or the entities lack their id. As
    // in lists(), a failed query gives an empty list.
    QList<CloudFileEntity> out;
    const auto result = getDataBase()->executeQuery(sql, args);
    while (result && result->next())
        out.append(resultToCloudFileEntity(*result));
    return out;
}

// listRowId must be set beforehand, as it ties the song to its list; the new rowid is written back
// into the object.
CloudFileEntity& CloudFavoriteDBDao::addFileEntityNoVerifyThrowDBException(CloudFileEntity& file)
{
    file.id = quint32(insert(kInsertFile, fileValues(file)));
    return file;
}

// A song counts as present when the list holds a row with the same hash or the same songUrl. The
// newest such row decides: if it is marked with opType 3, a new row is inserted beside it.
CloudFileEntity& CloudFavoriteDBDao::addFileEntityThrowDBException(CloudFileEntity& file)
{
    // Lower-case hexadecimal is the form in which hashValue stores a hash, so the texts can be
    // compared directly.
    const QString hash = file.fileHash.isNull() ? QString() : QString::fromLatin1(file.fileHash.toHex());
    const auto newest = getFileEntityWithListRowId(file.listRowId, hash, file.songUrl);
    if (newest && newest->opType != 3)
        throw DBException::exceptionDuplicate();
    return addFileEntityNoVerifyThrowDBException(file);
}

// The entities are const, so the new rowids do not reach the caller; the list has to be read again
// to get them.
void CloudFavoriteDBDao::addFileEntitysNoVerifyThrowDBException(const QList<CloudFileEntity>& files)
{
    // An empty list stops before a transaction is opened and counts as a failure. Inside, the
    // first insert that fails returns false and ends the batch.
    const bool ok = !files.isEmpty() && getDataBase()->runInTransaction([&](SqliteConnection& db) {
        for (const CloudFileEntity& file : files)
            if (!db.exec(kInsertFile, fileValues(file)))
                return false;
        return true;
    });
    if (!ok)
        qCWarning(lcCloud) << "cloud store batch of" << files.size() << "songs not written";
    require(ok);
}

// Rewrites the whole row, so the entity must be complete; the rowid is bound as the eighteenth
// value.
CloudFileEntity& CloudFavoriteDBDao::updateFileEntityThrowDBException(CloudFileEntity& file)
{
    QVariantList args = fileValues(file);
    args.append(id32(file.id));
    require(executeSQL(QStringLiteral("UPDATE CloudFiles SET listRowId=?,fileID=?,fileHash=?,fileTimeLen=?,fileSize=?,"
                                      "fileOrderWeight=?,fileBitRate=?,fileName=?,listFMVersion=?,listID=?,userID=?,"
                                      "opType=?,mvHash=?,mvTrack=?,mvType=?,songUrl=?,needSynchronization=? "
                                      "WHERE rowid=?"),
                       args));
    return file;
}

// Gives a list's synchronised songs the service's number for it, finding them by the local row.
// Songs with needSynchronization 0 keep their value.
void CloudFavoriteDBDao::updateFilesListIDThrowDBException(quint32 listID, quint32 listRowID)
{
    require(executeSQL(QStringLiteral("UPDATE CloudFiles SET listID=? WHERE listRowId=? AND needSynchronization=1"),
                       {id32(listID), id32(listRowID)}));
}

// opType is bound first, then the rowids: 3 with rows 4 and 9 runs "rowid in (?,?)" on the values
// 3, 4, 9. Without rowids the condition is 1=0, so nothing changes and the statement still
// succeeds.
void CloudFavoriteDBDao::updateFileListsThrowDBException(const QList<quint32>& rowIDs, qint32 opType)
{
    QVariantList args{opType};
    for (const quint32 id : rowIDs)
        args.append(id32(id));
    const QString where = rowIDs.isEmpty() ? QStringLiteral(" 1=0 ")
                                           : QStringLiteral(" rowid in (%1)").arg(placeholders(rowIDs.size()));
    require(executeSQL(QStringLiteral("UPDATE CloudFiles SET opType=? WHERE") + where, args));
}

// A synchronised song for which hasUpload() holds keeps its row with opType 3; other songs are
// removed at once. Only the table changes, so the caller's copy still shows the former opType.
void CloudFavoriteDBDao::deleteFileEntityThrowDBException(const CloudFileEntity& file)
{
    if (file.hasUpload() && file.needSynchronization)
        updateFileListsThrowDBException({file.id}, 3);
    else
        deleteFileEntityThrowDBExceptionWithRowID(file.id);
}

void CloudFavoriteDBDao::deleteFileEntityThrowDBExceptionWithRowID(quint32 rowID)
{
    require(executeSQL(QStringLiteral("DELETE FROM CloudFiles WHERE rowid=?"), {id32(rowID)}));
}

// Takes songs in every state, so deletion marks still pending for this list go with them.
void CloudFavoriteDBDao::deleteFileEntityThrowDBExceptionWithListRowID(quint32 listRowID)
{
    require(executeSQL(QStringLiteral("DELETE FROM CloudFiles WHERE listRowId=?"), {id32(listRowID)}));
}

// Removes synchronised songs whose fileID is not among those given, including songs marked 3.
// Songs with opType 1 and local songs stay. An empty ID list protects nothing beyond those two
// groups.
void CloudFavoriteDBDao::deleteHasUploadFilesThrowDBExceptionWithListRowID(quint32 listRowID,
                                                                           const QList<quint32>& notInFileIDs)
{
    QVariantList args{id32(listRowID)};
    for (const quint32 id : notInFileIDs)
        args.append(id32(id));
    const QString notIn = notInFileIDs.isEmpty()
        ? QString()
        : QStringLiteral(" AND fileID not in (%1)").arg(placeholders(notInFileIDs.size()));
    require(executeSQL(
        QStringLiteral("DELETE FROM CloudFiles WHERE listRowId=? AND needSynchronization=1 AND opType<>1") + notIn,
        args));
}

// Returns true only when there were local songs to remove and the DELETE ran. The SELECT and the
// DELETE share one condition, so the check looks for the same rows that are then removed.
bool CloudFavoriteDBDao::deleteMsuicNotInAllMusic()
{
    const QString where =
        QStringLiteral(" WHERE needSynchronization=0 AND songUrl not in (select musicpath from allmusic)");
    const auto found = getDataBase()->executeQuery(QStringLiteral("SELECT * FROM CloudFiles") + where);
    if (!found || found->rowCount() == 0)
        return false;
    return executeSQL(QStringLiteral("DELETE FROM CloudFiles") + where);
}

QList<CloudFileEntity> CloudFavoriteDBDao::queryAllFileEntitysThrowDBException(quint32 listRowID)
{
    return files(QStringLiteral("SELECT rowid,* FROM CloudFiles WHERE listRowId=?"), {id32(listRowID)});
}

// Synchronised songs come first, then higher service IDs; the higher rowid wins a tie, so among
// equal IDs the row added last leads.
QList<CloudFileEntity> CloudFavoriteDBDao::queryNotDelFileEntitysThrowDBException(quint32 listRowID)
{
    return files(QStringLiteral("SELECT rowid,* FROM CloudFiles WHERE listRowId=? AND opType<>3 "
                                "ORDER BY needSynchronization DESC,fileID DESC,rowid DESC"),
                 {id32(listRowID)});
}

std::optional<CloudFileEntity> CloudFavoriteDBDao::getFileEntityWithListRowId(quint32 listRowID, const QString& hash,
                                                                              const QString& songUrl)
{
    // The values must follow the order of the text: list, hash, URL. A blank hash or URL becomes
    // 1=0 and binds nothing. With only a URL the brackets hold "1=0 OR songUrl=?" and two values
    // are bound; with neither, no row matches.
    QVariantList args{id32(listRowID)};
    QString byHash = QStringLiteral(" 1=0 ");
    if (!hash.trimmed().isEmpty()) {
        byHash = QStringLiteral(" fileHash=? ");
        args.append(hash);
    }
    QString byUrl = QStringLiteral("OR 1=0 ");
    if (!songUrl.trimmed().isEmpty()) {
        byUrl = QStringLiteral("OR songUrl=? ");
        args.append(songUrl);
    }
    return firstOf(files(QStringLiteral("SELECT rowid,* FROM CloudFiles WHERE listRowId=? AND (") + byHash + byUrl
                             + QStringLiteral(") ORDER BY rowid DESC"),
                         args));
}

// If several rows share the fileID, the highest rowid wins, even when that row is marked 3.
std::optional<CloudFileEntity> CloudFavoriteDBDao::getFileEntityWithListRowIdAndFileID(quint32 listRowID,
                                                                                       quint32 fileID)
{
    return firstOf(files(QStringLiteral("SELECT rowid,* FROM CloudFiles WHERE listRowId=? AND fileID=? "
                                            "ORDER BY rowid DESC"),
                             {id32(listRowID), id32(fileID)}));
}

std::optional<CloudFileEntity> CloudFavoriteDBDao::getFileEntityWithRowID(quint32 rowID)
{
    return firstOf(files(QStringLiteral("SELECT rowid,* FROM CloudFiles WHERE rowid=?"), {id32(rowID)}));
}

// Takes the lowest version among the synchronised songs not marked 3. The result is never 0, since
// a failed query and a version of 0 both give 1.
quint32 CloudFavoriteDBDao::getMinListFMVersionWithListRowID(quint32 listRowID)
{
    const auto result = getDataBase()->executeQuery(
        QStringLiteral("SELECT min(listFMVersion) minListFMVersion FROM CloudFiles WHERE listRowId=? AND opType<>3 "
                       "AND needSynchronization=1"),
        {id32(listRowID)});
    if (!result || !result->next())
        return 1;
    const quint32 version = result->queryUnsignedLongValue(QStringLiteral("minListFMVersion"));
    return version == 0 ? 1 : version;
}

// Sums over all the user's lists, so a song held in two lists counts twice. The total is read as
// 64 bits because it can exceed 32; a failed query gives 0.
qint64 CloudFavoriteDBDao::getUsedTotalSizeWithUserID(const QString& userID)
{
    const auto result = getDataBase()->executeQuery(
        QStringLiteral("SELECT sum(fileSize) as totalSize FROM CloudFiles WHERE userID=? AND needSynchronization=1 "
                       "AND opType<>3"),
        {userID});
    return result && result->next() ? result->queryLongLongValue(QStringLiteral("totalSize")) : 0;
}

// Uses the same filter as the size query, so both figures describe the same songs.
quint32 CloudFavoriteDBDao::getUsedTotalCountWithUserID(const QString& userID)
{
    const auto result = getDataBase()->executeQuery(
        QStringLiteral("SELECT count(*) as totalCount FROM CloudFiles WHERE userID=? AND needSynchronization=1 "
                       "AND opType<>3"),
        {userID});
    return result && result->next() ? quint32(result->queryLongLongValue(QStringLiteral("totalCount"))) : 0;
}
