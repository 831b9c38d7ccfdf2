/*
 * Builds an online song list page and runs it from the first request to playback. Replies enter
 * through didGotData or didReceiveData, and takeReply either stores them, with fillContent making
 * the table rows a moment later, or sends them down the failure path. m_isRequstSource records
 * that the origin has been asked, which keeps that path from looping. The bars, the table
 * selection and m_isSelectAll form one edit state and have to be changed together. Views are made
 * in two steps, viewDidLoad and then initView, and m_viewBuilt tells layout code whether the
 * second has run.
 */
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HomeTiles.h"

#include "catalogue/SongResponseInfo.h"
#include "commonview/HDSmallSimpleTableView.h"
#include "commonview/HDTipsView.h"
#include "commonview/NetErroViewBase.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/fileengine.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayFlags.h"
#include "playback/PlayMgr.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/home/HDRazOdezoImageViewController.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/HomeLog.h"
#include "screens/home/HomeNavigation.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/PushSkip.h"
#include "screens/singer/HDAlbumViewController.h"
#include "settings/OperationQueue.h"
#include "settings/PictureDecodeQueue.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

namespace {

// One set of hooks serves the pages of the whole program. They are empty until installed, so each
// use below tests its hook before calling it.
HDRazOdezoListViewController::AddToListHook g_addToList;
HDRazOdezoListViewController::AddToListHook g_addWholeList;
HDRazOdezoListViewController::DownloadHook g_download;

// Width and height of the screen in the current orientation.
QSizeF screenSize()
{
    // The sizes are fixed: 768 by 1024 upright and 1024 by 768 across. relayout uses the same two
    // widths.
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    return portrait ? QSizeF(768, 1024) : QSizeF(1024, 768);
}

ui::Label* tabLabel(const QRectF& frame, const QString& text, qreal size, Qt::Alignment alignment)
{
    auto* label = new ui::Label(frame);
    label->setText(text);
    label->setFont(UIFontMXFont::boldMXFontWithSize(size));
    label->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#ffffff")));
    label->setTextAlignment(alignment);
    // The label lies on top of a tab button, so it must not take the touch itself, or a tap on the
    // text would not reach the button.
    label->setUserInteractionEnabled(false);
    return label;
}

// Gives null both for a missing cell and for a cell whose object holds something other than a
// song, so callers need one test to leave such rows out.
SongInfoPtr songOf(const CellInfoPtr& cell)
{
    if (!cell)
        return nullptr;
    const auto* song = std::get_if<SongInfoPtr>(&cell->m_object());
    return song ? *song : nullptr;
}

} // namespace

void HDRazOdezoListViewController::setAddToListHook(AddToListHook hook) { g_addToList = std::move(hook); }
void HDRazOdezoListViewController::setAddWholeListHook(AddToListHook hook) { g_addWholeList = std::move(hook); }
void HDRazOdezoListViewController::setDownloadHook(DownloadHook hook) { g_download = std::move(hook); }

// A title exactly equal to 排行榜 leaves the whole-list button hidden; another title, an empty one
// included, shows it once initView has run.
HDRazOdezoListViewController::HDRazOdezoListViewController(const QString& title)
    : HDNetListMainControllerBase(title)
    , m_isNeedAlbumView(title != QStringLiteral("排行榜"))
{
}

HDRazOdezoListViewController::HDRazOdezoListViewController(const QString& singerName, int singerId, int musicCount,
                                                           int albumsCount)
    : HDNetListMainControllerBase(singerName)
    , m_singerName(singerName)
    , m_singerId(singerId)
    , m_singerMusicCount(musicCount)
    , m_singerAblumsCount(albumsCount)
    , m_isSingerView(true)
    , m_isNeedAlbumView(singerName != QStringLiteral("排行榜"))
{
}

HDRazOdezoListViewController::~HDRazOdezoListViewController()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

