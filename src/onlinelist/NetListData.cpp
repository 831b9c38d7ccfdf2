#include "onlinelist/NetListData.h"

#include "catalogue/KeySearchSingerInfo.h"
#include "settings/ServiceEnvironment.h"

namespace {

constexpr qint32 kSongSearch = 19;

std::mutex g_instanceLock;
std::shared_ptr<NetListData> g_instance;

} // namespace

std::shared_ptr<NetListData> NetListData::shareNetListData()
{
    std::lock_guard lock(g_instanceLock);
    if (!g_instance)
        g_instance.reset(new NetListData);
    return g_instance;
}

void NetListData::reset()
{
    std::shared_ptr<NetListData> old;
    std::lock_guard lock(g_instanceLock);
    old.swap(g_instance);
}

NetListData::NetListData()
    : NetListRegistry({&NetListTypeTable::olderRequestURL, &NetListTypeTable::olderUserAgent,
                       &NetListTypeTable::olderTokenData, &NetListTypeTable::olderFinishRule})
{
}

void NetListData::didMerge(HDDataItem& item, const NetListReplyPtr& reply)
{
    if (item.protocolType != kSongSearch || !reply)
        return;
    if (auto* search = reply->as<KeySearchSingerInfo>())
        search->searchType = m_searchType;
}

bool NetListData::isOnline() const
{
    return ServiceEnvironment::instance().isNetConnected();
}
