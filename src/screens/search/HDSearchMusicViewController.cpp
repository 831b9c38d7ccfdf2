/*
 * Shows the songs of one keyword search and lets the user play, select, queue, cache or add them.
 * Replies come in through didReceiveData() or didGotData() and meet in handle(), which stores the
 * reply, sets the singer state of the table and queues fillContent() to rebuild the rows. Two head
 * bars share one manager, index 0 for normal use and index 1 for editing, and leaveEditMode()
 * leads back to the first. The handlers for singer pages, caching and adding are shared by all
 * pages of this class.
 */
#include "screens/search/HDSearchMusicViewController.h"

#include "commonview/HDSearchSimpleTableView.h"
#include "commonview/HDTipsView.h"
#include "commonview/NetErroViewBase.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "commonview/SearchResultSingerCell.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayFlags.h"
#include "playback/PlayEngine.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/mv/MVScreenParts.h"
#include "screens/search/HDSearchViewController.h"
#include "screens/search/SearchScreensLog.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/PushSkip.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticMgr.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <QMetaObject>


namespace {

// A function-local static is created on first use, so the opener can be set before any page
// exists. It stays empty until it is set, and callers must test it.
HDSearchMusicViewController::SingerPageOpener& singerOpener()
{
    static HDSearchMusicViewController::SingerPageOpener opener;
    return opener;
}

HDSearchMusicViewController::SongsHandler& cacheHandler()
{
    static HDSearchMusicViewController::SongsHandler handler;
    return handler;
}

HDSearchMusicViewController::SheetOpener& addHandler()
{
    static HDSearchMusicViewController::SheetOpener handler;
    return handler;
}

// The literal text "(null)" is treated like an empty name, so such a reply is shown as a plain
// song list without the singer header.
bool isSingerResult(const KeySearchSingerInfo& r)
{
    return !r.singerName.isEmpty() && r.singerName != QLatin1String("(null)");
}

} // namespace

void HDSearchMusicViewController::setSingerPageOpener(SingerPageOpener opener) { singerOpener() = std::move(opener); }

void HDSearchMusicViewController::setCacheSongsHandler(SongsHandler handler) { cacheHandler() = std::move(handler); }

void HDSearchMusicViewController::setAddToListHandler(SheetOpener handler) { addHandler() = std::move(handler); }

// The clock is read here, so the search cost reported later counts from the making of the page.
HDSearchMusicViewController::HDSearchMusicViewController(const QString& title)
    : HDNetListMainControllerBase(title)
    , m_keySearchStartTime(platform::Clock::shared()->monotonicMs())
{
    auto center = platform::NotificationCenter::defaultCenter();
    const QPointer<HDSearchMusicViewController> self(this);
    center->addObserver(QStringLiteral("searchreasult__notification"), this, [self](const QString&, const QVariantMap& info) {
        const QVariantList entry = info.value(QStringLiteral("searchreasult__key_notification")).toList();
        // The update moves to the main thread because it touches the table. The guard is tested
        // there, when the task runs, since the page may be gone by then.
        platform::performOnMain([self, entry] {
            if (self)
                self->updateSingerHeadImage(entry);
        });
    });
    PushSkip::observe(this, [this] { receivePushNotificationNeedSkip(); });
}

HDSearchMusicViewController::~HDSearchMusicViewController()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    // The table pointer is not a guarded one and the table sits in the page's view, so it is
    // touched only while that view is loaded.
    if (m_simpleTableView && isViewLoaded())
        m_simpleTableView->setControlDelegate(nullptr);
}

void HDSearchMusicViewController::receivePushNotificationNeedSkip()
{
    if (m_addSheet)
        m_addSheet->removeFromSuperview();
}

// May be called before the view exists: the code is kept and viewDidLoad() hands it to the table.
void HDSearchMusicViewController::setUniqueCode(const QString& code)
{
    m_contentUniqueCode = code;
    if (m_simpleTableView)
        m_simpleTableView->setUniqueCode(code);
}

