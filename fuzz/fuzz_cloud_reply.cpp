// Replies of the cloud-list service: the first byte picks the command, the rest is a reply body
// (sent through the envelope); every reader stays inside the body and a record it gives for a
// good status holds no more entries than the body could carry.
#include "FuzzCheck.h"

#include "cloud/CloudListSync.h"
#include "cloud/CollectListMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray reply = CloudListSync::CloudProtocolPack(body);
    const auto manager = CollectListMgr::collectLisgMgr();
    const qsizetype most = body.size() / 4 + 1;
    switch (data[0] % 6) {
    case 0:
        if (const auto r = CloudListSync::tokenLMVersionInfo(reply))
            FUZZ_CHECK(r->listInfos.size() <= most);
        break;
    case 1:
        if (const auto r = CloudListSync::tokenCloudListInfos(reply)) {
            FUZZ_CHECK(r->listInfos.size() <= most);
            FUZZ_CHECK(manager->listCount() <= r->listInfos.size());
        }
        break;
    case 2:
        if (const auto r = CloudListSync::tokenOneCloudListInfos(reply))
            FUZZ_CHECK(r->fileInfos.size() <= most);
        break;
    case 3:
        if (const auto r = manager->tokenCollectListResponse(reply))
            FUZZ_CHECK(r->collectLists.size() <= most);
        break;
    case 4:
        if (const auto r = manager->tokenCollectListItemModifyResponse(reply))
            FUZZ_CHECK(r->collectListItems.size() <= most);
        break;
    default:
        if (const auto r = manager->tokenCollectListItemDeleteResponse(reply))
            FUZZ_CHECK(r->collectListItems.size() <= most);
        break;
    }
    return 0;
}