// The list is registered before the page is made, because the page works on the registry's current
// list. The header request goes out before the push, and the table gets its code last.
std::shared_ptr<HDRazOdezoListViewController>
HDRazOdezoListViewController::openOnlineList(int listId, int ctype, int protocolType, const QString& title)
{
    // The time down to the millisecond is the list's key, so the same list opened again later is
    // registered under a key of its own.
    const QString code = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(code, protocolType, nullptr);
    registry->setTID(listId, QString(), ctype);
    auto page = make<HDRazOdezoListViewController>(title);
    page->downloadHeadAlbumInfoWithID(listId, ctype);
    HomeNavigation::push(page);
    page->setUniqueCode(code);
    return page;
}

std::shared_ptr<HDRazOdezoListViewController>
HDRazOdezoListViewController::openSingerList(const QString& singerName, int singerId, int musicCount, int albumsCount,
                                             const QString& uniqueCode, const QImage& head)
{
    auto page = make<HDRazOdezoListViewController>(singerName, singerId, musicCount, albumsCount);
    HomeNavigation::push(page);
    // The panel already exists at this point although initView of a singer page is still waiting,
    // so the picture is kept by the panel until it is shown. A null picture is left out.
    if (!head.isNull())
        page->setHeadeViewImage(head);
    page->setUniqueCode(uniqueCode);
    return page;
}

void HDRazOdezoListViewController::viewDidLoad()
{
    if (m_isSingerView) {
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("singerheadimage_get_success"), this,
            [this](const QString&, const QVariantMap&) { updateSingerImage(); });
    }
    PushSkip::observe(this, [this] { receivePushNotificationNeedSkip(); });
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eae6e1")));
    m_isSelectAll = true;
    const QSizeF s = screenSize();
    // The page leaves 195 points at the left and 115 of the height to the shell: 573 by 909
    // upright, 829 by 653 across. The table starts at 215, below the 165 of the header panel and
    // the 50 of the bars.
    view()->setFrame(195, 0, s.width() - 195, s.height() - 115);
    const qreal w = view()->width();
    const qreal h = view()->height();
    m_simpleTableView = new HDSmallSimpleTableView(QRectF(0, 215, w, h - 215));
    m_simpleTableView->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth
                                           | ui::View::FlexibleHeight);
    m_simpleTableView->setControlDelegate(this);
    // The code may have been set before there was a table; setUniqueCode then only stored it, and
    // it is handed on here.
    if (!m_contentUniqueCode.isEmpty())
        m_simpleTableView->setUniqueCode(m_contentUniqueCode);
    view()->addSubview(m_simpleTableView);
    showTipsView();
    // Made now, so that creators can fill it before the singer variant shows it.
    m_razOdezoImageView = std::make_shared<HDRazOdezoImageViewController>(m_singerName);
    m_razOdezoImageView->view()->setFrame(0, 0, w, 165);
    if (m_isSingerView) {
        // The singer's fields are stored; the views follow a moment later.
        QPointer<HDRazOdezoListViewController> self(this);
        // The page can be closed within these 200 ms, hence the guarded pointer. Until initView
        // runs, m_phmv and the buttons are null, and relayout and topViewWillSwitch return early.
        // A reply that arrives in this time can still fill the table, which exists already.
        platform::Clock::shared()->schedule(200, this, [self] {
            if (self)
                self->initView();
        });
    } else {
        initView();
    }
}