void HDSearchMusicViewController::viewDidLoad()
{
    m_isSelectAll = true;
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    // Portrait gives 693 x 774 and landscape 949 x 518; the head bar takes 50 of the height, so
    // the table gets 724 or 468.
    const qreal w = portrait ? 768 - 75 : 1024 - 75, h = portrait ? 1024 - 250 : 768 - 250;
    view()->setFrame(0, 47, w, h);
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eae6e1")));

    m_phmv = new PageHeadManagerView(QRectF(0, 0, w, 50));
    // The type numbers come back in PageHeadViewTypeButtonTouhcUpInside() and must match its
    // cases: 5 starts editing and 9 plays the whole list; on the edit bar 0 toggles the selection,
    // 4 leaves, 10 caches, 2 adds to a list and 1 queues for later.
    m_pvNormal = new PageHeadView();
    m_pvNormal->AddLeftButtonWithType(5);
    m_pvNormal->AddRightButtonWithType(9);
    m_pvEdit = new PageHeadView();
    m_pvEdit->AddLeftButtonWithType(0);
    for (int type : {4, 10, 2, 1})
        m_pvEdit->AddRightButtonWithType(type);
    for (PageHeadView* bar : {m_pvNormal, m_pvEdit}) {
        bar->setDelegate(this);
        bar->ReLayoutSubView();
    }
    setPageHead();
    // The order counts: the bars are later shown by index, 0 for the normal bar and 1 for the edit
    // bar.
    m_phmv->AddPageHeadView(m_pvNormal);
    m_phmv->AddPageHeadView(m_pvEdit);
    view()->addSubview(m_phmv);

    m_simpleTableView = new HDSearchSimpleTableView(QRectF(0, 50, w, h - 50));
    m_simpleTableView->setControlDelegate(this);
    m_simpleTableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_simpleTableView->setUniqueCode(m_contentUniqueCode);
    view()->addSubview(m_simpleTableView);
    // The bubble goes up before a stored result is replayed below, because handle() takes it down.
    showTips();

    m_notSearchResultLabel = MVScreenParts::addNoResultLabel(view(), g_searchKeyName);
    // A stored result delivered while the page was made is shown now that the table exists.
    if (m_resInfo)
        handle(m_reply, false);
}

void HDSearchMusicViewController::showTips()
{
    removeTips();
    m_loadingTip = MVScreenParts::addLoadingTip(view());
}

void HDSearchMusicViewController::showTipsView()
{
    // With this page as the context object, Qt drops the queued call if the page is deleted first.
    QMetaObject::invokeMethod(this, [this] { showTips(); }, Qt::QueuedConnection);
}

void HDSearchMusicViewController::removeTips()
{
    // The guarded pointer turns null on deletion, so a second call does nothing.
    if (m_loadingTip) {
        m_loadingTip->removeFromSuperview();
        delete m_loadingTip;
    }
}

// A null item is passed on as a null reply, which handle() treats as a failed search because this
// path is timed.
void HDSearchMusicViewController::didReceiveData(HDDataItem* item) { handle(item ? item->data : nullptr, true); }

bool HDSearchMusicViewController::didGotData(const NetListReplyPtr& reply)
{
    // Untimed: no search cost is sent, and an unreadable reply raises no failure view.
    handle(reply, false);
    return true;
}

