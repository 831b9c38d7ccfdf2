/*
 * Runs the search screen, whose table has two states kept in m_viewTag: 0 lists the hot keywords
 * three to a row, 1 lists m_bookmark, which holds the search history or, when m_isBookMark is
 * false, suggestions for the typed text. A search starts from the return key, a table row or a hot
 * keyword; these set g_searchKeyName and m_searchType, then meet in doSearchMain(), which lays an
 * HDSearchViewIndex over the page. Cancel removes it and goes back to state 0. Apart from this, an
 * optional activity banner is looked up on a worker thread and shown once its picture is decoded.
 */
#include "screens/search/HDSearchViewController.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/VivirPicDataRead.h"
#include "commonview/HDTipsView.h"
#include "commonview/NetErroViewBase.h"
#include "commonview/RootScreen.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/fileengine.h"
#include "library/BookMarkManager.h"
#include "library/POAPinyin.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/UrlOpener.h"
#include "screens/mv/MVArtwork.h"
#include "screens/mv/MVScreenParts.h"
#include "screens/search/HDClearAlertViewController.h"
#include "screens/search/HDSearchViewIndex.h"
#include "screens/search/SearchBoxControlClass.h"
#include "screens/search/SearchResultClearCell.h"
#include "screens/search/SearchScreensLog.h"
#include "screens/search/SearchViewCellHD.h"
#include "screens/search/VivirSearchData.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/HttpRequest.h"
#include "settings/PictureDecodeQueue.h"
#include "statistic/StatisticMgr.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

#include <QMetaObject>


// The term of the latest search. It must be set before doSearchMain(), which builds the history
// entry and the registry code from it; the result pages also read it for their no-result text.
QString g_searchKeyName;

namespace {

// Each cell class needs its own reuse id: cellForRow() casts a dequeued row without checking it,
// so two classes under one id would be mixed up.
const QString kHotRow = QStringLiteral("mysearchHotcell");
const QString kListRow = QStringLiteral("mymusiccell");
const QString kClearRow = QStringLiteral("mymusiccellClear");
// The activity banner's button; its picture is decoded at this size.
const QSize kActivityBanner(490, 49);

HDSearchViewController::ActivitySource& activitySource()
{
    static HDSearchViewController::ActivitySource source;
    return source;
}

HDSearchViewController::ActivityOpener& activityOpener()
{
    static HDSearchViewController::ActivityOpener opener;
    return opener;
}

ui::ImageView* picture(ui::View* parent, const QRectF& frame, const QString& name, int mask = 0)
{
    auto* v = new ui::ImageView(frame);
    v->setImage(MVArtwork::image(name));
    v->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    v->setAutoresizingMask(mask);
    parent->addSubview(v);
    return v;
}

QColor hex(const char* text) { return MXCommonTools::colorWithHexString(QLatin1String(text)); }

} // namespace

// Has to be set before the page's view loads, because getActivityInfo() reads it once at that
// point and gives up if it is empty.
void HDSearchViewController::setActivitySource(ActivitySource source) { activitySource() = std::move(source); }

void HDSearchViewController::setActivityOpener(ActivityOpener opener) { activityOpener() = std::move(opener); }

HDSearchViewController::HDSearchViewController(const QString& title)
    : MubixHDViewController(title)
{
}

HDSearchViewController::~HDSearchViewController()
{
    *m_alive = false;
    cancelDownload();
    // The keyword source and the suggestion box are shared objects that outlive this page, so
    // their delegate pointers are cleared to keep a late answer from reaching a deleted page.
    if (auto source = VivirSearchData::initNetSearchData(); source)
        source->setDelegate(nullptr);
    SearchBoxControlClass::sharedSearchBoxControlClass()->setSearchBoxControlClassDelegte(nullptr);
    // The table and the field go with the page's view, which its stack may have deleted already.
    if (isViewLoaded()) {
        m_searchTableView->setDataSource(nullptr);
        m_searchTableView->setDelegate(nullptr);
        m_searchTextField->setDelegate(nullptr);
    }
}

