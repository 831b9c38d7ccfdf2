/*
 * Builds the request bodies that edit cloud lists and reads the replies to them. A builder looks
 * the list up by name and writes the table's user id and versions into the body, but leaves the
 * table as it is. The table changes when the matching reader gets the reply: it parses the whole
 * body first, then compares versions and applies the result. The lock is not recursive, so the
 * private helpers differ: findLocked, listOperation and filesHead expect it held, while
 * applyFileVersion takes it itself.
 */
#include "cloud/CollectListMgr.h"

#include "cloud/CloudListSync.h"
#include "cloud/CloudLog.h"
#include "cloud/CloudRecordReader.h"
#include "foundation/CProtocolStream.h"
#include "library/SongInfo.h"
#include "platform/SharedInstance.h"

#include <cmath>

namespace {

using ManagerInstance = platform::SharedInstance<CollectListMgr, CollectListMgr>;

// The song's hash text as the 16 bytes of the wire; a text that is not 32 hexadecimal digits
// gives what its digits make, padded with zero bytes.
QByteArray hashBytes(const QString& hash)
{
    // fromHex skips characters that are not hexadecimal digits, so the result can be shorter than
    // the fixed field; without the padding every later field of the record would shift.
    return QByteArray::fromHex(hash.left(32).toLatin1()).leftJustified(CloudRecordReader::kHashLength, '\0', true);
}

// Whole milliseconds of a play length in seconds, truncated toward zero.
quint32 milliseconds(double seconds)
{
    const double ms = std::trunc(seconds * 1000.0);
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(ms > 0))
        return 0;
    // Converting a double beyond the range of quint32 is undefined, so such lengths are capped
    // before the cast. 1.2345 seconds give 1234.
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : quint32(ms);
}

// The head of an add or delete reply; false when the status is a failure and nothing follows.
template <typename Response> bool readFileEditHead(CProtocolStream& stream, Response& response)
{
    // The status comes first and decides whether the rest is there to read. A template serves both
    // reply structs, which share these field names but no base class.
    response.errorCode = stream.ReadUShort();
    if (response.errorCode != CloudRecordReader::kSuccess)
        return false;
    response.userID = stream.ReadInt();
    response.listID = stream.ReadUInt32();
    response.baseLMVersion = stream.ReadUInt32();
    response.listFMVersion = stream.ReadUInt32();
    response.listFileCount = stream.ReadUInt32();
    response.retCount = stream.ReadUInt32();
    return true;
}

// The fields follow the order in which the add reply is read back: operation, file id, hash, play
// length, size, order weight, bit rate, name and block length. File id and order weight go out as
// 0, and the closing 0 says that no block follows.
void writeSong(CProtocolStream& stream, const SongInfo& song)
{
    stream.WriteChar(1);
    stream.WriteUInt(0);
    stream.WriteMem(hashBytes(song.strFileHash()));
    stream.WriteUInt(milliseconds(song.duration()));
    stream.WriteUInt(song.fileSize());
    stream.WriteUInt(0);
    stream.WriteUShort(song.bitrate());
    stream.WriteWordUnicodeString(song.fileName() + QStringLiteral(".mp3"));
    stream.WriteUShort(0);
}

} // namespace

std::shared_ptr<CollectListMgr> CollectListMgr::collectLisgMgr() { return ManagerInstance::get(); }

void CollectListMgr::resetInstance() { ManagerInstance::set(nullptr); }

void CollectListMgr::removeAllLists()
{
    QMutexLocker lock(&m_lock);
    m_collectLists.clear();
}

void CollectListMgr::addListInfo(const CloudListInfo& info)
{
    QMutexLocker lock(&m_lock);
    m_collectLists.insert(info.listID, info);
}

void CollectListMgr::removeListInfoByListID(quint32 listID)
{
    QMutexLocker lock(&m_lock);
    m_collectLists.remove(listID);
}

