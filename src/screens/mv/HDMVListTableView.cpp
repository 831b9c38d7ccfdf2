/*
 * Shows a paged list of music videos as rows of tiles. didReceiveData and didGotData store a reply
 * and queue showResults, whose reload runs numberOfRows and cellForRow. fillTile then decodes a
 * kept thumbnail or starts a download, which comes back through appImageDidLoad. Downloads wait
 * while the table moves and are caught up on when it rests. Pulling past the end asks the shared
 * HDNetListData registry for more, and the registry's item for this view also decides whether a
 * paging row is shown.
 */
#include "screens/mv/HDMVListTableView.h"

#include "catalogue/MVListResponse.h"
#include "catalogue/VivirPicDataRead.h"
#include "commonview/HDTipsView.h"
#include "commonview/NetErroViewBase.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "onlinelist/HDNetListData.h"
#include "screens/mv/HDMVImageDownloader.h"
#include "screens/mv/HDMovieViewController.h"
#include "screens/mv/MVArtwork.h"
#include "screens/mv/MVListTableViewCell.h"
#include "screens/mv/MVListTableViewCellItem.h"
#include "screens/mv/MVScreenParts.h"
#include "screens/mv/MVScreensLog.h"
#include "settings/PictureDecodeQueue.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/RealtimeMonitor.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QMetaObject>

namespace {

// Separate identifiers keep tile rows and the paging row apart in the reuse pool. The cast in
// cellForRow and the searches for tiles depend on that.
const QString kTileRow = QStringLiteral("SimpleTableView");
const QString kPagingRow = QStringLiteral("loadingTableView");

// Here k is the index in the whole list, not the place in the row: section 0, row 2, video 7 give
// "0.2-7". Starting a download and receiving it must build the key alike.
QString tileKey(const ui::IndexPath& path, int k)
{
    return QStringLiteral("%1.%2-%3").arg(path.section).arg(path.row).arg(k);
}

} // namespace

HDMVListTableView::HDMVListTableView(const QString& title)
    : HDNetListMainControllerBase(title)
    , m_myTitle(title)
{
}