void HDRazOdezoListViewController::initView()
{
    // A second run would add another set of bars and buttons over the first and lose the pointers
    // to the old ones.
    if (m_viewBuilt)
        return;
    m_viewBuilt = true;
    const qreal w = view()->width();
    const qreal h = view()->height();
    // Automatic resizing is switched off because relayout sets this frame by hand after a turn;
    // both at once would compete.
    m_razOdezoImageView->view()->setAutoresizingMask(0);
    m_razOdezoImageView->view()->setFrame(0, 0, w, 165);
    m_razOdezoImageView->resetFrame();
    view()->addSubview(m_razOdezoImageView->view());

    m_collectBtn = new ui::Button(QRectF(w - 150, 30, 120, 40));
    m_collectBtn->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eae6e1")));
    m_collectBtn->setImage(HomeArtwork::image(QStringLiteral("addCollection_normal.png")), ui::Control::Normal);
    m_collectBtn->setImage(HomeArtwork::image(QStringLiteral("addCollection_press.png")), ui::Control::Highlighted);
    m_collectBtn->setHidden(true);
    m_collectBtn->addTarget(
        ui::Control::TouchUpInside, [this] { clickAddCollectionBtn(); }, this);
    view()->addSubview(m_collectBtn);
    m_collectBtn->setHidden(!m_isNeedAlbumView);

    m_phmv = new PageHeadManagerView(QRectF(0, 165, w, 50));
    m_phmv->setAutoresizingMask(0);
    // The numbers are the button types that PageHeadViewTypeButtonTouhcUpInside switches on. In
    // the normal bar 5 starts editing and 9 plays the list. In the edit bar 0 selects or clears
    // the rows, 4 leaves editing, 10 downloads, 2 adds to a list and 1 queues for later. Type 17
    // has no case there, so a tap on it does nothing.
    m_pvNormal = new PageHeadView(QRectF(0, 0, w, 50));
    ui::Button* edit = m_pvNormal->AddLeftButtonWithType(5);
    edit->setImage(HomeArtwork::image(QStringLiteral("options_normal.png")), ui::Control::Normal);
    edit->setImage(HomeArtwork::image(QStringLiteral("options_press.png")), ui::Control::Highlighted);
    m_pvNormal->AddRightButtonWithType(9);
    m_pvEdit = new PageHeadView(QRectF(0, 0, w, 50));
    m_pvEdit->AddLeftButtonWithType(0);
    for (int type : {4, 10, 17, 2, 17, 1})
        m_pvEdit->AddRightButtonWithType(type);
    m_pvNormal->setDelegate(this);
    m_pvEdit->setDelegate(this);
    setPageHead();
    // The order matters: the normal bar becomes index 0, which topViewWillSwitch shows by number,
    // and the edit bar index 1.
    m_phmv->AddPageHeadView(m_pvNormal);
    m_phmv->AddPageHeadView(m_pvEdit);
    view()->addSubview(m_phmv);

    // The singer page puts a 45 point tab strip between panel and bars. What follows moves down by
    // that much: the bars from 165 to 210, the table from 215 to 260. The whole-list button is
    // hidden here whatever m_isNeedAlbumView says.
    if (m_isSingerView) {
        m_collectBtn->setHidden(true);
        loadSgMessage();
        m_headBgView = new ui::View(QRectF(0, 165, w, 45));
        m_headBgView->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f3f0e8")));
        m_headBgView->setAutoresizingMask(ui::View::FlexibleWidth);
        auto* line = new ui::View(QRectF(0, 44, w, 0.5));
        line->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#999999")));
        line->setAutoresizingMask(ui::View::FlexibleWidth);
        m_headBgView->addSubview(line);
        view()->insertSubviewAbove(m_headBgView, m_simpleTableView);
        // The tag is both the button's mark and the argument of buttonClick: 0 for songs, 1 for
        // albums. The tap handler copies it, so it does not depend on this function's locals.
        const auto makeTab = [this](int tag, qreal x, const QString& text, int count) {
            auto* button = new ui::Button(QRectF(x, 0, 150, 49));
            button->setTag(tag);
            button->addTarget(
                ui::Control::TouchUpInside, [this, tag] { buttonClick(tag); }, this);
            button->addSubview(tabLabel(QRectF(0, 0, 75, 50), text, 22, Qt::AlignRight | Qt::AlignVCenter));
            button->addSubview(tabLabel(QRectF(75, 4, 75, 45), QStringLiteral("（%1）").arg(count), 13,
                                        Qt::AlignLeft | Qt::AlignVCenter));
            m_headBgView->addSubview(button);
            return button;
        };
        m_songBtn = makeTab(0, 0, QStringLiteral("歌曲"), m_singerMusicCount);
        m_albumBtn = makeTab(1, 150, QStringLiteral("专辑"), m_singerAblumsCount);
        // The songs tab starts as the chosen one, matching the table that is visible first, so it
        // wears the pressed picture in its normal state too.
        m_songBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_songBtn_press.png")), ui::Control::Normal);
        m_songBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_songBtn_press.png")),
                                      ui::Control::Highlighted);
        m_albumBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_albumBtn_normal.png")),
                                       ui::Control::Normal);
        m_albumBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_albumBtn_press.png")),
                                       ui::Control::Highlighted);
        view()->bringSubviewToFront(m_headBgView);
        m_phmv->setFrame(0, 210, w, 50);
        m_simpleTableView->setFrame(0, 260, w, h - 260);
    }
    // A reply may have been stored before the views were complete. Filling again does no harm,
    // since fillContent empties the table first.
    if (m_resInfo)
        fillContent();
    // The loading tip was added in viewDidLoad, so the views added since then would cover it.
    if (m_loadingTip)
        view()->bringSubviewToFront(m_loadingTip);
}