// The caller must hold m_lock. The map runs in order of list id, so of two lists with the same
// name the one with the lower id is found. The result is a copy and stays valid after the lock is
// released.
std::optional<CloudListInfo> CollectListMgr::findLocked(const QString& name) const
{
    // A null QString compares equal to an empty one, so without the null tests a null name would
    // match a list whose name is empty.
    if (name.isNull())
        return std::nullopt;
    for (const CloudListInfo& info : m_collectLists)
        if (!info.listName.isNull() && info.listName == name)
            return info;
    return std::nullopt;
}

std::optional<CloudListInfo> CollectListMgr::collectListInfoForListName(const QString& name) const
{
    QMutexLocker lock(&m_lock);
    return findLocked(name);
}

QList<CloudListInfo> CollectListMgr::lists() const
{
    QMutexLocker lock(&m_lock);
    return m_collectLists.values();
}

int CollectListMgr::listCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_collectLists.size());
}

quint32 CollectListMgr::lmVersion() const
{
    QMutexLocker lock(&m_lock);
    return m_lmVersion;
}

void CollectListMgr::setLmVersion(quint32 version)
{
    QMutexLocker lock(&m_lock);
    m_lmVersion = version;
}

qint32 CollectListMgr::userID() const
{
    QMutexLocker lock(&m_lock);
    return m_userID;
}

void CollectListMgr::setUserID(qint32 userID)
{
    QMutexLocker lock(&m_lock);
    m_userID = userID;
}

void CollectListMgr::replaceAll(const QList<CloudListInfo>& lists, qint32 userID, quint32 lmVersion)
{
    // One lock covers lists, user id and version, so no other thread can build a request from new
    // lists and an old version. Of entries with the same list id, the last one stays.
    QMutexLocker lock(&m_lock);
    m_collectLists.clear();
    for (const CloudListInfo& info : lists)
        m_collectLists.insert(info.listID, info);
    m_userID = userID;
    m_lmVersion = lmVersion;
}

QString CollectListMgr::cloudListURL() const { return CloudListSync::cloudListURL(); }

// The caller must hold m_lock, since the user id and LM version are read here without locking.
// They have to belong to the same state of the table as the list the caller found.
QByteArray CollectListMgr::listOperation(quint8 operation, quint32 listID, quint32 orderWeight,
                                         const QString& name) const
{
    CProtocolStream stream;
    CloudRecordReader::writeHead(stream, kListCommand, m_userID);
    stream.WriteUInt(m_lmVersion);
    stream.WriteUInt(1);
    stream.WriteChar(operation);
    stream.WriteUInt(listID);
    stream.WriteUInt(orderWeight);
    stream.WriteWordUnicodeString(name);
    return CloudListSync::CloudProtocolPack(stream.GetData());
}

QByteArray CollectListMgr::collectListAdd(const QString& name)
{
    QMutexLocker lock(&m_lock);
    if (findLocked(name))
        return {};
    // A new list has no id yet and goes out with 0. Its order weight is one past the number of
    // known lists: with two lists in the table it is 3.
    return listOperation(1, 0, quint32(m_collectLists.size() + 1), name);
}

QByteArray CollectListMgr::collectListDelete(const QString& name)
{
    QMutexLocker lock(&m_lock);
    const auto list = findLocked(name);
    // The list stays in the table until tokenCollectListResponse reads a reply that names it with
    // operation 2.
    return list ? listOperation(2, list->listID, 0, name) : QByteArray();
}

QByteArray CollectListMgr::collectListModify(const QString& name, const QString& targetName, qint32 orderWeight)
{
    QMutexLocker lock(&m_lock);
    const auto list = findLocked(name);
    // The lookup uses the current name, while the body carries the list id and the new name.
    return list ? listOperation(3, list->listID, quint32(orderWeight), targetName) : QByteArray();
}