HDMVListTableView::~HDMVListTableView()
{
    // The loaders keep a plain pointer to this page, so they are cancelled before it goes; one
    // that finished later would call a deleted object.
    for (const auto& loader : std::as_const(m_imageDownloadsInProgress))
        loader->cancelDownload();
    // The table goes with the page's view, which its stack may have deleted already.
    if (m_tableView && isViewLoaded()) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void HDMVListTableView::viewDidLoad()
{
    m_tableView = new ui::TableView(QRectF(0, 0, view()->width(), view()->height()));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_tableView->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    m_tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_tableView->setAllowsSelection(false);
    // Hidden until a reply comes, so that the loading tip stands alone.
    m_tableView->setHidden(true);
    view()->addSubview(m_tableView);
    showTipsViewOnMain();
}

void HDMVListTableView::showTipsViewOnMain()
{
    // A tip from an earlier load is deleted first, so that tips don't pile up on the page.
    if (m_loadingTip) {
        m_loadingTip->removeFromSuperview();
        delete m_loadingTip;
    }
    m_loadingTip = MVScreenParts::addLoadingTip(view());
}

// Only hides the tip; the object stays until showTipsViewOnMain replaces it.
void HDMVListTableView::removeTips()
{
    if (m_loadingTip)
        m_loadingTip->setHidden(true);
}

void HDMVListTableView::setMXcontentSize(const QSizeF& size) { m_tableView->setContentSize(size); }

void HDMVListTableView::SimpleDelegate()
{
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void HDMVListTableView::showTipsView()
{
    // Queued, so the tip is built in this object's own thread whichever thread asks. Qt drops the
    // call if the page is destroyed before it runs.
    QMetaObject::invokeMethod(
        this, [this] { showTipsViewOnMain(); }, Qt::QueuedConnection);
}

void HDMVListTableView::setMXFrame(const QRectF& frame)
{
    view()->setFrame(frame);
    m_tableView->setFrame(QRectF(frame.x(), 0, frame.width(), frame.height()));
    refreshNow();
}

void HDMVListTableView::refreshNow()
{
    // Replies can come before viewDidLoad has made the table.
    if (m_tableView)
        m_tableView->reloadData();
}

// Swaps the reply and the list together but doesn't reload; the caller must refresh the table, or
// its rows still show the old list.
void HDMVListTableView::setM_resInfo(const NetListReplyPtr& reply)
{
    m_reply = reply;
    m_cellItems = videosOf(reply);
}

// A missing reply, or one that doesn't convert to MVListResponse, counts as a list without videos.
QList<std::shared_ptr<MVList>> HDMVListTableView::videosOf(const NetListReplyPtr& reply) const
{
    const MVListResponse* r = reply ? reply->as<MVListResponse>() : nullptr;
    return r ? r->MVListItems : QList<std::shared_ptr<MVList>>();
}

// A page the registry doesn't know counts as unfinished, so its paging row stays.
bool HDMVListTableView::isFinished() const
{
    const HDDataItemPtr item = HDNetListData::shareNetListData()->findDataItemWithView(this);
    return item && item->isDataFinish;
}

int HDMVListTableView::numberOfRows(ui::TableView*, int)
{
    const int count = int(m_cellItems.size());
    if (count < 1 || m_rowItemNumber < 1)
        return 0;
    // Rounds up, then adds the paging row while more may come: 7 videos at 3 to a row make 3 rows,
    // or 4 until the list is finished. An empty list has no rows at all, not even the paging one.
    const int rows = (count + m_rowItemNumber - 1) / m_rowItemNumber;
    return isFinished() ? rows : rows + 1;
}

QRectF HDMVListTableView::tileFrame(int i) const
{
    // At 3 to a row the tiles start at 0, 180 and 360; any other number uses steps of 185.
    return m_rowItemNumber == 3 ? QRectF(i * 180, 0, 180, 182) : QRectF(i * 185, 0, 185, 182);
}

ui::TableViewCell* HDMVListTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    const int count = int(m_cellItems.size());
    const int rows = (count + m_rowItemNumber - 1) / m_rowItemNumber;
    // Rows below this count hold tiles. The one index past them, 3 in the case of 7 videos at 3 to
    // a row, is the paging row that numberOfRows added.
    if (path.row < rows) {
        auto* row = static_cast<MVListTableViewCell*>(table->dequeueReusableCell(kTileRow));
        if (row)
            row->clearTiles();
        else
            row = new MVListTableViewCell(kTileRow);
        for (int i = 0; i < m_rowItemNumber; ++i)
            fillTile(row, tileFrame(i), path.row * m_rowItemNumber + i, path);
        return row;
    }
    ui::TableViewCell* paging = table->dequeueReusableCell(kPagingRow);
    if (!paging)
        paging = new ui::TableViewCell(ui::TableViewCell::Style::Default, kPagingRow);
    paging->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    paging->setBackgroundColor(Qt::transparent);
    paging->setTag(kPagingRowTag);
    paging->setHidden(isFinished());
    // More is loaded by pulling the list up, not by a tap on this row.
    paging->setUserInteractionEnabled(false);
    ui::Label* text = paging->textLabel();
    text->setFrame(QRectF(50.15, 0, 217, 50));
    text->setFont(UIFontMXFont::MXFontWithSize(13));
    text->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#212121")));
    text->setBackgroundColor(Qt::transparent);
    text->setTextAlignment(Qt::AlignCenter);
    // Set at each build, because scrollViewDidScroll changes the text while a page is loading and
    // the row is reused.
    text->setText(QStringLiteral("上拉加载更多..."));
    return paging;
}

void HDMVListTableView::fillTile(ui::TableViewCell* row, const QRectF& frame, int k, const ui::IndexPath& path)
{
    // Leaves the rest of a short last row blank: with 7 videos, row 2 asks for 6, 7 and 8 and only
    // 6 gets a tile.
    if (k >= m_cellItems.size())
        return;
    const std::shared_ptr<MVList>& video = m_cellItems.at(k);
    auto* tile = new MVListTableViewCellItem(frame, tileLayout());
    tile->titleLabel()->setText(video->filename);
    tile->introduceLabel()->setText(video->description);
    tile->itemBtnOne()->setTag(k);
    const QPointer<HDMVListTableView> self(this);
    tile->itemBtnOne()->addTarget(
        ui::Control::TouchUpInside,
        [self, k] {
            if (self)
                self->clickBtn(k);
        },
        this);
    // No download starts while the list is moving, so rows flying past cost no requests;
    // loadImagesForOnscreenRows makes up for it at rest. Kept files are decoded either way.
    const bool mayFetch = !m_tableView->isDragging() && !m_tableView->isDecelerating();
    // Passing the path allows a download should the kept file turn out unreadable; passing nullopt
    // forbids it.
    if (VivirPicDataRead::isImageFileExist(video->imgurl))
        showKeptThumbnail(tile->itemBtnOne(), video, mayFetch ? std::optional(path) : std::nullopt, k);
    else if (!video->imgurl.isEmpty() && mayFetch)
        startIconDownload(video, path, k);
    row->contentView()->addSubview(tile);
}

// Stretched over the button: thumbnails come in any size.
void HDMVListTableView::setThumbnail(ui::Button* button, const QImage& image) { button->setBackgroundImage(image); }

// Decodes the kept file into the button. If that fails and fetchAt is set, the picture is
// downloaded instead. Callers that come from a finished download pass nullopt, so a file that
// won't decode can't set off download after download.
void HDMVListTableView::showKeptThumbnail(ui::Button* button, const std::shared_ptr<MVList>& video,
                                          const std::optional<ui::IndexPath>& fetchAt, int k)
{
    const QPointer<HDMVListTableView> self(this);
    PictureDecodeQueue::decodeFile(VivirPicDataRead::keptPicturePath(video->imgurl),
                                   MVListTableViewCellItem::thumbnailSize(), button,
                                   [self, button, video, fetchAt, k](const QImage& image) {
                                       // The page may be gone by the time the decoded picture
                                       // arrives.
                                       if (!self)
                                           return;
                                       if (!image.isNull())
                                           self->setThumbnail(button, image);
                                       else if (fetchAt)
                                           self->startIconDownload(video, *fetchAt, k);
                                   });
}

void HDMVListTableView::startIconDownload(const std::shared_ptr<MVList>& video, const ui::IndexPath& path, int k)
{
    const QString key = tileKey(path, k);
    const auto existing = m_imageDownloadsInProgress.value(key);
    // A loader that succeeded is not repeated for this tile. One that failed or is still under way
    // is replaced, and loses its delegate first so that only the new one reports.
    if (existing && existing->issuccess())
        return;
    if (existing)
        existing->setDelegate(nullptr);
    const auto loader = HDMVImageDownloader::create();
    loader->setAppRecommendInfo(video);
    loader->setIndexPathInTableView(path);
    loader->setItemTag(k);
    loader->setShownSize(MVListTableViewCellItem::thumbnailSize());
    loader->setDelegate(this);
    // Stored before the start, because appImageDidLoad finds the loader by this key and would
    // ignore a picture whose loader isn't in the map.
    m_imageDownloadsInProgress.insert(key, loader);
    loader->startDownload();
}

void HDMVListTableView::appImageDidLoad(const ui::IndexPath& path, int k)
{
    const auto loader = m_imageDownloadsInProgress.value(tileKey(path, k));
    if (!loader || !loader->appRecommendInfo())
        return;
    // The row may have scrolled away or been rebuilt since the download began, so the tile is
    // looked up afresh. If it isn't there nothing is lost: fillTile finds the kept file when the
    // row is built again.
    ui::TableViewCell* row = m_tableView->cellForRow(path);
    if (!row || row->reuseIdentifier() != kTileRow)
        return;
    for (ui::View* v : row->contentView()->subviews()) {
        auto* tile = qobject_cast<MVListTableViewCellItem*>(v);
        // The button's tag is the index fillTile gave it, which tells the tiles of one row apart.
        if (tile && tile->itemBtnOne()->tag() == k) {
            showKeptThumbnail(tile->itemBtnOne(), loader->appRecommendInfo(), std::nullopt, k);
            return;
        }
    }
}

// Runs when the list comes to rest and fills the tiles that were built while it moved. Kept
// pictures are decoded again, the others are fetched.
void HDMVListTableView::loadImagesForOnscreenRows()
{
    if (m_cellItems.isEmpty())
        return;
    for (const ui::IndexPath& path : m_tableView->indexPathsForVisibleRows()) {
        ui::TableViewCell* row = m_tableView->cellForRow(path);
        if (!row || row->reuseIdentifier() != kTileRow)
            continue;
        for (ui::View* v : row->contentView()->subviews()) {
            auto* tile = qobject_cast<MVListTableViewCellItem*>(v);
            // -1 stands for a subview that isn't a tile and is skipped by the range test, along
            // with tags beyond the present list.
            const int k = tile ? tile->itemBtnOne()->tag() : -1;
            if (k < 0 || k >= m_cellItems.size())
                continue;
            const auto& video = m_cellItems.at(k);
            if (!VivirPicDataRead::isImageFileExist(video->imgurl))
                startIconDownload(video, path, k);
            else
                showKeptThumbnail(tile->itemBtnOne(), video, std::nullopt, k);
        }
    }
}

// Puts the placeholder on the visible tiles only. The kept files stay, so
// loadImagesForOnscreenRows can bring the pictures back.
void HDMVListTableView::releaseImages()
{
    if (!m_tableView)
        return;
    for (ui::TableViewCell* row : m_tableView->visibleCells())
        for (ui::View* v : row->contentView()->subviews())
            if (auto* tile = qobject_cast<MVListTableViewCellItem*>(v))
                setThumbnail(tile->itemBtnOne(), MVArtwork::image(QStringLiteral("mv_normal.png")));
}

void HDMVListTableView::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    // The lower edge of what is seen, in content coordinates. With offset 700, height 500 and no
    // inset it is 1200; a content height of 1180 gives a limit of 1190, so the pull counts. The 10
    // keeps a tiny overshoot from loading.
    const qreal reach = scrollView->contentOffset().y() + scrollView->height() - scrollView->contentInset().bottom;
    if (reach <= scrollView->contentSize().height() + 10 || m_cellItems.isEmpty())
        return;
    const int rows = (int(m_cellItems.size()) + m_rowItemNumber - 1) / m_rowItemNumber;
    // Rows count from 0, so the number of tile rows is also the paging row's index. A finished
    // list has no such row, and the lookup result is tested.
    if (ui::TableViewCell* paging = m_tableView->cellForRow(ui::IndexPath{0, rows}))
        paging->textLabel()->setText(QStringLiteral("加载中..."));
    auto registry = HDNetListData::shareNetListData();
    const HDDataItemPtr item = registry->findDataItemWithView(this);
    // One pull sends many scroll events; isLoading lets only the first of them ask for a page.
    if (item && !item->isLoading && !item->isDataFinish) {
        // requestData takes no argument and the registry is shared, so this page's code has to be
        // made current just before the call.
        registry->setCurrenUniqueCode(item->uniqueCode);
        registry->requestData();
    }
}