void HDRazOdezoListViewController::loadSgMessage()
{
    // The name and number are copied and the page itself is not captured, so the work can outlive
    // the page. The results come back through the notification observed in viewDidLoad.
    const QString name = m_singerName;
    const QString id = QString::number(m_singerId);
    // The head picture lookup blocks, so the loads run on a global queue.
    OperationQueue::dispatchGlobal([name, id] {
        const auto loader = SingerMessageViewHeadImageData::getHeadImageDataInstance();
        loader->setSingerHeadImageData();
        loader->loadSingerImage(name);
        loader->loadSingerMessage(id, name);
    });
}

// The loader announces on the thread that got the answer; the page is changed on the main thread.
void HDRazOdezoListViewController::updateSingerImage()
{
    if (!m_isSingerView)
        return;
    QPointer<HDRazOdezoListViewController> self(this);
    platform::performOnMain(
        [self] {
            if (self)
                self->setImageToMain();
        },
        false);
}

// The announcement does not say here whether the text or the picture has arrived, so both are read
// again. With only the text there, the picture decodes to null and the one shown stays.
void HDRazOdezoListViewController::setImageToMain()
{
    const auto loader = SingerMessageViewHeadImageData::getHeadImageDataInstance();
    setTitle(m_singerName, loader->getSingeMessageStr(m_singerName), QString());
    // Decoded off the main thread, for the singer still shown then.
    PictureDecodeQueue::decodeFile(
        fileengine::pathFromImagePath(SingerMessageViewHeadImageData::cacheFileName(m_singerName)),
        HDRazOdezoImageViewController::headImageSize(), view(), [this, singer = m_singerName](const QImage& picture) {
            if (!picture.isNull() && m_isSingerView && singer == m_singerName)
                setHeadeViewImage(picture);
        });
}