// One result page (or the stored result): the singer rule, the list, the count notice and the
// search time.
void HDSearchMusicViewController::handle(const NetListReplyPtr& reply, bool timed)
{
    const KeySearchSingerInfo* info = reply ? reply->as<KeySearchSingerInfo>() : nullptr;
    // Without a view there is nothing to fill, so a good result is just stored for viewDidLoad()
    // and one that is unreadable or has another status is dropped.
    if (!isViewLoaded()) {
        if (info && info->status == 1) {
            m_reply = reply;
            m_resInfo = info;
        }
        return;
    }
    removeTips();
    if (!info) {
        // An answer that cannot be read is a failed search: without the failure view the page
        // stays empty with no retry.
        if (timed) {
            qCWarning(lcSearchScreens) << "song search result unreadable";
            didRequestDataError(QString());
        }
        return;
    }
    const QPointer<HDSearchMusicViewController> self(this);
    // A readable answer with another status leaves the stored result alone. On the timed path
    // fillContent() then shows the earlier songs again, or the no-result text if there are none.
    if (info->status != 1) {
        if (timed)
            QMetaObject::invokeMethod(this, [self] { if (self) self->fillContent(); }, Qt::QueuedConnection);
        return;
    }
    // m_resInfo is a plain pointer obtained from the reply, so the two are replaced together;
    // keeping the reply keeps what the pointer refers to.
    m_reply = reply;
    m_resInfo = info;
    // The singer state must be set before the queued fillContent() runs, since that reads
    // isSinger() to decide whether to load a picture. Clearing it for other results keeps a header
    // from an earlier reply from staying.
    if (isSingerResult(*info)) {
        m_simpleTableView->setIsSinger(true);
        m_simpleTableView->setAlbumcount(info->albumcount);
        m_simpleTableView->setSongcount(info->songcount);
        g_singerSearchIndexName = info->singerName;
    } else {
        m_simpleTableView->setIsSinger(false);
        g_singerSearchIndexName = QString();
    }
    // Filling and posting share one queued turn, in this order, so observers of the notice find
    // the table already filled.
    QMetaObject::invokeMethod(this, [self] {
        if (!self)
            return;
        self->fillContent();
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("music_search_return"));
    }, Qt::QueuedConnection);
    if (timed) {
        // The 1 marks an answered search; didRequestDataError() sends the same event with 0.
        const int ms = int(platform::Clock::shared()->monotonicMs() - m_keySearchStartTime);
        StatisticMgr::statisticMgr()->sendSearchCost(ms);
        RealtimeMonitor::realtimeMonitor()->sendMonitor(17, 1, ms);
    }
}

void HDSearchMusicViewController::fillContent()
{
    // m_resInfo can still be null here, for instance when the first answer had a status other than
    // 1.
    if (!m_resInfo || m_resInfo->songs.isEmpty()) {
        m_simpleTableView->setHidden(true);
        m_notSearchResultLabel->setHidden(false);
        return;
    }
    m_simpleTableView->setHidden(false);
    m_notSearchResultLabel->setHidden(true);
    // The selection is read before the cells are removed and handed back once the new ones are in,
    // so a refill during editing can keep it.
    const QList<CellInfoPtr> selection = m_simpleTableView->selectCellInfos();
    m_simpleTableView->removeAllCellInfo();
    m_simpleTableView->beginAddCellInfo();
    for (const SongInfoPtr& song : m_resInfo->songs)
        m_simpleTableView->addCellInfo(song, song->fileName());
    m_simpleTableView->setSelectCellInfos(selection);
    m_simpleTableView->endAddCellInfo();
    if (m_simpleTableView->isSinger())
        loadSingerPicture();
}

void HDSearchMusicViewController::loadSingerPicture()
{
    // The name is copied into the task so that the worker thread does not touch the page or its
    // reply. The picture comes back through the notification observed in the constructor.
    const QString name = m_resInfo->singerName;
    platform::AppThreads::start([name] {
        auto source = SingerMessageViewHeadImageData::getHeadImageDataInstance();
        source->setSingerHeadImageData();
        source->loadSingerImage(name);
    });
}

void HDSearchMusicViewController::updateSingerHeadImage(const QVariantList& entry)
{
    // The notice can arrive before the view is loaded or after the result has changed, so the
    // table, the singer state and the result are tested first.
    if (!m_simpleTableView || !m_simpleTableView->isSinger() || !m_resInfo || m_resInfo->singerName.isEmpty()
        || entry.isEmpty())
        return;
    // The first item is the singer's name; a late picture for an earlier singer fails this
    // comparison and is dropped.
    if (entry.first().toString() == m_resInfo->singerName)
        m_simpleTableView->refreshSingerHeadImageView(entry);
}

