#pragma once

#include "catalogue/SearchActivityInfo.h"
#include "commonview/NetErrViewDelegate.h"
#include "commonview/NetErroViewBase.h"
#include "screens/search/HDAlertViewdelegate.h"
#include "screens/search/HotCellDelegate.h"
#include "screens/search/NetSearchDataDelegate.h"
#include "screens/search/SearchBoxControlClassDelegte.h"
#include "screens/shell/MubixHDViewController.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextFieldDelegate.h"

#include "commonview/HDTipsView.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class HDClearAlertViewController;
class HttpRequest;
class HDSearchViewIndex;
namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class TextField;
}

// The keyword of the search that runs now; the result pages read it.
extern QString g_searchKeyName;

// The search tab's page: a search field over one table with three faces (hot keywords three to
// a row, the search history with a clearing row, suggestions while the user types). A search
// from the keyboard, a history or suggestion row or a hot keyword records the term in the
// history, makes the keyword's song search current in the online list registry and lays the
// result container over the page. Main thread only.
class HDSearchViewController : public MubixHDViewController,
                               public ui::TextFieldDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public NetSearchDataDelegate,
                               public SearchBoxControlClassDelegte,
                               public HotCellDelegate,
                               public HDAlertViewdelegate,
                               public NetErrViewDelegate {
    Q_OBJECT
public:
    using ActivitySource = std::function<std::optional<SearchActivityInfo>()>;
    using ActivityOpener = std::function<void(const QString& url, const QString& title)>;

    static constexpr int kActivityPageTag = 13800;
    static constexpr int kMaxHotRows = 8;
    // A hot keyword searches this long after its tap, once the tap has run its course.
    static constexpr qint64 kHotKeywordDelayMs = 10;

    // The current activity, asked on a worker thread (none by default, so no banner).
    static void setActivitySource(ActivitySource source);
    // Opens the activity page; by default the address goes to the desktop's browser when it is
    // an http or https address.
    static void setActivityOpener(ActivityOpener opener);

    explicit HDSearchViewController(const QString& title);
    ~HDSearchViewController() override;

    int viewTag() const { return m_viewTag; }
    bool isBookMark() const { return m_isBookMark; }
    const QStringList& bookmark() const { return m_bookmark; }
    ui::TextField* searchTextField() const { return m_searchTextField; }
    ui::TableView* searchTableView() const { return m_searchTableView; }
    ui::Button* cancelBtn() const { return m_cancelBtn; }
    ui::Label* headLabel() const { return m_headLabel; }
    HDSearchViewIndex* searchViewIndex() const { return m_searchViewIndex.get(); }
    HDClearAlertViewController* alertView() const { return m_alertView.get(); }
    NetErroViewBase* errorView() const { return m_errorView; }
    HDTipsView* loadingTip() const { return m_loadingTip; }
    ui::Button* activityBtn() const { return m_activityBtn; }

    // Steps reached through the views, also for tests.
    void cancelSearchView();
    void doSearch();
    void clickControll(ui::Button* button) override;
    void goToActivityView();
    // Puts a new loading bubble up on the main loop's next turn; any thread.
    void showTipsView();
    // Stops the activity banner's picture read under way; the banner keeps its state.
    void cancelDownload();
    // The banner's picture read under way, null when none.
    std::shared_ptr<HttpRequest> imageConnection() const { return m_imageConnection; }

    void relayoutPortrait() override;
    void relayoutLanscape() override;
    void topViewWillSwitch() override;

    void DataRe() override;
    void SearchErrReWithErrString(const QString& error) override;
    void retureSearchDateAndReloadDate(const QString& keyword, const QStringList& suggestions) override;
    void OkBtnClicked(ui::Button* button) override;
    void CancelBtnClicked(ui::Button* button) override;
    void didViewClick(const ui::Touch& touch) override;

    bool textFieldShouldBeginEditing(ui::TextField* field) override;
    bool shouldChangeCharacters(ui::TextField* field, int location, int length, const QString& replacement) override;
    bool textFieldShouldReturn(ui::TextField* field) override;

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return 50; }
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;
    void scrollViewWillBeginDragging(ui::ScrollView*) override { beginDragging(); }

protected:
    void viewDidLoad() override;

private:
    QStringList hotKeywords() const;
    void toSearchPageView(int tag);
    void doSearchMain();
    void beginDragging();
    void setBookMarkArray();
    void refreshBookMark(const QStringList& terms);
    void refreshTable();
    void removeSearchViewIndex();
    void setEditingLook(bool editing);
    void addHDClearAlertView();
    void closeAlertView();
    void clearBookMark();
    void showNetErrorOnUIThread(const QString& error);
    void removeErrorView();
    void showTipsViewOnMain();
    void removeTips();
    void askHotKeywords();
    void getActivityInfo();
    void showActivity(const SearchActivityInfo& info);
    void getActivityImage(const QString& address);
    void connectionDidFinishLoading(const QByteArray& bytes);
    void setActivityImage(const QImage& image);
    void dropSingerPicture();

    int m_viewTag = 0;
    bool m_isBookMark = false;
    int m_searchType = 0;
    QStringList m_bookmark;
    ui::View* m_headerView = nullptr;
    ui::ImageView* m_searchBgImageView = nullptr;
    ui::TextField* m_searchTextField = nullptr;
    ui::TableView* m_searchTableView = nullptr;
    ui::Button* m_cancelBtn = nullptr;
    ui::Label* m_headLabel = nullptr;
    ui::ImageView* m_hotIcon = nullptr;
    std::shared_ptr<HDSearchViewIndex> m_searchViewIndex;
    QPointer<HDTipsView> m_loadingTip;
    std::unique_ptr<HDClearAlertViewController> m_alertView;
    QPointer<NetErroViewBase> m_errorView;
    ui::Button* m_activityBtn = nullptr;
    QString m_activityURL;
    QString m_activityTitle;
    QString m_activityImgURL;
    std::shared_ptr<HttpRequest> m_imageConnection;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
