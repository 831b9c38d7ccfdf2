/*
 * Turns a protocol type number into what a list request needs: the page address, the user-agent
 * tag, the parsed reply and the end-of-list rule. A request takes its address and tag from here;
 * the bytes that come back go through tokenData, which wraps the protocol's record in a
 * TypedReply, so that reading and merging work alike for different record classes. The older
 * methods treat the types that differ themselves and translate the rest with newerType before
 * calling the newer methods. Nothing is stored between calls, so the same type number must be
 * passed to each method.
 */
#include "onlinelist/NetListTypeTable.h"

#include "catalogue/KeySearchMVInfo.h"
#include "catalogue/KeySearchProtocol.h"
#include "catalogue/KeySearchSingerInfo.h"
#include "catalogue/KeySearchSingerProtocol.h"
#include "catalogue/MVListResponse.h"
#include "catalogue/MVProtocol.h"
#include "catalogue/NetListAlbumSongsProtocol.h"
#include "catalogue/NetListClassAlbumProtocol.h"
#include "catalogue/NetListClassAlbumResponse.h"
#include "catalogue/NetListClassGreatestProtocol.h"
#include "catalogue/NetListClassGreatestResponse.h"
#include "catalogue/NetListClassGreatestSongProtocol.h"
#include "catalogue/NetListClassProtocol.h"
#include "catalogue/NetListClassResponse.h"
#include "catalogue/NetListClassSongsProtocol.h"
#include "catalogue/NetListNewSongsProtocol.h"
#include "catalogue/NetListRecommendProtocol.h"
#include "catalogue/NetListSongsProtocol.h"
#include "catalogue/RankingListProtocol.h"
#include "catalogue/RankingListResponse.h"
#include "catalogue/RankingSongsProtocol.h"
#include "catalogue/RecommendResponse.h"
#include "catalogue/SingerAlbumProtocol.h"
#include "catalogue/SingerAlbumResponse.h"
#include "catalogue/SingerClassProtocol.h"
#include "catalogue/SingerClassResponse.h"
#include "catalogue/SingerItemInfoProtocol.h"
#include "catalogue/SingerItemInfoResponse.h"
#include "catalogue/SingerListProtocol.h"
#include "catalogue/SingerListResponse.h"
#include "catalogue/SingerMVProtocol.h"
#include "catalogue/SingerMVResponse.h"
#include "catalogue/SingerSearchProtocol.h"
#include "catalogue/SingerSearchResponse.h"
#include "catalogue/SingerSongsProtocol.h"
#include "catalogue/SingerWeiboProtocol.h"
#include "catalogue/SingerWeiboResponse.h"
#include "catalogue/SongResponseInfo.h"
#include "onlinelist/HDDataItem.h"

#include <type_traits>

