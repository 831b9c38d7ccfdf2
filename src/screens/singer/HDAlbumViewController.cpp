#include "screens/singer/HDAlbumViewController.h"

#include "catalogue/SingerAlbumResponse.h"
#include "commonview/HDTipsView.h"
#include "commonview/NetErroViewBase.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "onlinelist/HDNetListData.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/HomeLog.h"
#include "screens/home/HomeNavigation.h"
#include "screens/home/HomeTiles.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/singer/SingerListTableViewCellItem.h"
#include "settings/ServiceEnvironment.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <cmath>

HDAlbumViewController::HDAlbumViewController(const QString& singerName, int)
    : HDNetListMainControllerBase(singerName)
{
}

HDAlbumViewController::~HDAlbumViewController() = default;

void HDAlbumViewController::viewDidLoad()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    view()->setFrame(portrait ? QRectF(0, 210, 768 - 195, 1024 - 325) : QRectF(0, 210, 1024 - 195, 768 - 325));
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eae6e1")));
    m_tableView = HomeTiles::gridTable(view()->bounds(), this, this);
    m_tableView->setRowHeight(175);
    view()->addSubview(m_tableView);
    showTipsViewOnMain();
    if (m_resInfo)
        refreshNow();
}

void HDAlbumViewController::showTipsViewOnMain()
{
    removeTips();
    m_loadingTip = HomeTiles::loadingTip(view()->size());
    view()->addSubview(m_loadingTip);
}

void HDAlbumViewController::removeTips()
{
    if (!m_loadingTip)
        return;
    m_loadingTip->removeFromSuperview();
    m_loadingTip->deleteLater();
    m_loadingTip = nullptr;
}

void HDAlbumViewController::refreshNow()
{
    if (m_tableView)
        m_tableView->reloadData();
}

void HDAlbumViewController::setMXFrame(const QRectF& frame)
{
    view()->setFrame(frame);
    if (m_tableView)
        m_tableView->setFrame(frame.x(), 0, frame.width(), frame.height());
}

void HDAlbumViewController::setMXcontentSize(const QSizeF& size)
{
    if (m_tableView)
        m_tableView->setContentSize(size);
}