// The side spaces must be set before ReLayoutSubView, which places the buttons by them. relayout
// calls this again after changing the width of the bars.
void HDRazOdezoListViewController::setPageHead()
{
    for (PageHeadView* bar : {m_pvNormal, m_pvEdit}) {
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
}

void HDRazOdezoListViewController::setTitle(const QString& title, const QString& description, const QString& path)
{
    m_listTitle = title;
    // Asking for the view gets it loaded, and with it the header panel that viewDidLoad makes;
    // without this a call on a fresh page would find no panel and be lost. The other header
    // setters do the same.
    view();
    if (m_razOdezoImageView)
        m_razOdezoImageView->setTitle(title, description, path);
}

void HDRazOdezoListViewController::setHeadeViewImage(const QImage& image)
{
    view();
    if (m_razOdezoImageView)
        m_razOdezoImageView->setHeadImage(image);
}

void HDRazOdezoListViewController::setHeadeViewImageWithURL(const QString& url)
{
    view();
    if (m_razOdezoImageView)
        m_razOdezoImageView->setImageWithURL(url);
}

void HDRazOdezoListViewController::downloadHeadAlbumInfoWithID(int tID, int type)
{
    view();
    if (m_razOdezoImageView)
        m_razOdezoImageView->downloadAlbumInfoWithID(tID, type);
}

// Works before and after loading: without a table the code is only kept, and viewDidLoad passes it
// on.
void HDRazOdezoListViewController::setUniqueCode(const QString& code)
{
    m_contentUniqueCode = code;
    if (m_simpleTableView)
        m_simpleTableView->setUniqueCode(code);
}

void HDRazOdezoListViewController::relayoutPortrait() { relayout(true); }
void HDRazOdezoListViewController::relayoutLanscape() { relayout(false); }

void HDRazOdezoListViewController::relayout(bool portrait)
{
    if (!m_viewBuilt)
        return;
    // Subtracting the 195 at the left gives a width of 573 upright or 829 across. The whole-list
    // button keeps 150 from the right edge as in initView, since s - 345 is (s - 195) - 150: x is
    // 423 or 679.
    const qreal s = portrait ? 768 : 1024;
    m_razOdezoImageView->view()->setFrame(0, 0, s - 195, 165);
    m_razOdezoImageView->resetFrame();
    m_phmv->SetSpaceStyle(portrait ? 2 : 0);
    m_phmv->setFrame(0, m_isSingerView ? 210 : 165, s - 195, 50);
    setPageHead();
    m_collectBtn->setFrame(s - 345, 30, 120, 40);
    m_simpleTableView->refreshNow();
    // The cast of a null pointer gives null, so this is skipped until the albums tab has been
    // opened once.
    if (auto* albums = dynamic_cast<HDAlbumViewController*>(m_albumViewController.get())) {
        albums->setRowItemNumber(portrait ? 3 : 4);
        albums->refreshNow();
    }
}

// Leaves edit mode before another page covers this one, so that the user comes back to the normal
// bar with nothing selected. m_isSelectAll goes back to true along with the button, or the next
// tap on it would clear instead of select.
void HDRazOdezoListViewController::topViewWillSwitch()
{
    if (!m_viewBuilt)
        return;
    m_phmv->ShowHeadViewWithIndex(0);
    m_simpleTableView->endEdit();
    m_simpleTableView->selectAll(false);
    if (ui::Button* all = m_pvEdit->getButtonWithType(0))
        all->setSelected(false);
    m_isSelectAll = true;
    if (auto* albums = dynamic_cast<HDAlbumViewController*>(m_albumViewController.get()))
        albums->releseImages();
}

// Only for a singer page whose views are built, because the tab buttons and their strip are null
// otherwise. The song table is not hidden on the albums tab: the album view lies over it, and
// hiding that view brings the table back.
void HDRazOdezoListViewController::buttonClick(int tag)
{
    if (tag == 0) {
        m_phmv->setHidden(false);
        if (m_albumViewController)
            m_albumViewController->view()->setHidden(true);
        m_collectBtn->setHidden(true);
        m_songBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_songBtn_press.png")), ui::Control::Normal);
        m_albumBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_albumBtn_normal.png")),
                                       ui::Control::Normal);
    } else if (tag == 1) {
        m_phmv->setHidden(true);
        m_collectBtn->setHidden(true);
        m_songBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_songBtn_normal.png")), ui::Control::Normal);
        m_albumBtn->setBackgroundImage(HomeArtwork::image(QStringLiteral("hd_albumBtn_press.png")),
                                       ui::Control::Normal);
        initAlbumView();
    }
    view()->bringSubviewToFront(m_headBgView);
}

