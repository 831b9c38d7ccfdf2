/*
 * Turns the bytes of cloud replies into list and file records and writes the head that opens a
 * request. The readers take their fields from the stream in wire order, so a caller must read the
 * parts before a record first. A file record may end in a block, which readFile hands to
 * readMvBlock.
 */
#include "cloud/CloudRecordReader.h"

#include "cloud/CloudLog.h"
#include "foundation/CProtocolStream.h"
#include "foundation/RangeException.h"

#include <QString>

void CloudRecordReader::writeHead(CProtocolStream& stream, quint16 command, qint32 userID)
{
    stream.WriteUShort(command);
    stream.WriteUShort(kClientTag);
    stream.WriteInt(userID);
}

qint32 CloudRecordReader::userIDFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    // The cut at 19 characters counts a sign, and only ASCII digits pass: "12ab" gives 12, a lone
    // "-" gives 0.
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128 && end < 19)
        ++end;
    bool ok = false;
    const qint64 value = trimmed.left(end).toLongLong(&ok);
    return ok ? qint32(value) : 0;
}

quint32 CloudRecordReader::readCount(CProtocolStream& stream, quint32 most, const char* what)
{
    const quint32 count = stream.ReadUInt32();
    if (count > most) {
        qCWarning(lcCloud) << "cloud reply refused:" << count << what << "where at most" << most << "are taken";
        throw RangeException("cloud reply holds too many records");
    }
    return count;
}

CloudListInfo CloudRecordReader::readListInfo(CProtocolStream& stream)
{
    CloudListInfo info;
    info.listID = stream.ReadUInt32();
    info.listFMVersion = stream.ReadUInt32();
    info.listOrderWeight = stream.ReadUInt32();
    info.listFileCount = stream.ReadUInt32();
    info.listName = stream.ReadWordUnicodeString();
    return info;
}

CloudListFile CloudRecordReader::readFile(CProtocolStream& stream, bool withExtraFlag)
{
    CloudListFile file;
    file.fileID = stream.ReadUInt32();
    file.fileHash = stream.ReadMem(kHashLength);
    file.fileTimeLen = playLengthSeconds(stream.ReadUInt32());
    file.fileSize = stream.ReadUInt32();
    file.fileOrderWeight = stream.ReadUInt32();
    file.bitRate = stream.ReadUShort();
    file.fileName = stream.ReadWordUnicodeString();
    // A flag of 0 ends the record here, with no block length behind it to read.
    if (withExtraFlag && stream.ReadUShort() == 0)
        return file;
    const quint16 length = stream.ReadUShort();
    if (length != 0)
        readMvBlock(stream, length, file);
    return file;
}

void CloudRecordReader::readMvBlock(CProtocolStream& stream, quint16 length, CloudListFile& file)
{
    // The whole block leaves the outer stream first, so that stream stands at the next field even
    // when the loop below stops early.
    CProtocolStream block(stream.ReadMem(length), 0);
    int left = length;
    while (left > 0) {
        --left;
        if (block.ReadUChar() != 1)
            return;
        // A record takes 1 + 16 + 2 = 19 bytes: a length of 19 leaves 18 after the marker, just
        // enough. With several records the last one read stays in the file.
        if (left < kHashLength + 2)
            return; // a short record: the block ends inside it
        file.bHasMV = 1;
        file.mvHash = block.ReadMem(kHashLength);
        file.mvTrack = block.ReadUChar();
        file.mvType = block.ReadUChar();
        left -= kHashLength + 2;
    }
}