void HDAlbumViewController::SimpleDelegate()
{
    if (!m_tableView)
        return;
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void HDAlbumViewController::refreshViewOnMianUIThread()
{
    if (!m_tableView)
        return;
    m_tableView->setHidden(false);
    m_tableView->reloadData();
}

void HDAlbumViewController::releseImages()
{
    m_icons.clear();
    if (!m_tableView)
        return;
    for (ui::TableViewCell* cell : m_tableView->visibleCells()) {
        for (ui::View* v : cell->contentView()->subviews()) {
            if (auto* item = qobject_cast<SingerListTableViewCellItem*>(v))
                item->itemBtnOne()->setBackgroundImage(HomeArtwork::image(QStringLiteral("singer_big_normal.png")));
        }
    }
}

int HDAlbumViewController::albumCount() const { return m_resInfo ? int(m_resInfo->albums.size()) : 0; }

bool HDAlbumViewController::isFinished() const
{
    HDDataItemPtr item =
        HDNetListData::shareNetListData()->findDataItemWithView(static_cast<const HDNetListView*>(this));
    return item && item->isDataFinish;
}

// --- data ---

bool HDAlbumViewController::didGotData(const NetListReplyPtr& reply)
{
    view();
    m_tableView->setHidden(false);
    removeTips();
    if (reply && reply->status() == 1 && reply->as<SingerAlbumResponse>()) {
        m_reply = reply;
        m_resInfo = std::shared_ptr<SingerAlbumResponse>(reply, reply->as<SingerAlbumResponse>());
        m_tableView->setHidden(albumCount() == 0);
    }
    refreshNow();
    return true;
}

void HDAlbumViewController::didReceiveData(HDDataItem* item)
{
    view();
    removeTips();
    takeReply(item ? item->data : nullptr);
}

void HDAlbumViewController::takeReply(const NetListReplyPtr& reply)
{
    auto* albums = reply ? reply->as<SingerAlbumResponse>() : nullptr;
    if (albums && reply->status() == 1) {
        m_reply = reply;
        m_resInfo = std::shared_ptr<SingerAlbumResponse>(reply, albums);
        m_isRequstSource = false;
        m_tableView->setHidden(albums->albums.isEmpty());
        refreshNow();
        return;
    }
    if (m_isRequstSource) {
        // The origin's answer could not be used either: the error view offers the retry, as
        // when the origin cannot be reached, instead of an empty grid.
        qCWarning(lcHome) << "album list of" << title() << "unusable from the origin too";
        didRequestDataError(QString());
        return;
    }
    doNewSongsRequestFail();
    refreshNow();
}

void HDAlbumViewController::didRequestDataError(const QString& error)
{
    onNetError(error);
    removeTips();
    if (m_isRequstSource) {
        // The origin failed too: the error view offers the retry.
        m_isRequstSource = false;
        view()->addSubview(m_errorView);
        return;
    }
    doNewSongsRequestFail();
}

void HDAlbumViewController::doNewSongsRequestFail()
{
    if (m_isRequstSource)
        return;
    if (!ServiceEnvironment::instance()->isNetConnected()) {
        if (m_errorView) {
            view()->addSubview(m_errorView);
            m_errorView->setHidden(false);
        }
        return;
    }
    m_isRequstSource = true;
    auto registry = HDNetListData::shareNetListData();
    HDDataItemPtr item = registry->findDataItemWithView(static_cast<const HDNetListView*>(this));
    if (item && item->data) {
        registry->setPageSize(pageSize());
        registry->requestDataWithoutCDN();
    } else {
        initDataWithoutCDN();
    }
}

// --- rows ---

int HDAlbumViewController::numberOfRows(ui::TableView*, int)
{
    const int a = albumCount();
    if (a < 1)
        return 0;
    const int rows = (a + m_singerlistRowItemNumber - 1) / m_singerlistRowItemNumber;
    return isFinished() ? rows : rows + 1;
}

ui::TableViewCell* HDAlbumViewController::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    const int n = m_singerlistRowItemNumber;
    const int tileRows = (albumCount() + n - 1) / n;
    if (path.row < tileRows) {
        ui::TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("SimpleTableView"));
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("SimpleTableView"));
        const QList<ui::View*> old = cell->contentView()->subviews();
        for (ui::View* v : old) {
            v->removeFromSuperview();
            v->deleteLater();
        }
        const qreal w = n == 3 ? 177 : 202;
        for (int i = 0; i < n; ++i)
            setCellContent(cell->contentView(), QRectF(w * i, 0, w, 175), path.row * n + i);
        return cell;
    }
    ui::TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("loadingTableView"));
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("loadingTableView"));
    cell->setHidden(isFinished());
    cell->setUserInteractionEnabled(false);
    ui::Label* text = cell->textLabel();
    text->setFrame(50.15, 0, 217, 50);
    text->setFont(UIFontMXFont::MXFontWithSize(13));
    text->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#212121")));
    text->setTextAlignment(Qt::AlignCenter);
    text->setText(QStringLiteral("上拉加载更多..."));
    cell->setTag(kLoadMoreTag);
    return cell;
}

void HDAlbumViewController::setCellContent(ui::View* content, const QRectF& frame, int tag)
{
    if (tag >= albumCount())
        return;
    const auto& album = m_resInfo->albums.at(tag);
    auto* item = SingerListTableViewCellItem::initAlbumTableViewCellItem(frame);
    item->titleLabel()->setText(album->albumName);
    item->itemBtnOne()->setTag(tag);
    item->itemBtnOne()->addTarget(
        ui::Control::TouchUpInside, [this, tag] { clickBtn(tag); }, this);
    const QString url = album->albumImgURL;
    if (!url.isEmpty()) {
        const QImage cover = m_icons.memory(url);
        if (!cover.isNull())
            item->itemBtnOne()->setBackgroundImage(cover);
        else
            loadIcon(tag, !m_tableView->isDragging() && !m_tableView->isDecelerating());
    }
    content->addSubview(item);
}