void HDRazOdezoListViewController::initAlbumView()
{
    auto registry = HDNetListData::shareNetListData();
    // For singer 123 named X the code is "1232X", the same on each visit, so the albums already
    // fetched can be found again. The name is filled in last, so a percent mark in it is not taken
    // for a placeholder.
    const QString code = QStringLiteral("%1%2%3").arg(m_singerId).arg(2).arg(m_singerName);
    registry->setUinqueCode(code, 14, nullptr);
    registry->setTID(m_singerId, QString(), 0);
    const int perRow = MubixHDRootViewController::isScreenPortrait() ? 3 : 4;
    if (auto* albums = dynamic_cast<HDAlbumViewController*>(m_albumViewController.get())) {
        albums->view()->setHidden(false);
        // On a later visit the album page is reused: it is only redrawn if the registry holds its
        // data, and asks for it if an earlier request brought none.
        HDDataItemPtr item = registry->curDataItem();
        if (item && item->data)
            albums->refreshNow();
        else
            albums->initData();
        return;
    }
    auto albums = make<HDAlbumViewController>(m_singerName, m_singerId);
    m_albumViewController = albums;
    // Directly below the strip means above the song table, so the albums cover the songs while the
    // tabs stay reachable.
    view()->insertSubviewBelow(albums->view(), m_headBgView);
    albums->view()->setHidden(false);
    albums->setRowItemNumber(perRow);
}

// --- data ---

bool HDRazOdezoListViewController::didGotData(const NetListReplyPtr& reply)
{
    removeTips();
    takeReply(reply);
    return true;
}

void HDRazOdezoListViewController::didReceiveData(HDDataItem* item)
{
    removeTips();
    if (m_errorView)
        m_errorView->removeFromSuperview();
    // A missing item becomes a null reply, which takeReply handles as a failed one.
    takeReply(item ? item->data : nullptr);
}

void HDRazOdezoListViewController::takeReply(const NetListReplyPtr& reply)
{
    // A reply is usable only if it holds a song list and its status is 1. For a null reply songs
    // is null too, so the status is not read.
    SongResponseInfo* songs = reply ? reply->as<SongResponseInfo>() : nullptr;
    if (songs && reply->status() == 1) {
        m_reply = reply;
        // The record lives as long as the reply that holds it.
        m_resInfo = std::shared_ptr<SongResponseInfo>(reply, songs);
        // With the flag cleared, a failure of a later request may again turn to the origin once.
        m_isRequstSource = false;
        QPointer<HDRazOdezoListViewController> self(this);
        // If a second reply comes within the 100 ms, both calls show the newest list, because
        // fillContent reads m_resInfo when it runs and replaces the rows.
        platform::Clock::shared()->schedule(100, this, [self] {
            if (self)
                self->fillContent();
        });
        return;
    }
    if (m_isRequstSource) {
        // The origin's answer could not be used either: the page says so and offers a retry,
        // as it does when the origin cannot be reached, instead of staying empty.
        qCWarning(lcHome, "list page: the origin's song list is unusable too");
        didRequestDataError(QString());
        return;
    }
    doNewSongsRequestFail();
}

void HDRazOdezoListViewController::fillContent()
{
    if (!m_simpleTableView || !m_resInfo)
        return;
    m_simpleTableView->removeAllCellInfo();
    m_simpleTableView->beginAddCellInfo();
    for (const SongInfoPtr& song : m_resInfo->songs)
        m_simpleTableView->addCellInfo(song, song->fileName());
    m_simpleTableView->endAddCellInfo();
}