namespace {

// A record class R whose list lives in the member Array.
template <class R, auto Array> class TypedReply : public NetListReply {
public:
    // Takes sole ownership of a record that must not be null, since the methods below dereference
    // it unchecked; wrap keeps null records out.
    explicit TypedReply(std::unique_ptr<R> reply)
        : m_reply(std::move(reply))
    {
    }

    qint32 status() const override { return m_reply->status; }
    QString error() const override { return m_reply->error; }
    qint32 recordCount() const override
    {
        // The requires test is settled at compile time, so a record class with no recordCount
        // member still compiles and reports 0.
        if constexpr (requires(R r) { r.recordCount; })
            return m_reply->recordCount;
        return 0;
    }
    // Array is a pointer to member, so one expression reaches songs in one record class and albums
    // in another. After merges this counts the rows gathered so far, not those of the last page.
    qsizetype count() const override { return ((*m_reply).*Array).size(); }

    void merge(const NetListReply& page) override
    {
        // The page must hold the same record class: as<R>() gives null for another one, and the
        // result is dereferenced at once.
        const R& other = *page.as<R>();
        // Status and error become those of the newest page, while recordCount keeps the value of
        // the first. With 20 rows held, merging a page of 20 makes count() 40 and leaves
        // recordCount() where it was.
        m_reply->status = other.status;
        m_reply->error = other.error;
        ((*m_reply).*Array).append(other.*Array);
        // The class tables are replaced by the page's, not extended, while the array above keeps
        // growing.
        if constexpr (std::is_same_v<R, NetListClassResponse>) {
            m_reply->allClassContent = other.allClassContent;
            m_reply->allClassItemNames = other.allClassItemNames;
            m_reply->classItemsDict = other.classItemsDict;
        }
    }

    void markFailedPage() override
    {
        // The array and the record count are left alone, so rows from earlier pages stay on hand
        // after a failed one.
        m_reply->status = 0;
        m_reply->error = QString();
        if constexpr (std::is_same_v<R, NetListClassResponse>) {
            m_reply->allClassContent.clear();
            m_reply->allClassItemNames.clear();
            m_reply->classItemsDict.clear();
        }
    }

protected:
    // The type must match exactly, which is what makes the static_cast in as<R>() valid; a base or
    // derived class of R gives null. The pointer still belongs to this reply and is usable only
    // while the reply lives.
    void* record(const std::type_info& type) const override { return type == typeid(R) ? m_reply.get() : nullptr; }

private:
    std::unique_ptr<R> m_reply;
};

// Array comes first so that a caller names only the member and R is deduced from the argument.
template <auto Array, class R> NetListReplyPtr wrap(std::unique_ptr<R> reply)
{
    // A missing record must become a null reply here; wrapped, it would look like a real reply and
    // break at the first status() call.
    if (!reply)
        return nullptr;
    return std::make_shared<TypedReply<R, Array>>(std::move(reply));
}

NetListReplyPtr songs(std::unique_ptr<SongResponseInfo> reply)
{
    return wrap<&SongResponseInfo::songs>(std::move(reply));
}

// The MV class of types 21 to 26.
constexpr int kMvClasses[] = {4, 1, 2, 3, 5, 6};

// The newer type that an older type shares everything with but its finish rule; -1 for the
// older types of their own and for 20, which is nothing.
qint32 newerType(qint32 older)
{
    // These numbers mean the same in both numberings. Above 14, an older type with a counterpart
    // sits one higher, so 24 gives 23 and 28 gives 27.
    if (older >= 0 && older <= 14)
        return older;
    switch (older) {
    case 18: return 17;
    case 21: return 20;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27: return older - 1;
    case 28: return 27;
    // -1 matches no case in the newer methods, so an older 20 ends up with a null address, no tag,
    // no parser and FinishRule::None.
    default: return -1;
    }
}

HDDataItem asNewer(const HDDataItem& item)
{
    // The type is changed on a copy, so the caller's item keeps its older number while its page,
    // id and name travel along.
    HDDataItem newer = item;
    newer.protocolType = newerType(item.protocolType);
    return newer;
}

} // namespace