void HDMVListTableView::scrollViewDidEndDragging(ui::ScrollView*, bool willDecelerate)
{
    // If the list glides on after the finger lifts, scrollViewDidEndDecelerating does this work
    // when it stops.
    if (!willDecelerate)
        loadImagesForOnscreenRows();
}

void HDMVListTableView::scrollViewDidEndDecelerating(ui::ScrollView*) { loadImagesForOnscreenRows(); }

void HDMVListTableView::clickBtn(int tag)
{
    if (tag < 0 || tag >= m_cellItems.size())
        return;
    HDMovieViewController::present(*m_cellItems.at(tag), fromWhere());
    if (CollectionTableViewDelegate* delegate = m_controlDelegate.get())
        delegate->returnNextViewItemTag(tag);
}

void HDMVListTableView::refreshSoon()
{
    const QPointer<HDMVListTableView> self(this);
    // Queued, so the reload happens on a later turn of the event loop, after the reply's handler
    // has returned.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->showResults();
        },
        Qt::QueuedConnection);
}

void HDMVListTableView::showResults()
{
    m_tableView->setHidden(false);
    refreshNow();
}

void HDMVListTableView::reportReply(bool success)
{
    RealtimeMonitor::realtimeMonitor()->sendMonitor(49, success ? 1 : 0, 0);
}

