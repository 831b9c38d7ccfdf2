/*
 * Supplies recommended song lists to a tile section of the library home. Replies are checked by
 * type and flattened into entries, and a tapped entry leads back to the unit at the same index,
 * whose page is then opened.
 */
#include "screens/home/SonglistView.h"

#include "catalogue/RecommendResponse.h"
#include "onlinelist/HDNetListData.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HomeNavigation.h"
#include "statistic/VivirMonitor.h"

const QString SonglistView::kUniqueCode = QStringLiteral("SongList__Uni_000");

SonglistView::SonglistView(const QString&)
    : HomeGridSection(QString(), {kUniqueCode, 0, 0, 20, 20, 2683, QStringLiteral("歌单"), QString(), true})
{
}

bool SonglistView::isOwnReply(const NetListReplyPtr& reply) const { return reply->as<RecommendResponse>(); }

QList<HomeGridSection::Entry> SonglistView::entriesOf(const NetListReplyPtr& reply) const
{
    // One entry per unit in reply order, which openEntry relies on when it uses the tile's index.
    QList<Entry> out;
    if (auto* r = reply ? reply->as<RecommendResponse>() : nullptr) {
        for (const auto& unit : r->unitInfos)
            out.append({unit->cname, unit->imgurl});
    }
    return out;
}

void SonglistView::openEntry(int index, const QImage& icon)
{
    const auto unit = reply()->as<RecommendResponse>()->unitInfos.at(index);
    // The code depends on the position, not on the list's id: index 3 gives "SongList__Uni_0003".
    const QString code = kUniqueCode + QString::number(index);
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(code, 4, nullptr);
    registry->setTID(unit->cid, QString(), unit->ctype);
    auto page = make<HDRazOdezoListViewController>(unit->cname);
    HomeNavigation::push(page);
    page->setTitle(unit->cname, unit->description, unit->imgurl);
    // Without a loaded picture the page's header image is left as it is.
    if (!icon.isNull())
        page->setHeadeViewImage(icon);
    page->setUniqueCode(code);
}

void SonglistView::reportLoaded() { VivirMonitor::shareInstance()->sendSongListWithState(true); }