void HDSearchViewController::viewDidLoad()
{
    ui::View* page = view();
    page->setBackgroundColor(hex("#f8f4ef"));
    page->setFrame(MubixHDRootViewController::isScreenPortrait() ? QRectF(75, 0, 693, 909) : QRectF(75, 0, 949, 653));
    // The page frame comes first because W and H place the children. In landscape the field starts
    // at (949 - 538) / 2 = 205.5 and the table is 653 - 116 = 537 high; in portrait these are 77.5
    // and 793.
    const qreal W = page->width(), H = page->height();
    // Both side margins flex, so a centred child stays centred when the page changes width.
    const int sideMargins = ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin;

    m_headerView = new ui::View(QRectF((W - 538) / 2, 35, 538, 40));
    m_headerView->setAutoresizingMask(sideMargins);
    page->addSubview(m_headerView);
    auto* hotHead = new ui::View(QRectF(0, 89, W, 27));
    hotHead->setAutoresizingMask(ui::View::FlexibleWidth);
    page->addSubview(hotHead);
    picture(hotHead, QRectF(0, 0, W, 2), QStringLiteral("searchView_header_bg.png"), ui::View::FlexibleWidth);
    picture(hotHead, QRectF(0, 2, W, 25), QStringLiteral("search_view_bgColor.png"), ui::View::FlexibleWidth);
    auto* holder = new ui::View(QRectF((W - 540) / 2, 2, 540, 50));
    holder->setAutoresizingMask(sideMargins);
    hotHead->addSubview(holder);
    m_headLabel = new ui::Label(QRectF(5, 0, 65, 25));
    m_headLabel->setText(QStringLiteral("热门搜索"));
    m_headLabel->setFont(UIFontMXFont::MXFontWithSize(15));
    m_headLabel->setTextColor(hex("#888888"));
    m_headLabel->setBackgroundColor(Qt::transparent);
    holder->addSubview(m_headLabel);
    m_hotIcon = picture(holder, QRectF(70, 5, 30, 12), QStringLiteral("search_view_hot_icon.png"));

    m_searchBgImageView = picture(m_headerView, QRectF(0, 0, 538, 40), QStringLiteral("searchField_bg_long.png"));
    // Interaction is switched on because the text field sits inside this image view.
    m_searchBgImageView->setUserInteractionEnabled(true);
    auto* magnifier = picture(m_searchBgImageView, QRectF(15, 13, 14, 14), QStringLiteral("search_icon.png"));
    magnifier->setUserInteractionEnabled(false);
    m_searchTextField = new ui::TextField(QRectF(37, 0, 424, 40));
    if (!MubixHDRootViewController::isScreenPortrait())
        m_searchTextField->setFrame(37, 0, 490, 40);
    m_searchTextField->setPlaceholder(QStringLiteral("输入歌手/歌曲/简拼"));
    m_searchTextField->setFont(UIFontMXFont::MXFontWithSize(15));
    m_searchTextField->setTextColor(hex("#999999"));
    m_searchTextField->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_searchTextField->setClipsToBounds(true);
    m_searchTextField->setBackgroundColor(Qt::transparent);
    m_searchTextField->setClearButtonMode(ui::TextField::ViewMode::WhileEditing);
    m_searchTextField->setDelegate(this);
    m_searchBgImageView->addSubview(m_searchTextField);

    m_searchTableView = new ui::TableView(QRectF((W - 540) / 2, 116, 540, H - 116));
    m_searchTableView->setBackgroundColor(Qt::transparent);
    m_searchTableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_searchTableView->setAutoresizingMask(sideMargins | ui::View::FlexibleHeight);
    m_searchTableView->setRowHeight(50);
    m_searchTableView->setDataSource(this);
    m_searchTableView->setDelegate(this);
    page->addSubview(m_searchTableView);

    // Runs from 476 to 537 in the 538-point header, right of the field's 461-point short form.
    // setEditingLook() shows the button together with that form, so the two do not overlap.
    m_cancelBtn = new ui::Button(QRectF(476, 0, 61, 40));
    m_cancelBtn->setImage(MVArtwork::image(QStringLiteral("searchView_cancel_normal.png")));
    m_cancelBtn->setImage(MVArtwork::image(QStringLiteral("searchView_cancel_click.png")), ui::Control::Highlighted);
    m_cancelBtn->setHidden(true);
    ui::EscapeKey::answerWith(m_cancelBtn);
    m_cancelBtn->addTarget(
        ui::Control::TouchUpInside, [this] { cancelSearchView(); }, this);
    m_headerView->addSubview(m_cancelBtn);

    // Goes up before the keywords are asked for below, since the answer, DataRe() or
    // SearchErrReWithErrString(), takes it down.
    showTipsViewOnMain();
    // The button is made only when the setting is 1, so code that uses m_activityBtn elsewhere has
    // to test it for null.
    if (CatalogueConfig::configValue(QStringLiteral("enableactivity")).toInt() == 1) {
        // The 490-point banner is centred by starting 245 left of the middle. It stays hidden
        // until setActivityImage() has a picture for it.
        m_activityBtn = new ui::Button(QRectF(QPointF(W / 2 - 245, 350), kActivityBanner));
        m_activityBtn->setAutoresizingMask(sideMargins);
        m_activityBtn->setHidden(true);
        m_activityBtn->addTarget(
            ui::Control::TouchUpInside, [this] { goToActivityView(); }, this);
        page->setUserInteractionEnabled(true);
        page->addSubview(m_activityBtn);
        getActivityInfo();
    }
    askHotKeywords();
}