// Reached twice when both sources fail. The first time the flag is false, so doNewSongsRequestFail
// sets it and asks the origin. The second time it is true, so the error view goes on the table and
// the flag is cleared for a new round. onNetError comes first because both ways may show
// m_errorView.
void HDRazOdezoListViewController::didRequestDataError(const QString& error)
{
    onNetError(error, QRectF(0, 0, m_simpleTableView->width(), m_simpleTableView->height()));
    removeTips();
    if (!m_isRequstSource) {
        doNewSongsRequestFail();
        return;
    }
    m_simpleTableView->addSubview(m_errorView);
    m_isRequstSource = false;
}

void HDRazOdezoListViewController::doNewSongsRequestFail()
{
    // One origin request is allowed per round; a further failure while it is open must not start
    // another.
    if (m_isRequstSource)
        return;
    // Without a network the origin is not asked and the flag stays false, so the next attempt
    // starts with a full round.
    if (!MXCommonTools::connectedToNetwork()) {
        refreshEerroViewOnMain();
        return;
    }
    m_isRequstSource = true;
    auto registry = HDNetListData::shareNetListData();
    HDDataItemPtr item = registry->findDataItemWithView(static_cast<const HDNetListView*>(this));
    // With no data registered for this page the list is started from the beginning; otherwise the
    // page size of 30 is set before the request that uses it.
    if (!item || !item->data) {
        initDataWithoutCDN();
        return;
    }
    registry->setPageSize(pageSize());
    registry->requestDataWithoutCDN();
}

void HDRazOdezoListViewController::refreshEerroViewOnMain()
{
    if (!m_errorView)
        return;
    m_errorView->setBackgroundColor(Qt::transparent);
    m_errorView->setHidden(false);
    m_simpleTableView->addSubview(m_errorView);
}

// Only brings the loading tip back; no request is started here.
void HDRazOdezoListViewController::errViewClick() { showTipsView(); }

void HDRazOdezoListViewController::showTipsView()
{
    // Removing the old tip first keeps at most one on the page.
    removeTips();
    m_loadingTip = HomeTiles::loadingTip(view()->size());
    view()->addSubview(m_loadingTip);
}

void HDRazOdezoListViewController::removeTips()
{
    if (m_loadingTip) {
        m_loadingTip->removeFromSuperview();
        // Deletion waits for the event loop, so a tip that is still handling an event is not
        // destroyed under it. The null pointer makes a repeated call harmless.
        m_loadingTip->deleteLater();
        m_loadingTip = nullptr;
    }
}

// --- actions ---

QList<SongInfoPtr> HDRazOdezoListViewController::selectedSongs() const
{
    QList<SongInfoPtr> songs;
    for (const CellInfoPtr& cell : m_simpleTableView->selectCellInfos()) {
        if (SongInfoPtr song = songOf(cell))
            songs.append(song);
    }
    return songs;
}

// Songs come in table order. As long as the cells all hold songs, a row number is also the index
// in this list, which didClickRow relies on when it passes both to the player.
QList<SongInfoPtr> HDRazOdezoListViewController::allSongs() const
{
    QList<SongInfoPtr> songs;
    for (const CellInfoPtr& cell : m_simpleTableView->cellInfos()) {
        if (SongInfoPtr song = songOf(cell))
            songs.append(song);
    }
    return songs;
}

void HDRazOdezoListViewController::backToNormalBar(PageHeadView* bar)
{
    const int count = m_phmv->Count();
    // Steps one bar back; count is added so that the remainder cannot be negative. From the edit
    // bar of two: (1 + 2 - 1) % 2 = 0, the normal bar.
    m_phmv->ShowHeadViewWithIndex((m_phmv->CurrentIndex() + count - 1) % count);
    m_simpleTableView->endEdit();
    m_simpleTableView->selectAll(false);
    // The button is looked up in the bar that was tapped. The normal bar has no type 0, hence the
    // test for null.
    if (ui::Button* all = bar->getButtonWithType(0))
        all->setSelected(false);
    m_isSelectAll = true;
}