// The cdn flag matters only where a protocol offers both addresses; for types 11, 12, 16 to 18 and
// 20 to 26 the same call is made either way.
QString NetListTypeTable::requestURL(const HDDataItem& item, bool cdn)
{
    const int p = item.pageIndex;
    const int s = item.pageSize;
    const int id = item.tID;
    const QString& name = item.tName;
    switch (item.protocolType) {
    case 0:
        return cdn ? NetListRecommendProtocol::requestURL(p, s) : NetListRecommendProtocol::requestURLWithoutCDN(p, s);
    case 1: return cdn ? RankingListProtocol::requestURL(p, s) : RankingListProtocol::requestURLWithoutCDN(p, s);
    case 2: return cdn ? NetListClassProtocol::requestURL(p, s) : NetListClassProtocol::requestURLWithoutCDN(p, s);
    case 3:
        return cdn ? NetListAlbumSongsProtocol::requestURL(p, s, id)
                   : NetListAlbumSongsProtocol::requestURLWithoutCDN(p, s, id);
    // ctype goes into the address beside tID, so an item of this type needs both set before the
    // request.
    case 4:
        return cdn ? NetListSongsProtocol::requestURL(p, s, id, item.ctype)
                   : NetListSongsProtocol::requestURLWithoutCDN(p, s, id, item.ctype);
    case 5:
        return cdn ? RankingSongsProtocol::requestURL(p, s, id) : RankingSongsProtocol::requestURLWithoutCDN(p, s, id);
    case 6:
        return cdn ? NetListClassSongsProtocol::requestURL(p, s, id)
                   : NetListClassSongsProtocol::requestURLWithoutCDN(p, s, id);
    case 7:
        return cdn ? NetListClassAlbumProtocol::requestURL(p, s, id)
                   : NetListClassAlbumProtocol::requestURLWithoutCDN(p, s, id);
    case 8:
        return cdn ? NetListClassGreatestProtocol::requestURL(p, s, id)
                   : NetListClassGreatestProtocol::requestURLWithoutCDN(p, s, id);
    case 9:
        return cdn ? NetListClassGreatestSongProtocol::requestURL(p, s, id)
                   : NetListClassGreatestSongProtocol::requestURLWithoutCDN(p, s, id);
    case 10: return cdn ? SingerClassProtocol::requestURL(p, s) : SingerClassProtocol::requestURLWithoutCDN(p, s);
    case 11: return SingerListProtocol::requestURL(p, s, id);
    case 12: return SingerItemInfoProtocol::requestURL(p, s, id);
    case 13:
        return cdn ? SingerSongsProtocol::requestURL(p, s, id) : SingerSongsProtocol::requestURLWithoutCDN(p, s, id);
    case 14:
        return cdn ? SingerAlbumProtocol::requestURL(p, s, id) : SingerAlbumProtocol::requestURLWithoutCDN(p, s, id);
    // The search types take their keyword from tName; tID plays no part in them.
    case 16: return KeySearchProtocol::requestURL(p, s, name);
    case 17: return SingerSearchProtocol::requestURL(p, s, name);
    case 18: return KeySearchSingerProtocol::requestURL(p, s, name);
    case 20: return KeySearchSingerProtocol::requestMVURL(p, s, name);
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    // The subtraction is valid because only 21 to 26 get here, giving index 0 to 5 of six entries.
    // Type 21 takes entry 0, class 4, and type 25 takes entry 4, class 5; a further case would
    // need a further entry.
    case 26: return MVProtocol::requestURL(p, s, kMvClasses[item.protocolType - 21]);
    case 27:
        return cdn ? NetListNewSongsProtocol::requestURL(p, s) : NetListNewSongsProtocol::requestURLWithoutCDN(p, s);
    default: return QString();
    }
}

QString NetListTypeTable::userAgent(qint32 type, bool cdn)
{
    // New songs carry the tag on the CDN only: userAgent(27, true) gives RazOdezo, while
    // userAgent(27, false) falls through to the last return.
    if ((type >= 0 && type <= 9) || (type == 27 && cdn))
        return QStringLiteral("RazOdezo");
    if (type >= 10 && type <= 14)
        return QStringLiteral("Artist");
    if (type == 16 || type == 17 || type == 18 || type == 20)
        return QStringLiteral("Search");
    if (type >= 21 && type <= 26)
        return QStringLiteral("MV");
    return QString();
}

NetListReplyPtr NetListTypeTable::tokenData(qint32 type, const QByteArray& bytes)
{
    // isEmpty() holds for a null array as well, so no parser is ever called without bytes.
    if (bytes.isEmpty())
        return nullptr;
    switch (type) {
    case 0: return wrap<&RecommendResponse::unitInfos>(NetListRecommendProtocol::TokenData(bytes));
    case 1: return wrap<&RankingListResponse::rankingItems>(RankingListProtocol::TokenData(bytes));
    case 2: return wrap<&NetListClassResponse::classContent>(NetListClassProtocol::TokenData(bytes));
    case 3: return songs(NetListAlbumSongsProtocol::TokenData(bytes));
    // These three types have addresses of their own but share one parser, so a change to it
    // touches all of them.
    case 4:
    case 5:
    case 6: return songs(NetListSongsProtocol::TokenData(bytes));
    case 7: return wrap<&NetListClassAlbumResponse::albums>(NetListClassAlbumProtocol::TokenData(bytes));
    case 8: return wrap<&NetListClassGreatestResponse::greatestItems>(NetListClassGreatestProtocol::TokenData(bytes));
    case 9: return songs(NetListClassGreatestSongProtocol::TokenData(bytes));
    case 10: return wrap<&SingerClassResponse::classItems>(SingerClassProtocol::TokenData(bytes));
    case 11: return wrap<&SingerListResponse::singerInfos>(SingerListProtocol::TokenData(bytes));
    case 12: return wrap<&SingerItemInfoResponse::singerItemInfos>(SingerItemInfoProtocol::TokenData(bytes));
    case 13: return songs(SingerSongsProtocol::TokenData(bytes));
    case 14: return wrap<&SingerAlbumResponse::albums>(SingerAlbumProtocol::TokenData(bytes));
    // requestURL has no address for 15; this case serves olderTokenData, which sends its type 16
    // here.
    case 15: return wrap<&SingerWeiboResponse::weiboItems>(SingerWeiboProtocol::TokenData(bytes));
    case 16: return wrap<&KeySearchSingerInfo::songs>(KeySearchProtocol::TokenData(bytes));
    case 17: return wrap<&SingerSearchResponse::singerSearchItems>(SingerSearchProtocol::TokenData(bytes));
    case 18: return wrap<&KeySearchSingerInfo::songs>(KeySearchSingerProtocol::TokenData(bytes));
    // The same protocol class serves song search (18) and music video search (20), but the replies
    // fill different records, hence TokenMVData here.
    case 20: return wrap<&KeySearchMVInfo::mvs>(KeySearchSingerProtocol::TokenMVData(bytes));
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return wrap<&MVListResponse::MVListItems>(MVProtocol::TokenData(bytes));
    case 27: return songs(NetListNewSongsProtocol::TokenData(bytes));
    default: return nullptr;
    }
}