void HDSearchMusicViewController::respondGetSingerHeadImageSuccess(const QVariant& object)
{
    updateSingerHeadImage(object.toList());
}

void HDSearchMusicViewController::didRequestDataError(const QString& error)
{
    onNetError(error);
    // Done after onNetError(), so that a failure view placed elsewhere is moved onto this page.
    if (m_errorView && m_errorView->superview() != view())
        view()->addSubview(m_errorView);
    removeTips();
    // Failures without a network connection are not reported.
    if (ServiceEnvironment::instance()->isNetConnected())
        RealtimeMonitor::realtimeMonitor()->sendMonitor(
            17, 0, int(platform::Clock::shared()->monotonicMs() - m_keySearchStartTime));
}

void HDSearchMusicViewController::errViewClick() { showTips(); }

void HDSearchMusicViewController::didClickRow(int row, const CellInfoPtr& info)
{
    if (!m_resInfo)
        return;
    // In a singer result row 0 is the header, so it opens the singer's page and plays nothing.
    if (m_simpleTableView->isSinger() && row == 0) {
        g_singerSearchIndexName = m_resInfo->singerName;
        SingerMessageViewHeadImageData::getHeadImageDataInstance()->setSingerHeadImageData();
        // The code is the name followed by the id: a singer "Abc" with id 12 gives "Abc12".
        SingerPage page{m_resInfo->singerName, m_resInfo->singerID, m_resInfo->songcount, m_resInfo->albumcount,
                        QStringLiteral("%1%2").arg(m_resInfo->singerName).arg(m_resInfo->singerID)};
        auto reg = HDNetListData::shareNetListData();
        // The registry is switched to the singer's list before the opener runs, so the page it
        // opens finds that list current.
        reg->setUinqueCode(page.uniqueCode, 13, nullptr);
        reg->setTID(page.singerID, QString(), 0);
        if (singerOpener())
            singerOpener()(page);
        else
            qCInfo(lcSearchScreens) << "no singer page to open for" << page.singerName;
        return;
    }
    // The header shifts the songs down by one: in a singer result row 3 is song 2, while in a
    // plain result it is song 3.
    const int index = m_simpleTableView->isSinger() ? row - 1 : row;
    // The cell may be missing or hold something other than a song; both end the tap here.
    const SongInfoPtr* song = info ? std::get_if<SongInfoPtr>(&info->m_object()) : nullptr;
    if (!song || !*song)
        return;
    // A tap on the playing song pauses or resumes it. While g_isFirstPlayLocalMusic is set, the
    // list is started afresh even for that song; the flag is cleared below, so the next such tap
    // toggles.
    if (MXCommonTools::isPlayingSong(*song) && !g_isFirstPlayLocalMusic) {
        if (PlayEngine* engine = PlayEngine::instance())
            engine->playOrPauseAudio();
    } else {
        QList<SongInfoPtr> songs;
        for (const CellInfo::Object& o : m_simpleTableView->allSongs())
            if (const SongInfoPtr* s = std::get_if<SongInfoPtr>(&o))
                songs.append(*s);
        MXCommonTools::playNetListSong(index, *song, songs);
    }
    g_isFirstPlayLocalMusic = false;
    g_playListType = PlayListOnline;
}

void HDSearchMusicViewController::didClickRowWhenEdit(int, const CellInfoPtr&)
{
    // Keeps the select-all button in step with single taps: with 5 of 5 rows selected it lights up
    // and the next press deselects, with 4 of 5 it goes dark and the next press selects all.
    const bool all = m_simpleTableView->selectCellInfos().size() == m_simpleTableView->cellInfos().size();
    if (ui::Button* b = m_pvEdit->getButtonWithType(0))
        b->setSelected(all);
    m_isSelectAll = !all;
}

