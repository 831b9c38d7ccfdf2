/*
 * Supplies the ranking data and the tap behaviour for one tile section of the library home. The
 * base class calls the overrides: one recognises a ranking reply, one turns it into
 * name-and-picture entries, and a tap opens the ranking at the same position.
 */
#include "screens/home/RangeView.h"

#include "catalogue/RankingListResponse.h"
#include "onlinelist/HDNetListData.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HomeNavigation.h"
#include "statistic/VivirMonitor.h"

const QString RangeView::kUniqueCode = QStringLiteral("Range__Uni_000");

// The title argument is ignored: the base always gets an empty title.
RangeView::RangeView(const QString&)
    : HomeGridSection(QString(), {kUniqueCode, 1, 0, 1000, 17, 2262, QStringLiteral("排行榜"), QString(), false})
{
}

bool RangeView::isOwnReply(const NetListReplyPtr& reply) const { return reply->as<RankingListResponse>(); }

QList<HomeGridSection::Entry> RangeView::entriesOf(const NetListReplyPtr& reply) const
{
    QList<Entry> out;
    // A null reply, or one of another type, gives an empty list.
    if (auto* r = reply ? reply->as<RankingListResponse>() : nullptr) {
        for (const auto& item : r->rankingItems)
            out.append({item->cname, item->imgURL});
    }
    return out;
}

void RangeView::openEntry(int index, const QImage& icon)
{
    // The index fits rankingItems because entriesOf adds one entry per item, in the same order.
    const auto item = reply()->as<RankingListResponse>()->rankingItems.at(index);
    // For cid 12 at index 3 this is "@VivIrRangeView@12@3".
    const QString code = QStringLiteral("@VivIrRangeView@%1@%2").arg(item->cid).arg(index);
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(code, 5, nullptr);
    registry->setTID(item->cid, QString(), 0);
    auto page = make<HDRazOdezoListViewController>(QStringLiteral("排行榜"));
    HomeNavigation::push(page);
    page->setTitle(item->cname, item->description, item->imgURL);
    if (!icon.isNull())
        page->setHeadeViewImage(icon);
    page->setUniqueCode(code);
}

void RangeView::reportLoaded() { VivirMonitor::shareInstance()->sendRangeWithState(true); }
