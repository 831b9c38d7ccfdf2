#pragma once

#include "onlinelist/NetListReply.h"

#include <QByteArray>
#include <QString>

class HDDataItem;

// What a protocol type (0 to 27) of the online list registry means: the request address of a
// page on the CDN or at the origin, the user-agent tag, the reply parser and the rule that finds
// the end of the list. Types 15 and 19, and any type outside 0 to 27, send no request; 19 and
// the unknown types have no parser either.
class NetListTypeTable {
public:
    NetListTypeTable() = delete;

    // S: a short page ends the list. A: a short page ends it, a full page opens it again.
    // R: a short page ends it, a full page ends it when the rows so far make the record count.
    // M: as R, but a full page never opens the list again.
    enum class FinishRule { None, S, A, R, M };

    static constexpr qint32 kTypeCount = 28;

    // The address of the item's next page; null when the type sends nothing.
    static QString requestURL(const HDDataItem& item, bool cdn);
    // The user-agent tag; empty for none.
    static QString userAgent(qint32 type, bool cdn);
    // The parsed reply, or nullptr for absent or empty bytes, bytes that do not parse, and types
    // without a parser.
    static NetListReplyPtr tokenData(qint32 type, const QByteArray& bytes);
    static FinishRule finishRule(qint32 type);

    // The older registry's 29 types, 0 to 28: 0 to 14 as above; 15 singer music videos, 16
    // singer microblog posts, 17 search result counts, 18 singer search (17 above), 19 song
    // search (type 1 of the newer search), 20 nothing, 21 music video search (20 above), 22 to 27
    // the music video classes (21 to 26 above), 28 new songs (27 above, tagged at the origin
    // too). Its song lists follow rule M.
    static constexpr qint32 kOlderTypeCount = 29;
    static QString olderRequestURL(const HDDataItem& item, bool cdn);
    static QString olderUserAgent(qint32 type, bool cdn);
    static NetListReplyPtr olderTokenData(qint32 type, const QByteArray& bytes);
    static FinishRule olderFinishRule(qint32 type);
};