NetListTypeTable::FinishRule NetListTypeTable::finishRule(qint32 type)
{
    switch (type) {
    case 0: return FinishRule::A;
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 13:
    case 16:
    case 27: return FinishRule::R;
    case 20: return FinishRule::M;
    // 19 lies inside the known range, so without its own case the default would give it S.
    case 19: return FinishRule::None;
    // A type in range without a case gets S, so a newly added number ends on a short page unless
    // it is listed above. The upper bound is exclusive, which makes 27 the last type.
    default: return type >= 0 && type < kTypeCount ? FinishRule::S : FinishRule::None;
    }
}

QString NetListTypeTable::olderRequestURL(const HDDataItem& item, bool cdn)
{
    const int p = item.pageIndex;
    const int s = item.pageSize;
    switch (item.protocolType) {
    case 15:
        return cdn ? SingerMVProtocol::requestURL(p, s, item.tID, item.tName)
                   : SingerMVProtocol::requestURLWithoutCDN(p, s, item.tID, item.tName);
    // The item's page index and page size are not used: the fixed 30 is passed whatever page is
    // due.
    case 16: return SingerWeiboProtocol::requestURL(item.tName, 30);
    case 17: return KeySearchProtocol::requestURL(item.ctype, item.tName);
    // The extra last argument sets this apart from the call for newer type 18, so the type cannot
    // go through asNewer.
    case 19: return KeySearchSingerProtocol::requestURL(p, s, item.tName, 1);
    // An older 24, for instance, becomes newer 23 and asks for kMvClasses[2], class 2.
    default: return requestURL(asNewer(item), cdn);
    }
}

QString NetListTypeTable::olderUserAgent(qint32 type, bool cdn)
{
    switch (type) {
    case 15:
    case 16: return QStringLiteral("Artist");
    case 17:
    case 19: return QStringLiteral("Search");
    // Without this case 28 would be looked up as 27, which has no tag at the origin.
    case 28: return QStringLiteral("RazOdezo");
    default: return userAgent(newerType(type), cdn);
    }
}

NetListReplyPtr NetListTypeTable::olderTokenData(qint32 type, const QByteArray& bytes)
{
    // Needed although tokenData checks again, because type 15 calls its parser directly.
    if (bytes.isEmpty())
        return nullptr;
    switch (type) {
    case 15: return wrap<&SingerMVResponse::mvs>(SingerMVProtocol::TokenData(bytes));
    // Types 16, 17 and 19 borrow the parser of the newer type one lower. Their addresses differ
    // from that type's, so newerType gives -1 for them and the shift is written out here.
    case 16: return tokenData(15, bytes);
    case 17: return tokenData(16, bytes);
    case 19: return tokenData(18, bytes);
    default: return tokenData(newerType(type), bytes);
    }
}

NetListTypeTable::FinishRule NetListTypeTable::olderFinishRule(qint32 type)
{
    switch (type) {
    case 15:
    case 16:
    case 19: return FinishRule::S;
    case 17: return FinishRule::M;
    default: {
        // A full page of an older song list never opens the list again.
        const FinishRule rule = finishRule(newerType(type));
        // Older 4 stays 4, gets R and leaves as M; older 28 does the same by way of 27. Older 0
        // keeps A, so a full page can still open that list again.
        return rule == FinishRule::R ? FinishRule::M : rule;
    }
    }
}
