/*
 * Sets the shared registry up with the older functions of the type table and adds a step after
 * each merge: a song search reply gets the current search type.
 */
#include "onlinelist/NetListData.h"

#include "platform/Singleton.h"

#include "catalogue/KeySearchSingerInfo.h"
#include "settings/ServiceEnvironment.h"

namespace {

constexpr qint32 kSongSearch = 19;

} // namespace

std::shared_ptr<NetListData> NetListData::shareNetListData() { return platform::Singleton<NetListData>::shared(); }

void NetListData::reset() { platform::Singleton<NetListData>::reset(); }

NetListData::NetListData()
    : NetListRegistry({&NetListTypeTable::olderRequestURL, &NetListTypeTable::olderUserAgent,
                       &NetListTypeTable::olderTokenData, &NetListTypeTable::olderFinishRule})
{
}

void NetListData::didMerge(HDDataItem& item, const NetListReplyPtr& reply)
{
    if (item.protocolType != kSongSearch || !reply)
        return;
    // The type goes onto the page just parsed; for a first page that is also the item's data.
    if (auto* search = reply->as<KeySearchSingerInfo>())
        search->searchType = m_searchType;
}

bool NetListData::isOnline() const { return ServiceEnvironment::instance()->isNetConnected(); }
