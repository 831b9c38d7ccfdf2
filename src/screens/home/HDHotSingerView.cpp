/*
 * Fills a home grid section with singers: it recognises a singer reply, turns it into name and
 * picture entries, and opens a song page for a chosen one. The entries keep the order of the
 * reply, so an entry's index leads straight back into singerInfos.
 */
#include "screens/home/HDHotSingerView.h"

#include "catalogue/SingerListResponse.h"
#include "onlinelist/HDNetListData.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HomeNavigation.h"
#include "statistic/VivirMonitor.h"

const QString HDHotSingerView::kUniqueCode = QStringLiteral("Singer__Uni_000");

HDHotSingerView::HDHotSingerView(const QString&)
    : HomeGridSection(
        QStringLiteral("歌手"),
        {kUniqueCode, 11, 11, 20, 20, 2683, QStringLiteral("热门歌手"), QStringLiteral("singer_big_normal.png"), true})
{
}

bool HDHotSingerView::isOwnReply(const NetListReplyPtr& reply) const { return reply->as<SingerListResponse>(); }

QList<HomeGridSection::Entry> HDHotSingerView::entriesOf(const NetListReplyPtr& reply) const
{
    QList<Entry> out;
    if (auto* r = reply ? reply->as<SingerListResponse>() : nullptr) {
        for (const auto& singer : r->singerInfos)
            out.append({singer->singerName, singer->imgURL});
    }
    return out;
}

void HDHotSingerView::openEntry(int index, const QImage& icon)
{
    // Relies on a singer reply being held and on index lying inside singerInfos.
    const auto singer = reply()->as<SingerListResponse>()->singerInfos.at(index);
    const QString code = kUniqueCode + QString::number(index);
    auto registry = HDNetListData::shareNetListData();
    // The singer's list is made current before the page exists, because make() binds the page to
    // the list that is current at that moment. Index 3 gives the code "Singer__Uni_0003".
    registry->setUinqueCode(code, 13, nullptr);
    registry->setTID(singer->singerID, QString(), 0);
    auto page = make<HDRazOdezoListViewController>(singer->singerName, singer->singerID, singer->musicCount,
                                                   singer->ablumsCount);
    HomeNavigation::push(page);
    page->setTitle(singer->singerName, QString(), singer->imgURL);
    if (!icon.isNull())
        page->setHeadeViewImage(icon);
    page->setUniqueCode(code);
}

void HDHotSingerView::reportLoaded() { VivirMonitor::shareInstance()->sendHotSingerWithState(true); }