void HDMVListTableView::didReceiveData(HDDataItem* item)
{
    removeTips();
    if (!item || !item->data || item->data->status() != 1) {
        // Nothing of the list could be used (an unreadable or refused first page): a failed
        // load, shown with its retry rather than as a blank grid reported as loaded.
        qCWarning(lcMVScreens) << "music video list" << fromWhere() << "unusable";
        didRequestDataError(QString());
        return;
    }
    // A usable reply replaces the whole list here, whereas didGotData fills it only when it is
    // empty.
    setM_resInfo(item->data);
    if (isViewLoaded())
        refreshSoon();
    reportReply(true);
}

// A list that already has videos is kept while m_reply moves on. The reload still matters then,
// since it asks isFinished again and can drop the paging row. The result is true whatever the
// reply's status.
bool HDMVListTableView::didGotData(const NetListReplyPtr& reply)
{
    removeTips();
    if (m_tableView)
        m_tableView->setHidden(false);
    if (reply && reply->status() == 1) {
        m_reply = reply;
        if (m_cellItems.isEmpty())
            m_cellItems = videosOf(reply);
        if (isViewLoaded())
            refreshSoon();
    }
    return true;
}

void HDMVListTableView::didRequestDataError(const QString& error)
{
    onNetError(error);
    // The error view may hang elsewhere or nowhere after onNetError, so it is moved onto this
    // page.
    if (m_errorView && m_errorView->superview() != view())
        view()->addSubview(m_errorView);
    removeTips();
    // Being offline is not reported as a failed load. didReceiveData also ends here for an
    // unusable reply and returns without a report of its own, so that failure is counted once.
    if (ServiceEnvironment::instance()->isNetConnected())
        reportReply(false);
}