ui::Button* HDAlbumViewController::buttonForTag(int tag) const
{
    for (ui::TableViewCell* cell : m_tableView->visibleCells()) {
        for (ui::View* v : cell->contentView()->subviews()) {
            auto* item = qobject_cast<SingerListTableViewCellItem*>(v);
            if (item && item->itemBtnOne()->tag() == tag)
                return item->itemBtnOne();
        }
    }
    return nullptr;
}

void HDAlbumViewController::loadIcon(int tag, bool mayFetch)
{
    QPointer<HDAlbumViewController> self(this);
    m_icons.load(tag, m_resInfo->albums.at(tag)->albumImgURL, mayFetch, [self](int t, const QImage& cover) {
        if (!self)
            return;
        if (ui::Button* button = self->buttonForTag(t))
            button->setBackgroundImage(cover);
    });
}

void HDAlbumViewController::loadImagesForOnscreenRows()
{
    if (albumCount() == 0)
        return;
    for (ui::TableViewCell* cell : m_tableView->visibleCells()) {
        for (ui::View* v : cell->contentView()->subviews()) {
            auto* item = qobject_cast<SingerListTableViewCellItem*>(v);
            if (!item)
                continue;
            const int tag = item->itemBtnOne()->tag();
            if (tag >= albumCount())
                continue;
            const QImage cover = m_icons.memory(m_resInfo->albums.at(tag)->albumImgURL);
            if (!cover.isNull())
                item->itemBtnOne()->setBackgroundImage(cover);
            else
                loadIcon(tag, true);
        }
    }
}

void HDAlbumViewController::scrollViewDidEndDragging(ui::ScrollView*, bool decelerate)
{
    if (!decelerate)
        loadImagesForOnscreenRows();
}

void HDAlbumViewController::scrollViewDidEndDecelerating(ui::ScrollView*) { loadImagesForOnscreenRows(); }

void HDAlbumViewController::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    const qreal y = scrollView->contentOffset().y() + scrollView->bounds().height() - scrollView->contentInset().bottom;
    if (y <= scrollView->contentSize().height() + 10 || albumCount() < 1)
        return;
    for (ui::TableViewCell* cell : m_tableView->visibleCells()) {
        if (cell->tag() == kLoadMoreTag)
            cell->textLabel()->setText(QStringLiteral("加载中..."));
    }
    auto registry = HDNetListData::shareNetListData();
    HDDataItemPtr item = registry->findDataItemWithView(static_cast<const HDNetListView*>(this));
    if (!item || item->isLoading || item->isDataFinish)
        return;
    registry->setCurrenUniqueCode(item->uniqueCode);
    registry->requestData();
}

void HDAlbumViewController::clickBtn(int tag)
{
    if (tag >= albumCount())
        return;
    const auto album = m_resInfo->albums.at(tag);
    auto registry = HDNetListData::shareNetListData();
    const QString code = QStringLiteral("%1%2@%3").arg(registry->curUniqueCode()).arg(album->albumID).arg(tag);
    registry->setUinqueCode(code, 3, nullptr);
    registry->setTID(album->albumID, QString(), 0);
    auto page = make<HDRazOdezoListViewController>(QStringLiteral("歌手"));
    HomeNavigation::push(page);
    page->setTitle(album->albumName, album->description, album->albumImgURL);
    if (const QImage cover = m_icons.memory(album->albumImgURL); !cover.isNull())
        page->setHeadeViewImage(cover);
    page->setUniqueCode(code);
}
