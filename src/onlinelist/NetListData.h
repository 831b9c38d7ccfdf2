#pragma once

#include "onlinelist/NetListRegistry.h"
#include "platform/SharedInstance.h"

// The older list registry, which nothing in the application uses any more: the same road as
// HDNetListData with the 29 older protocol types of NetListTypeTable, new items of page size 10,
// every reply and failure reported (a failure's monitor event follows the service
// environment's connectivity), and no key search report. The song search (type 19) hands the
// registry's search type to each parsed reply.
class NetListData : public NetListRegistry {
public:
    static std::shared_ptr<NetListData> shareNetListData();
    // Drops the registry; for tests.
    static void reset();

    quint32 searchType() const { return m_searchType; }
    void setSearchType(quint32 type) { m_searchType = type; }

protected:
    void didMerge(HDDataItem& item, const NetListReplyPtr& reply) override;
    bool isOnline() const override;
    qint32 newItemPageSize() const override { return 10; }

private:
    friend class platform::SharedInstance<NetListData, NetListData>;
    NetListData();

    quint32 m_searchType = 0;
};

using DataItem = HDDataItem;
