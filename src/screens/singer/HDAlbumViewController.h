#pragma once

#include "screens/home/GridIconCache.h"
#include "screens/home/HDNetListMainControllerBase.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

#include <memory>

class HDTipsView;
struct SingerAlbumResponse;
namespace ui {
class Button;
class TableView;
} // namespace ui

// The albums of one singer as a grid of covers, three or four per row, inside the singer's song
// page. Albums arrive 20 a page through the registry; pulling past the end asks for the next.
// A tap on a cover opens the album's songs in a new song page.
class HDAlbumViewController : public HDNetListMainControllerBase,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kLoadMoreTag = 222;

    HDAlbumViewController(const QString& singerName, int singerId);
    ~HDAlbumViewController() override;

    void setRowItemNumber(int number) { m_singerlistRowItemNumber = number; }
    int rowItemNumber() const { return m_singerlistRowItemNumber; }
    void refreshNow();
    void releseImages();
    // The view takes the frame, the table the same x, width and height at y 0.
    void setMXFrame(const QRectF& frame);
    void setMXcontentSize(const QSizeF& size);
    // Makes the screen the table's delegate and data source again.
    void SimpleDelegate();
    // Shows the table and reloads it.
    void refreshViewOnMianUIThread();

    ui::TableView* tableView() const { return m_tableView; }
    const SingerAlbumResponse* albums() const { return m_resInfo.get(); }
    HDTipsView* loadingTip() const { return m_loadingTip; }

    void didReceiveData(HDDataItem* item) override;
    void didRequestDataError(const QString& error) override;

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return 175; }
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;

    void clickBtn(int tag);

protected:
    void viewDidLoad() override;
    int pageSize() const override { return 20; }
    bool didGotData(const NetListReplyPtr& reply) override;
    void errViewClick() override { showTipsViewOnMain(); }

private:
    int albumCount() const;
    bool isFinished() const;
    void takeReply(const NetListReplyPtr& reply);
    void showTipsViewOnMain();
    void removeTips();
    void doNewSongsRequestFail();
    void setCellContent(ui::View* content, const QRectF& frame, int tag);
    // Reads the album's kept cover off the main thread, else downloads it when mayFetch.
    void loadIcon(int tag, bool mayFetch);
    void loadImagesForOnscreenRows();
    ui::Button* buttonForTag(int tag) const;

    ui::TableView* m_tableView = nullptr;
    NetListReplyPtr m_reply;
    std::shared_ptr<SingerAlbumResponse> m_resInfo;
    GridIconCache m_icons{20};
    int m_singerlistRowItemNumber = 3;
    bool m_isRequstSource = false;
    HDTipsView* m_loadingTip = nullptr;
};