void HDSearchViewController::askHotKeywords()
{
    auto source = VivirSearchData::initNetSearchData();
    // The delegate is set before the request so that the answer comes to this page.
    source->setDelegate(this);
    source->HttpAllrip();
}

QStringList HDSearchViewController::hotKeywords() const
{
    // Read from the shared source on every call, with an empty list when it has none. The list can
    // change between two calls, so an index kept from an earlier one must be checked again.
    return VivirSearchData::initNetSearchData()->allArray().value_or(QStringList());
}

// --- Hot keyword source ---

void HDSearchViewController::DataRe()
{
    // In state 1 the table shows m_bookmark, so new hot keywords need no reload;
    // cancelSearchView() reloads on the way back.
    if (m_viewTag == 0)
        m_searchTableView->reloadData();
    if (m_loadingTip)
        m_loadingTip->removeFromSuperview();
    // Deleting through a null pointer is allowed in C++, so this also holds when no bubble is up.
    delete m_loadingTip;
}

void HDSearchViewController::SearchErrReWithErrString(const QString& error)
{
    // The task may run after the page is gone. The weak pointer is captured beside the raw one and
    // tested on the main thread; once the flag it watches is destroyed, lock() yields null and the
    // page is not touched.
    const std::weak_ptr<bool> alive = m_alive;
    platform::performOnMain([this, alive, error] {
        if (alive.lock()) {
            showNetErrorOnUIThread(error);
            removeTips();
        }
    });
}

void HDSearchViewController::showNetErrorOnUIThread(const QString& error)
{
    // The old failure view goes even when no new one follows, so two are not stacked and none is
    // left over the history.
    removeErrorView();
    if (m_viewTag != 0)
        return;
    // Starts at 88, below the search field, which ends at 35 + 40 = 75, so typing stays possible
    // while the failure is shown.
    m_errorView = NetErroViewBase::CreateTipView(QRectF(0, 88, view()->width(), view()->height() - 88), error);
    m_errorView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight
                                     | ui::View::FlexibleBottomMargin);
    m_errorView->setDelegate(this);
    view()->addSubview(m_errorView);
}

void HDSearchViewController::removeErrorView()
{
    if (m_errorView) {
        m_errorView->removeFromSuperview();
        delete m_errorView;
    }
}

void HDSearchViewController::didViewClick(const ui::Touch&)
{
    // A tap on the failure view is the retry: the view is swapped for a loading bubble and the
    // keywords are asked for again.
    removeErrorView();
    showTipsViewOnMain();
    askHotKeywords();
}

void HDSearchViewController::showTipsView()
{
    // Deferred to a later turn of the page's event loop; the call is dropped if the page is
    // deleted before then.
    QMetaObject::invokeMethod(
        this, [this] { showTipsViewOnMain(); }, Qt::QueuedConnection);
}

void HDSearchViewController::showTipsViewOnMain()
{
    removeTips();
    m_loadingTip = MVScreenParts::addLoadingTip(view());
}

void HDSearchViewController::removeTips()
{
    if (m_loadingTip) {
        m_loadingTip->removeFromSuperview();
        delete m_loadingTip;
    }
}

// --- The field ---

