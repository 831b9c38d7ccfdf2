/*
 * Adds search reporting to the shared list registry. willRequest() stamps the start time, and a
 * reply or failure of a type 18 list then reports the time passed since that stamp with an outcome
 * code.
 */
#include "onlinelist/HDNetListData.h"

#include "platform/Singleton.h"

#include "onlinelist/NetListReporter.h"
#include "platform/Clock.h"

namespace {

constexpr qint32 kCombinedSearch = 18;

} // namespace

std::shared_ptr<HDNetListData> HDNetListData::shareNetListData()
{
    return platform::Singleton<HDNetListData>::shared();
}

void HDNetListData::reset() { platform::Singleton<HDNetListData>::reset(); }

HDNetListData::HDNetListData()
    : NetListRegistry({&NetListTypeTable::requestURL, &NetListTypeTable::userAgent, &NetListTypeTable::tokenData,
                       &NetListTypeTable::finishRule})
{
}

void HDNetListData::willRequest(bool cdn)
{
    // A request with cdn false keeps the earlier stamp, so its cost includes the time spent on the
    // attempt before it.
    if (cdn)
        m_startDate = platform::Clock::shared()->nowMs();
}

void HDNetListData::didMerge(HDDataItem& item, const NetListReplyPtr& reply)
{
    // Code 1 is a reply with records, 2 a null or empty one; willFail() reports 3. Only 1 is
    // recorded as a success.
    if (item.protocolType == kCombinedSearch)
        keySearchReport(reply && reply->recordCount() > 0 ? 1 : 2);
}

void HDNetListData::willFail(const HDDataItem& item)
{
    if (item.protocolType == kCombinedSearch)
        keySearchReport(3);
}

bool HDNetListData::isReported(const QString& tag) const
{
    return tag != u"|Range__Uni_000" && tag != u"|SongList__Uni_000" && tag != u"|Singer__Uni_000";
}

void HDNetListData::keySearchReport(qint32 errorCode)
{
    auto r = reporter();
    if (!r)
        return;
    const qint32 cost = qint32(platform::Clock::shared()->nowMs() - m_startDate);
    r->addKeySearchAction(tName(), errorCode == 1 ? QStringLiteral("成功") : QStringLiteral("失败"), cost, ctype(),
                          errorCode);
}