// Needs m_lock held for the user id. The list's own FM version goes out here, where listOperation
// sends the user's LM version.
void CollectListMgr::filesHead(quint16 command, const CloudListInfo& list, CProtocolStream& stream) const
{
    CloudRecordReader::writeHead(stream, command, m_userID);
    stream.WriteUInt(list.listID);
    stream.WriteUInt(list.listFMVersion);
}

QByteArray CollectListMgr::collectListItemAdd(const QString& name, const std::shared_ptr<SongInfo>& song)
{
    // A single null song is refused here, because the batch builder would send a blank record for
    // it.
    if (!song)
        return {};
    return collectListBatchItemAdd(name, QList<std::shared_ptr<SongInfo>>{song});
}

QByteArray CollectListMgr::collectListBatchItemAdd(const QString& name,
                                                   const std::optional<QList<std::shared_ptr<SongInfo>>>& songs)
{
    if (!songs)
        return {};
    QMutexLocker lock(&m_lock);
    const auto list = findLocked(name);
    if (!list)
        return {};
    CProtocolStream stream;
    filesHead(kAddFilesCommand, *list, stream);
    stream.WriteUInt(quint32(songs->size()));
    // The count written above includes null entries, so each of them still has to produce a
    // record, made from a default SongInfo. Skipping one would leave fewer songs than the count
    // promises.
    for (const auto& song : *songs) {
        if (song)
            writeSong(stream, *song);
        else
            writeSong(stream, SongInfo());
    }
    return CloudListSync::CloudProtocolPack(stream.GetData());
}

QByteArray CollectListMgr::collectListItemDelete(const QString& name, quint32 fileID)
{
    return collectListBatchItemDelete(name, {fileID});
}

QByteArray CollectListMgr::collectListBatchItemDelete(const QString& name, const QList<quint32>& fileIDs)
{
    // An empty selection builds no request; deleting everything has its own builder,
    // collectListItemDeleteAll.
    if (fileIDs.isEmpty())
        return {};
    QMutexLocker lock(&m_lock);
    const auto list = findLocked(name);
    if (!list)
        return {};
    CProtocolStream stream;
    filesHead(kDeleteFilesCommand, *list, stream);
    stream.WriteUInt(quint32(fileIDs.size()));
    for (const quint32 id : fileIDs)
        stream.WriteUInt(id);
    return CloudListSync::CloudProtocolPack(stream.GetData());
}

QByteArray CollectListMgr::collectListItemDeleteAll(const QString& name)
{
    QMutexLocker lock(&m_lock);
    const auto list = findLocked(name);
    if (!list)
        return {};
    CProtocolStream stream;
    filesHead(kDeleteFilesCommand, *list, stream);
    // This value stands where the number of ids would be, and no ids follow it.
    stream.WriteUInt(kAllFiles);
    return CloudListSync::CloudProtocolPack(stream.GetData());
}