bool HDSearchViewController::textFieldShouldBeginEditing(ui::TextField*)
{
    removeErrorView();
    m_isBookMark = true;
    // The state must change before setBookMarkArray(), whose reload asks numberOfRows() and
    // cellForRow(), and both choose their list by m_viewTag.
    m_viewTag = 1;
    setBookMarkArray();
    // Results of an earlier search cover the table, so they are removed to let the history be
    // seen.
    removeSearchViewIndex();
    setEditingLook(true);
    removeTips();
    return true;
}

bool HDSearchViewController::shouldChangeCharacters(ui::TextField* field, int location, int length,
                                                    const QString& replacement)
{
    // The field still holds the old text at this point, so the new one is worked out here: "ab"
    // with location 2, length 0 and replacement "c" gives "abc". Surrounding blanks are trimmed,
    // so a text of blanks counts as empty.
    const QString text = QString(field->text()).replace(location, length, replacement).trimmed();
    if (text.isEmpty()) {
        // Nothing left to suggest for: the search history comes back.
        m_isBookMark = true;
        setBookMarkArray();
        return true;
    }
    auto box = SearchBoxControlClass::sharedSearchBoxControlClass();
    box->setKeyWord(text);
    // Suggestions already held for this text are shown at once. Otherwise a search is started,
    // provided the text converts to pinyin, and its answer arrives in
    // retureSearchDateAndReloadDate(); until then the table keeps its present rows.
    if (box->isHaveKeyWord()) {
        m_isBookMark = false;
        refreshBookMark(box->returnSearchResult());
    } else if (!POAPinyin::Convert(text).isEmpty()) {
        box->setSearchBoxControlClassDelegte(this);
        box->searchForKeyThread(text);
    }
    return true;
}

void HDSearchViewController::retureSearchDateAndReloadDate(const QString& keyword, const QStringList& suggestions)
{
    // A list for an older text stays in the cache but is not shown.
    if (keyword != m_searchTextField->text())
        return;
    // Cleared before the reload, so that the suggestions do not get the row for clearing the
    // history.
    m_isBookMark = false;
    refreshBookMark(suggestions);
}

bool HDSearchViewController::textFieldShouldReturn(ui::TextField*)
{
    StatisticMgr::statisticMgr()->setCurPageClass(2);
    // Takes the focus from the field before the results are laid over the page.
    beginDragging();
    doSearch();
    return true;
}

// Serves the return key, a tapped row and Cancel as well as dragging: its one effect is to end
// editing in the field.
void HDSearchViewController::beginDragging()
{
    if (m_searchTextField)
        m_searchTextField->resignFirstResponder();
}

void HDSearchViewController::setEditingLook(bool editing)
{
    // In the short form the text runs to 37 + 424 = 461, the full width of the background, which
    // leaves Cancel its place at 476. In the long form it runs to 37 + 490 = 527 of 538.
    m_searchBgImageView->setFrame(0, 0, editing ? 461 : 538, 40);
    m_searchBgImageView->setImage(MVArtwork::image(editing ? QStringLiteral("searchField_bg_short.png")
                                                           : QStringLiteral("searchField_bg_long.png")));
    m_searchTextField->setFrame(37, 0, editing ? 424 : 490, 40);
    m_cancelBtn->setHidden(!editing);
    m_headLabel->setText(editing ? QStringLiteral("搜索历史") : QStringLiteral("热门搜索"));
    m_hotIcon->setHidden(editing);
    if (m_activityBtn)
        m_activityBtn->setHidden(editing);
}

// --- History ---

void HDSearchViewController::setBookMarkArray()
{
    const QStringList terms = BookMarkManager::SelectAllBookMarkORDERBYID();
    // With an empty history the flag is off, so the table shows no rows at all instead of a lone
    // clear row.
    m_isBookMark = !terms.isEmpty();
    refreshBookMark(terms);
}

void HDSearchViewController::refreshBookMark(const QStringList& terms)
{
    m_bookmark = terms;
    m_searchTableView->reloadData();
}

void HDSearchViewController::refreshTable()
{
    // The text is emptied only in state 0, so a caller that wants a clean field must set m_viewTag
    // first, as cancelSearchView() does.
    if (m_viewTag == 0)
        m_searchTextField->setText(QString());
    m_searchTableView->reloadData();
}

void HDSearchViewController::addHDClearAlertView()
{
    // Any earlier dialog is closed first, so at most one is held.
    closeAlertView();
    m_alertView = std::make_unique<HDClearAlertViewController>();
    m_alertView->setAlertdelegate(this);
    m_alertView->showAlertView();
}

