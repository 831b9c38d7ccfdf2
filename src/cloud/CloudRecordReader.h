#pragma once

#include "cloud/CloudListFile.h"
#include "cloud/CloudListInfo.h"

class CProtocolStream;
class QString;

// Field readers and the request head shared by every command of the cloud-list protocol. Readers
// raise RangeException when the body ends before the field (see CProtocolStream).
class CloudRecordReader {
public:
    static constexpr quint16 kSuccess = 144;
    static constexpr quint16 kClientTag = 6950;
    static constexpr int kHashLength = 16;
    // The most records a reply may hold: lists (and the version entries, one for each list) and
    // files. Each list brings a request for its files, so the lists bound the requests of a sync;
    // the files bound what the lists of a user hold together (the service's 5 GiB hold some
    // thousand songs).
    static constexpr quint32 kMaxLists = 1024;
    static constexpr quint32 kMaxFiles = 65536;

    // uint16 command, uint16 6950, int32 user id.
    static void writeHead(CProtocolStream& stream, quint16 command, qint32 userID);
    // The signed decimal number at the start of the text; 0 when it holds none.
    static qint32 userIDFromText(const QString& text);

    // A record count of a reply; one above `most` raises RangeException, as a reply that ends
    // before its records does, before anything is made for them.
    static quint32 readCount(CProtocolStream& stream, quint32 most, const char* what);
    // list id, FM version, order weight, file count, name.
    static CloudListInfo readListInfo(CProtocolStream& stream);
    // A file record; withExtraFlag: the files query form (flag, then an optional block length),
    // else the edit reply form (the block length alone).
    static CloudListFile readFile(CProtocolStream& stream, bool withExtraFlag);
    // Service play lengths above 1000 are milliseconds.
    static quint32 playLengthSeconds(quint32 value) { return value > 1000 ? value / 1000 : value; }

private:
    // Reads the music-video records of a block of `length` bytes into the file; reading stays
    // inside the block, whatever its records promise.
    static void readMvBlock(CProtocolStream& stream, quint16 length, CloudListFile& file);
};