QList<SongInfoPtr> HDSearchMusicViewController::selectedSongs() const
{
    QList<SongInfoPtr> songs;
    for (const CellInfoPtr& c : m_simpleTableView->selectCellInfos())
        if (const SongInfoPtr* s = std::get_if<SongInfoPtr>(&c->m_object()))
            songs.append(*s);
    return songs;
}

void HDSearchMusicViewController::leaveEditMode(PageHeadView* bar)
{
    m_phmv->ShowHeadViewWithIndex(0);
    m_simpleTableView->endEdit();
    m_simpleTableView->selectAll(false);
    if (ui::Button* b = bar->getButtonWithType(0))
        b->setSelected(false);
    // m_isSelectAll says what the next press of the select-all button does, so resetting it makes
    // the first press of a new edit session select everything.
    m_isSelectAll = true;
}

void HDSearchMusicViewController::PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type)
{
    const QPointer<HDSearchMusicViewController> self(this);
    const QPointer<PageHeadView> b(bar);
    // Leaving is queued so that the bars are not switched while the button's own event is still
    // being handled. Page and bar are both guarded, as either may be gone by the next turn.
    const auto leaveSoon = [this, self, b] {
        QMetaObject::invokeMethod(this, [self, b] {
            if (self && b)
                self->leaveEditMode(b);
        }, Qt::QueuedConnection);
    };
    // Taken as a copy up front, because leaveEditMode() deselects every row.
    const QList<SongInfoPtr> selection = selectedSongs();
    switch (type) {
    case 0:
        m_simpleTableView->selectAll(m_isSelectAll);
        button->setSelected(m_isSelectAll);
        m_isSelectAll = !m_isSelectAll;
        break;
    case 1:
        if (selection.isEmpty())
            return HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
        MXCommonTools::playQueueLater(selection);
        leaveSoon();
        break;
    case 2:
        if (selection.isEmpty())
            return HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
        // The sheet is remembered so that receivePushNotificationNeedSkip() can take it down.
        if (addHandler())
            m_addSheet = addHandler()(selection);
        leaveSoon();
        break;
    case 4: leaveSoon(); break;
    case 5:
        m_phmv->ShowHeadViewWithIndex(1);
        m_simpleTableView->beginEdit();
        break;
    case 9: {
        QList<SongInfoPtr> songs;
        for (const CellInfo::Object& o : m_simpleTableView->allSongs())
            if (const SongInfoPtr* s = std::get_if<SongInfoPtr>(&o))
                songs.append(*s);
        // The test is needed because first() must not be called on an empty list.
        if (!songs.isEmpty())
            MXCommonTools::playNetListSong(0, songs.first(), songs);
        break;
    }
    case 10:
        if (selection.isEmpty())
            return HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
        // Queued first but run later: the handler below still works before edit mode ends, on its
        // own copy of the selection.
        leaveSoon();
        if (cacheHandler())
            cacheHandler()(selection);
        break;
    default: break;
    }
}

// Both bars keep 30 points at their ends, whatever spacing style the orientation gives them.
void HDSearchMusicViewController::setPageHead()
{
    for (PageHeadView* bar : {m_pvNormal, m_pvEdit}) {
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
}

void HDSearchMusicViewController::relayout(int style, qreal width)
{
    // A rotation can come before the view is loaded; viewDidLoad() then picks the size itself.
    if (!m_phmv)
        return;
    m_phmv->SetSpaceStyle(style);
    m_phmv->setFrame(0, 0, width, 50);
    // Has to follow SetSpaceStyle() so that the 30-point ends are the last setting applied.
    setPageHead();
    m_simpleTableView->refreshNow();
}

void HDSearchMusicViewController::relayoutPortrait() { relayout(1, 768 - 75); }

void HDSearchMusicViewController::relayoutLanscape() { relayout(0, 1024 - 75); }

void HDSearchMusicViewController::topViewWillSwitch()
{
    // The bar is null until the view has loaded; after that this runs whether or not editing is
    // on.
    if (m_pvEdit)
        leaveEditMode(m_pvEdit);
}