void HDSearchViewController::closeAlertView()
{
    if (!m_alertView)
        return;
    // The dialog keeps its view in a guarded pointer, so this is null if the view has already been
    // deleted elsewhere.
    if (m_alertView->view())
        m_alertView->view()->removeFromSuperview();
    // The dialog's button is still on the stack: the dialog goes on the next turn.
    QObject* dialog = m_alertView.release();
    dialog->deleteLater();
}

void HDSearchViewController::OkBtnClicked(ui::Button*)
{
    // OK and Cancel both have to close the dialog here, as it does not remove itself.
    clearBookMark();
    closeAlertView();
}

void HDSearchViewController::CancelBtnClicked(ui::Button*) { closeAlertView(); }

void HDSearchViewController::clearBookMark()
{
    // The list in memory and the stored history are emptied together, or the table would go on
    // showing terms that are gone. Dropping the flag removes the clear row as well.
    m_bookmark.clear();
    BookMarkManager::deleteBookMark();
    m_isBookMark = false;
    m_searchTableView->reloadData();
}

// --- The table ---

int HDSearchViewController::numberOfRows(ui::TableView*, int)
{
    if (m_viewTag == 0) {
        const int n = int(hotKeywords().size());
        // Rounds up to whole rows of three: 7 keywords give (7 + 2) / 3 = 3 rows. More than
        // kMaxHotRows rows are cut off.
        return n == 0 ? 0 : qMin(kMaxHotRows, (n + 2) / 3);
    }
    const int m = int(m_bookmark.size());
    // The history has one extra row at the end for clearing it: 4 terms make 5 rows, while 4
    // suggestions make 4.
    if (m_isBookMark)
        return m == 0 ? 0 : m + 1;
    return m;
}

ui::TableViewCell* HDSearchViewController::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    if (m_viewTag == 0) {
        auto* row = static_cast<SearchViewCellHD*>(table->dequeueReusableCell(kHotRow));
        if (!row)
            row = new SearchViewCellHD(kHotRow);
        row->setHotCellDelegate(this);
        const QStringList words = hotKeywords();
        for (int i = 0; i < 3; ++i) {
            // The keyword's place in the flat list: row 2, column 1 is keyword 7. The button
            // carries it as its tag, which clickControll() reads back; in a part-filled last row
            // the tags run past the list and are refused there.
            const int k = path.row * 3 + i;
            // A reused row shows no keyword of an earlier, longer line.
            row->label(i)->setText(k < words.size() ? words.at(k) : QString());
            row->button(i)->setTag(k);
        }
        return row;
    }
    // The clear row has the index just past the last term, and exists only while the list is the
    // history.
    const bool clearRow = m_isBookMark && path.row == m_bookmark.size();
    const QString id = clearRow ? kClearRow : kListRow;
    auto* row = static_cast<SearchResultCell*>(table->dequeueReusableCell(id));
    if (!row)
        row = clearRow ? new SearchResultClearCell(id) : new SearchResultCell(id, false);
    row->titleLabel()->setFont(UIFontMXFont::MXFontWithSize(17));
    row->titleLabel()->setTextColor(hex("#333333"));
    row->titleLabel()->setTextAlignment(clearRow ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    // value() gives an empty string for a row outside the list, where at() would not allow it.
    row->titleLabel()->setText(clearRow ? QStringLiteral("清空搜索历史") : m_bookmark.value(path.row));
    return row;
}

void HDSearchViewController::didSelectRow(ui::TableView* table, const ui::IndexPath& path)
{
    table->deselectRow(path, true);
    // In state 0 the three buttons inside a row take the taps, so selecting the row itself does
    // nothing.
    if (m_viewTag != 1)
        return;
    // Has to come before the range test below, because the clear row's index equals the list's
    // size and would be turned away there.
    if (m_isBookMark && path.row == m_bookmark.size()) {
        addHDClearAlertView();
        return;
    }
    if (path.row >= m_bookmark.size())
        return;
    const QString term = m_bookmark.at(path.row);
    beginDragging();
    dropSingerPicture();
    m_searchTextField->setText(term);
    g_searchKeyName = term;
    // Records how the search began: 1 for the return key, 2 for a table row, 3 for a hot keyword.
    // doSearchMain() passes it to the registry with the term.
    m_searchType = 2;
    doSearchMain();
}

