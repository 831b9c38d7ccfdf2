#pragma once

#include "commonview/CollectionTableViewDelegate.h"
#include "commonview/HDTipsView.h"
#include "library/MVList.h"
#include "screens/home/HDNetListMainControllerBase.h"
#include "screens/mv/HDMVImageDownloaderDelegate.h"
#include "screens/mv/MVListTableViewCellItem.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/WeakDelegate.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class HDMVImageDownloader;
namespace ui {
class Button;
class Label;
class TableView;
class TableViewCell;
}

// One online music-video list as a paged grid: rows of n tiles (thumbnail, title, second line),
// a paging row while more pages exist, thumbnails fetched only for rows on screen while the grid
// is at rest, the error view with retry, and a tap that opens the video player. The search
// results are the same grid on the keyword's video list.
class HDMVListTableView : public HDNetListMainControllerBase,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public HDMVImageDownloaderDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 182;
    static constexpr int kPagingRowTag = 222;

    explicit HDMVListTableView(const QString& title);
    ~HDMVListTableView() override;

    int pageSize() const override { return 20; }
    void setMXFrame(const QRectF& frame);
    void setMXcontentSize(const QSizeF& size);
    // Makes the grid the table's delegate and data source again.
    void SimpleDelegate();
    // The videos shown.
    QList<std::shared_ptr<MVList>> cellInfos() const { return m_cellItems; }
    // Puts up a new loading bubble, from the main loop's next turn.
    void showTipsView();
    void setRowItemNumber(int n) { m_rowItemNumber = n; }
    int rowItemNumber() const { return m_rowItemNumber; }
    void refreshNow();
    NetListReplyPtr m_resInfo() const { return m_reply; }
    void setM_resInfo(const NetListReplyPtr& reply);
    void releaseImages();
    const QList<std::shared_ptr<MVList>>& cellItems() const { return m_cellItems; }
    ui::TableView* tableView() const { return m_tableView; }
    HDTipsView* loadingTip() const { return m_loadingTip; }
    // Opens the video at the index, as a tap on its tile does, then tells the listener, if any.
    void clickBtn(int tag);
    // An optional listener of the tiles opened; the MV list page sets none.
    void setControlDelegate(CollectionTableViewDelegate* delegate) { m_controlDelegate.set(delegate); }

    void didReceiveData(HDDataItem* item) override;
    void didRequestDataError(const QString& error) override;

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return kRowHeight; }
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;
    // A tile's thumbnail is in the image cache.
    void appImageDidLoad(const ui::IndexPath& path, int itemTag) override;

protected:
    void viewDidLoad() override;
    bool didGotData(const NetListReplyPtr& reply) override;
    // What differs in the search results.
    virtual MVListTableViewCellItem::Layout tileLayout() const { return MVListTableViewCellItem::Layout::List; }
    virtual QRectF tileFrame(int i) const;
    virtual void setThumbnail(ui::Button* button, const QImage& image);
    virtual QList<std::shared_ptr<MVList>> videosOf(const NetListReplyPtr& reply) const;
    virtual void reportReply(bool success);
    // The page name the player reports the video was opened from.
    virtual QString fromWhere() const { return m_myTitle; }
    virtual void showResults();
    void showTipsViewOnMain();
    void removeTips();

    ui::TableView* m_tableView = nullptr;
    QPointer<HDTipsView> m_loadingTip;
    QList<std::shared_ptr<MVList>> m_cellItems;

private:
    bool isFinished() const;
    void fillTile(ui::TableViewCell* row, const QRectF& frame, int k, const ui::IndexPath& path);
    void startIconDownload(const std::shared_ptr<MVList>& video, const ui::IndexPath& path, int k);
    // Shows the video's kept thumbnail on the button once decoded off the main thread; a kept one
    // that is refused is fetched again when fetchAt names the tile's row.
    void showKeptThumbnail(ui::Button* button, const std::shared_ptr<MVList>& video,
                           const std::optional<ui::IndexPath>& fetchAt, int k);
    void loadImagesForOnscreenRows();
    void refreshSoon();

    QString m_myTitle;
    NetListReplyPtr m_reply;
    int m_rowItemNumber = 3;
    QHash<QString, std::shared_ptr<HDMVImageDownloader>> m_imageDownloadsInProgress;
    ui::WeakDelegate<CollectionTableViewDelegate> m_controlDelegate;
};