std::shared_ptr<CollectListResponse> CollectListMgr::tokenCollectListResponse(const QByteArray& reply)
{
    auto stream = CloudListSync::openReply(reply);
    if (!stream)
        return nullptr;
    auto response = std::make_shared<CollectListResponse>();
    try {
        response->errorCode = stream->ReadUShort();
        // A failure status returns a response with only errorCode set and leaves the table alone,
        // so callers must check the status as well as the pointer.
        if (response->errorCode != CloudRecordReader::kSuccess)
            return response;
        response->userID = stream->ReadInt();
        response->baseLMVersion = stream->ReadUInt32();
        response->listFMVersion = stream->ReadUInt32();
        response->listFileCount = stream->ReadUInt32();
        response->retCount = stream->ReadUInt32();
        // A count larger than the records present ends in RangeException once the stream runs out,
        // and the records read so far are dropped with the response.
        for (quint32 i = 0; i < response->retCount; ++i) {
            const quint8 operation = stream->ReadUChar();
            CloudListInfo info = CloudRecordReader::readListInfo(*stream);
            info.operatorFlag = operation;
            response->collectLists.append(info);
        }
    } catch (const RangeException&) {
        qCWarning(lcCloud) << "cloud list operation reply ends early";
        return nullptr;
    }
    // Applied only once the whole reply has been read, so a cut reply changes nothing.
    QMutexLocker lock(&m_lock);
    // With a table at version 5 and a base of 7 the client has missed changes: isNeedSync is set
    // and the version stays 5, so the gap remains visible. At 7 with a base of 7 it moves on to
    // the reply's version. The records below are applied in both cases.
    if (m_lmVersion < response->baseLMVersion)
        response->isNeedSync = 1;
    else
        m_lmVersion = response->listFMVersion;
    for (const CloudListInfo& info : response->collectLists) {
        if (info.operatorFlag == 1) {
            m_collectLists.insert(info.listID, info);
        } else if (info.operatorFlag == 2) {
            m_collectLists.remove(info.listID);
        } else if (info.operatorFlag == 3) {
            // A rename takes only the name from the reply; the stored entry keeps its versions,
            // weight and count. A list that is not in the table is not created, and other
            // operation values change nothing.
            auto found = m_collectLists.find(info.listID);
            if (found != m_collectLists.end())
                found->listName = info.listName;
        }
    }
    return response;
}

// Takes m_lock itself, so it must be called without it. An unknown list counts as version 0: a
// base of 0 is then not behind, a base of 1 is. When the client is behind, the stored version
// stays as it was.
bool CollectListMgr::applyFileVersion(quint32 listID, quint32 base, quint32 after)
{
    QMutexLocker lock(&m_lock);
    auto list = m_collectLists.find(listID);
    const quint32 known = list == m_collectLists.end() ? 0 : list->listFMVersion;
    if (known < base)
        return true;
    if (list != m_collectLists.end())
        list->listFMVersion = after;
    return false;
}

std::shared_ptr<CollectListItemModifyResponse> CollectListMgr::tokenCollectListItemModifyResponse(
    const QByteArray& reply)
{
    auto stream = CloudListSync::openReply(reply);
    if (!stream)
        return nullptr;
    auto response = std::make_shared<CollectListItemModifyResponse>();
    try {
        if (!readFileEditHead(*stream, *response))
            return response;
        for (quint32 i = 0; i < response->retCount; ++i) {
            const quint8 operation = stream->ReadUChar();
            CloudListFile file = CloudRecordReader::readFile(*stream, false);
            file.operatorFlag = operation;
            response->collectListItems.append(file);
        }
    } catch (const RangeException&) {
        qCWarning(lcCloud) << "cloud add reply ends early";
        return nullptr;
    }
    // Reached only after every record has been read, so a cut reply leaves the version unchanged.
    // The table takes only the version; the files themselves go to the caller in the response.
    response->isNeedSync = applyFileVersion(response->listID, response->baseLMVersion, response->listFMVersion);
    return response;
}

std::shared_ptr<CollectListItemDeleteResponse> CollectListMgr::tokenCollectListItemDeleteResponse(
    const QByteArray& reply)
{
    auto stream = CloudListSync::openReply(reply);
    if (!stream)
        return nullptr;
    auto response = std::make_shared<CollectListItemDeleteResponse>();
    try {
        if (!readFileEditHead(*stream, *response))
            return response;
        // The reply may echo the "all files" value instead of a count. No ids are read then, and
        // collectListItems stays empty, so callers must look at retCount to tell this from a reply
        // that deleted nothing.
        if (response->retCount != kAllFiles)
            for (quint32 i = 0; i < response->retCount; ++i)
                response->collectListItems.append(stream->ReadUInt32());
    } catch (const RangeException&) {
        qCWarning(lcCloud) << "cloud delete reply ends early";
        return nullptr;
    }
    response->isNeedSync = applyFileVersion(response->listID, response->baseLMVersion, response->listFMVersion);
    return response;
}