void HDSearchViewController::dropSingerPicture()
{
    SingerMessageViewHeadImageData::getHeadImageDataInstance()->setSingerHeadImageData();
}

// --- Searching ---

void HDSearchViewController::doSearch()
{
    // The held suggestions are dropped even when the field turns out blank and no search follows.
    SearchBoxControlClass::sharedSearchBoxControlClass()->removeAllSearchResult();
    const QString text = m_searchTextField->text().trimmed();
    if (text.isEmpty())
        return;
    dropSingerPicture();
    g_searchKeyName = text;
    m_searchType = 1;
    doSearchMain();
}

void HDSearchViewController::clickControll(ui::Button* button)
{
    const int tag = button->tag();
    // Refuses buttons without a keyword, such as the unused ones in a part-filled last row.
    if (tag < 0 || tag >= hotKeywords().size())
        return;
    const QPointer<HDSearchViewController> self(this);
    const QPointer<ui::Button> b(button);
    // The search starts after a short delay, in which the page, the reused button or the keyword
    // list may change. So both pointers are guarded, and toSearchPageView() checks the tag against
    // the list again.
    platform::Clock::shared()->schedule(kHotKeywordDelayMs, this, [self, b, tag] {
        if (!self)
            return;
        if (b)
            b->setBackgroundColor(Qt::transparent);
        self->toSearchPageView(tag);
    });
}

void HDSearchViewController::toSearchPageView(int tag)
{
    StatisticMgr::statisticMgr()->setCurPageClass(1);
    const QStringList words = hotKeywords();
    if (tag < 0 || tag >= words.size())
        return;
    // Gives the header its short field and Cancel button, the way back from the results. m_viewTag
    // stays 0 here, so the table beneath keeps the hot keywords.
    setEditingLook(true);
    dropSingerPicture();
    g_searchKeyName = words.at(tag);
    m_searchType = 3;
    m_searchTextField->setText(g_searchKeyName);
    doSearchMain();
}

void HDSearchViewController::doSearchMain()
{
    // Every search passes here, so hot keywords and repeated history terms are handed to the
    // history just like typed ones.
    BookMarkManager::AddBookMark(g_searchKeyName);
    removeSearchViewIndex();
    auto reg = HDNetListData::shareNetListData();
    // The registry is pointed at this search before the result view is made, so that view starts
    // with the right list current. The keyword "abc" gives the code "keysearch_@@@_abc".
    reg->setUinqueCode(QStringLiteral("keysearch_@@@_") + g_searchKeyName, 18, nullptr);
    reg->setTID(0, g_searchKeyName, m_searchType);
    m_searchViewIndex = std::make_shared<HDSearchViewIndex>(QStringLiteral("searchIndex"));
    view()->addSubview(m_searchViewIndex->view());
    auto stats = StatisticMgr::statisticMgr();
    stats->sendKeySearch();
    stats->sendActive();
    stats->senduserActive();
}

void HDSearchViewController::removeSearchViewIndex()
{
    if (!m_searchViewIndex)
        return;
    // The view is taken off the page while its controller still exists to hand it over; after the
    // reset it could not be reached this way.
    m_searchViewIndex->view()->removeFromSuperview();
    m_searchViewIndex.reset();
}

void HDSearchViewController::cancelSearchView()
{
    removeSearchViewIndex();
    // Set before refreshTable(), which reads it to decide on emptying the field and, through the
    // reload, on which list to show.
    m_viewTag = 0;
    beginDragging();
    refreshTable();
    setEditingLook(false);
    // Asks again, so the list is renewed on each return to the hot keywords.
    askHotKeywords();
}

void HDSearchViewController::relayoutPortrait()
{
    // Only the result view is told about a rotation; this page's own parts were given autoresizing
    // masks in viewDidLoad().
    if (m_searchViewIndex)
        m_searchViewIndex->relayoutPortrait();
}

void HDSearchViewController::relayoutLanscape()
{
    if (m_searchViewIndex)
        m_searchViewIndex->relayoutLanscape();
}

void HDSearchViewController::topViewWillSwitch()
{
    if (m_searchViewIndex)
        m_searchViewIndex->topViewWillSwitch();
}

// --- Activity banner ---