void HDRazOdezoListViewController::PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type)
{
    switch (type) {
    case 5:
        // With two bars this goes from (0 + 1) % 2 to index 1, the edit bar; the table must enter
        // edit mode with it.
        m_phmv->ShowHeadViewWithIndex((m_phmv->CurrentIndex() + 1) % m_phmv->Count());
        m_simpleTableView->beginEdit();
        break;
    case 9: {
        const QList<SongInfoPtr> songs = allSongs();
        if (!songs.isEmpty()) {
            g_playListType = PlayListOnline;
            MXCommonTools::playNetListSong(0, songs.first(), songs);
        }
        break;
    }
    case 0:
        // m_isSelectAll holds what the next tap will do, not the present state. True selects the
        // rows and marks the button, then turns false, so the following tap clears both.
        m_simpleTableView->selectAll(m_isSelectAll);
        button->setSelected(m_isSelectAll);
        m_isSelectAll = !m_isSelectAll;
        break;
    case 4: backToNormalBar(bar); break;
    case 1:
    case 2:
    case 10: {
        const QList<SongInfoPtr> songs = selectedSongs();
        // With nothing chosen the user gets a tip and stays in edit mode, so rows can still be
        // picked.
        if (songs.isEmpty()) {
            HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
            return;
        }
        // An add or download button whose hook is empty falls through to the warning. The page
        // still returns to the normal bar then, and the selection is dropped.
        if (type == 1)
            MXCommonTools::playQueueLater(songs);
        else if (type == 2 && g_addToList)
            m_addMusicAlert = g_addToList(songs, QString());
        else if (type == 10 && g_download)
            g_download(songs); // the rows chosen at the tap, copied before the selection is emptied
        else
            qCWarning(lcHome) << "no handler installed for header button" << type;
        backToNormalBar(bar);
        break;
    }
    default: break;
    }
}

void HDRazOdezoListViewController::didClickRowWhenEdit(int, const CellInfoPtr&)
{
    // Keeps the select-all button in step with single taps. With 5 of 5 rows chosen it is marked
    // and its next tap clears; with 4 of 5 it is unmarked and its next tap selects the rest.
    const bool all = m_simpleTableView->selectCellInfos().size() == m_simpleTableView->cellInfos().size();
    if (ui::Button* button = m_pvEdit->getButtonWithType(0))
        button->setSelected(all);
    m_isSelectAll = !all;
}

void HDRazOdezoListViewController::clickAddCollectionBtn()
{
    const QList<SongInfoPtr> songs = allSongs();
    if (songs.isEmpty())
        return;
    if (g_addWholeList)
        m_albumAddAlert = g_addWholeList(songs, m_listTitle);
    else
        qCWarning(lcHome) << "no whole-list handler installed";
}

void HDRazOdezoListViewController::receivePushNotificationNeedSkip()
{
    // The guarded pointers turn null when a dialog is destroyed elsewhere, so this test is enough
    // even long after it was closed.
    if (m_addMusicAlert)
        m_addMusicAlert->removeFromSuperview();
    if (m_albumAddAlert)
        m_albumAddAlert->removeFromSuperview();
}

void HDRazOdezoListViewController::didClickRow(int row, const CellInfoPtr& selCellInfo)
{
    m_selectRow = row;
    const SongInfoPtr song = songOf(selCellInfo);
    if (!song)
        return;
    // A tap on the song already playing pauses or resumes it, while another song starts the list
    // from its row. While g_isFirstPlayLocalMusic is set, the tap starts the list even for the
    // current song; the flag is cleared below, so this holds for one tap.
    if (!MXCommonTools::isPlayingSong(song) || g_isFirstPlayLocalMusic)
        MXCommonTools::playNetListSong(row, song, allSongs());
    else
        PlayMgr::shareInstance()->PlayOrPause();
    g_isFirstPlayLocalMusic = false;
    g_playListType = PlayListOnline;
}