void HDSearchViewController::getActivityInfo()
{
    // Copied so that the worker thread holds its own function and does not read the shared one.
    ActivitySource source = activitySource();
    if (!source)
        return;
    const QPointer<HDSearchViewController> self(this);
    platform::AppThreads::start([self, source] {
        // Runs on the worker thread, so a slow source does not hold up the screen. An empty answer
        // leaves the banner hidden.
        const std::optional<SearchActivityInfo> info = source();
        if (!info)
            return;
        platform::performOnMain([self, info] {
            if (self)
                self->showActivity(*info);
        });
    });
}

// The banner picture comes from the image cache, or is fetched once into it.
void HDSearchViewController::showActivity(const SearchActivityInfo& info)
{
    m_activityURL = info.url;
    m_activityTitle = info.title;
    // Kept so that a picture finishing later can be compared with the banner now wanted.
    m_activityImgURL = info.imgurl;
    if (!VivirPicDataRead::isImageFileExist(info.imgurl)) {
        getActivityImage(info.imgurl);
        return;
    }
    // Decoded off the main thread; a kept picture that is refused is fetched again.
    PictureDecodeQueue::decodeFile(VivirPicDataRead::keptPicturePath(info.imgurl), kActivityBanner, this,
                                   [this, address = info.imgurl](const QImage& image) {
                                       // The information may have changed while the file was being
                                       // decoded; a picture for an older address is dropped.
                                       if (address != m_activityImgURL)
                                           return;
                                       if (image.isNull())
                                           getActivityImage(address);
                                       else
                                           setActivityImage(image);
                                   });
}

void HDSearchViewController::getActivityImage(const QString& address)
{
    if (address.isEmpty())
        return;
    // One download at a time: a running one is stopped before its place is taken.
    cancelDownload();
    const auto request = HttpRequest::create(address);
    request->setIsNeedCheckIP(false);
    request->setCarriesPicture();
    const QPointer<HDSearchViewController> self(this);
    request->setCompletionHandler([self](HttpRequest& done) {
        if (self)
            self->connectionDidFinishLoading(done.responseData());
    });
    request->setFailedHandler([self](HttpRequest& failed) {
        qCWarning(lcSearchScreens) << "the activity banner picture did not arrive:" << failed.errorText();
        if (self)
            self->m_imageConnection.reset();
    });
    // Stored before the start, so that cancelDownload() can reach the request and a handler that
    // clears the member is not undone by a later assignment.
    m_imageConnection = request;
    request->startAsynchronous();
}

void HDSearchViewController::connectionDidFinishLoading(const QByteArray& bytes)
{
    m_imageConnection.reset();
    // The address is captured now because m_activityImgURL may change before decoding ends. The
    // bytes are then still kept under the address they belong to, and just the display is skipped.
    PictureDecodeQueue::decode(bytes, kActivityBanner, this,
                               [this, bytes, address = m_activityImgURL](const QImage& image) {
                                   // Only a picture is kept: a kept file is never fetched again, so an error page kept
                                   // once would hide the banner from then on.
                                   if (image.isNull()) {
                                       qCWarning(lcSearchScreens) << "the activity banner picture is no picture";
                                       return;
                                   }
                                   fileengine::writeFileToImagePath(bytes, VivirPicDataRead::cacheFileName(address));
                                   if (address == m_activityImgURL)
                                       setActivityImage(image);
                               });
}

void HDSearchViewController::setActivityImage(const QImage& image)
{
    // The button is missing when the activity setting is off.
    if (!m_activityBtn)
        return;
    m_activityBtn->setBackgroundImage(image);
    m_activityBtn->setHidden(false);
}

// The picture's read stops at once, its connection closed; what it had received is dropped.
void HDSearchViewController::cancelDownload()
{
    if (!m_imageConnection)
        return;
    m_imageConnection->cancel();
    m_imageConnection.reset();
}

void HDSearchViewController::goToActivityView()
{
    // Without an address a tap on the banner does nothing.
    if (m_activityURL.isEmpty())
        return;
    // A set opener takes over completely; the platform's own opening of the address is the
    // fallback when there is none.
    if (activityOpener()) {
        activityOpener()(m_activityURL, m_activityTitle);
        return;
    }
    if (!platform::UrlOpener::open(m_activityURL))
        qCWarning(lcSearchScreens) << "the activity address is not opened:" << m_activityURL;
}
