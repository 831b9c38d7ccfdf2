#include "screens/nowplaying/MusicPlayViewHD.h"
#include "commonview/TiledImageView.h"

#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/LibraryFlags.h"
#include "library/ManageAllMusic.h"
#include "library/iPodMusicData.h"
#include "lyrics/LyricEngineHooks.h"
#include "lyrics/LyricFlags.h"
#include "lyrics/MultilineLyric.h"
#include "lyrics/SongLyricDownLoadLogic.h"
#include "lyrics/SongLyricDownLoadLogicThread.h"
#include "lyrics/TowlineLyric.h"
#include "platform/IdleTimer.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/MyFavorPlayList.h"
#include "playback/LocalPlayback.h"
#include "playback/PlayManager.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlayState.h"
#include "playback/musicplayengine.h"
#include "screens/collect/HDAddMusicAlertViewController.h"
#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlayListViewHD.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "screens/nowplaying/PlayViewImage.h"
#include "screens/nowplaying/SearchLyricHD.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "screens/nowplaying/SongImageLogicThread.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppTips.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "settings/PictureDecodeQueue.h"
#include "statistic/RealtimeMonitor.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Touch.h"
#include "ui/Window.h"

#include <QMutex>
#include <QPointer>

#include <utility>

namespace {

MusicPlayViewHD* g_screen = nullptr;
QPointer<MusicPlayViewHD> g_shown;

const QString kSlogan = QStringLiteral("Mubix音乐 聆听好音乐");
const QString kSearching = QStringLiteral("正在搜索歌词");
// The monitor's events of the singer picture and the lyric of the playing song.
constexpr int kPictureEvent = 21;
constexpr int kLyricEvent = 19;

std::function<void(MusicPlayViewHD*)>& shareHandler()
{
    static std::function<void(MusicPlayViewHD*)> handler;
    return handler;
}

ui::Button* button(const QRectF& frame, const QString& image)
{
    auto* b = new ui::Button(frame);
    b->setImage(PlayViewImage::named(image + QStringLiteral("-nomal.png")));
    b->setImage(PlayViewImage::named(image + QStringLiteral("-click.png")), ui::Control::Highlighted);
    return b;
}

ui::Label* tipLabel(const QRectF& frame)
{
    auto* label = new ui::Label(frame);
    label->setFont(ui::Font::systemFont(37));
    label->setTextColor(Qt::white);
    label->setShadowColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignCenter);
    label->setText(kSlogan);
    label->setAlpha(0);
    return label;
}

// The engine calls of the lyric views, which lie below the engine.
void installLyricEngineHooks()
{
    LyricEngineHooks::install({
        [](bool on) { musicplayengine::CreateSingleton()->setSendProgressRealTime(on); },
        [](bool on) { musicplayengine::CreateSingleton()->setNeedProgress(on); },
        [] { return musicplayengine::CreateSingleton()->audioCurrentTime(); },
        [](double seconds) { musicplayengine::CreateSingleton()->setAudioCurTime(seconds); },
        [] {
            const SongInfoPtr song = musicplayengine::CreateSingleton()->curPlaySongInfo();
            return song ? song->duration() : 0.0;
        },
    });
}

} // namespace

MusicPlayViewHD* MusicPlayViewHD::ShareInstance()
{
    if (!g_screen)
        g_screen = new MusicPlayViewHD(QRectF(0, 0, ui::Window::kLongSide, ui::Window::kShortSide));
    return g_screen;
}

void MusicPlayViewHD::resetInstance()
{
    // A screen that goes while shown no longer lies over the root screen, which may turn again.
    if (g_screen && g_screen->superview()) {
        g_isPlayView = false;
        g_isEnter = false;
        platform::IdleTimer::setDisabled(false);
    }
    delete g_screen;
    g_screen = nullptr;
}

MusicPlayViewHD::MusicPlayViewHD(const QRectF& frame)
    : ui::View(frame)
{
    installLyricEngineHooks();
    initView();
    setSimplify(false);
    setClipsToBounds(true);
    m_simplifyGesture = new ui::TapGestureRecognizer(this);
    m_simplifyGesture->setShouldReceiveTouch([this](const ui::Touch& touch) { return touchTogglesLook(touch.view); });
    m_simplifyGesture->addTarget([this] { setSimplify(!m_simplify); });
    m_backView->addGestureRecognizer(m_simplifyGesture);
    // A control of a view laid over the screen (the download dialog) is a control all the same:
    // its touch restarts the count to the simplified look. This recognizer never acts itself.
    m_overlayTouchGesture = new ui::TapGestureRecognizer(this);
    m_overlayTouchGesture->setShouldReceiveTouch([this](const ui::Touch& touch) {
        if (qobject_cast<ui::Button*>(touch.view) && !touch.view->isDescendantOf(m_backView))
            setSimplify(false);
        return false;
    });
    addGestureRecognizer(m_overlayTouchGesture);
    RegistNotification();
    watchPanels();
    // The screen is made at launch, while the remembered song may already have been opened on a
    // thread of its own and announced there: it shows that song as the announcement would.
    if (musicplayengine::CreateSingleton()->playManager()->curPlayState() == PlayStateRestored)
        NotiPlayStateChange(PlayStateRestored);
}

MusicPlayViewHD::~MusicPlayViewHD()
{
    // The subviews go after this body, and their leaving must not reach a half-gone screen.
    unwatchPanels();
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_simplifyTimer)
        platform::Clock::shared()->cancel(m_simplifyTimer);
    if (m_songImageThread)
        SongImageLogic::ShareInstance()->CancelGetSongImage(m_songImageThread);
    if (m_lyricDownLoad)
        m_lyricDownLoad->setDelegate(nullptr);
    // While a song plays the tip is out of the view tree, and the screen is its only owner.
    if (m_noneTipView && !m_noneTipView->superview())
        delete m_noneTipView;
    if (g_screen == this)
        g_screen = nullptr;
}

void MusicPlayViewHD::initView()
{
    const qreal W = width();
    const qreal H = height();
    const int all = FlexibleWidth | FlexibleHeight | FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin
        | FlexibleBottomMargin;
    m_backView = new ui::View(QRectF(0, 0, W, H));
    m_backView->setAutoresizingMask(all);
    addSubview(m_backView);
    m_musicImageView = new ui::ImageView(QRectF(0, 0, W, H));
    m_musicImageView->setImage(PlayViewImage::named(QStringLiteral("backgroundImage.png")));
    m_musicImageView->setAutoresizingMask(all);
    m_backView->addSubview(m_musicImageView);
    // The picture that was shown, fading out beneath the next one.
    m_musicImageViewUnder = new ui::ImageView(QRectF(0, 0, W, H));
    m_musicImageViewUnder->setContentMode(ui::ImageView::ContentMode::ScaleAspectFill);
    m_musicImageViewUnder->setClipsToBounds(true);
    m_musicImageViewUnder->setAutoresizingMask(all);
    m_musicImageViewUnder->setAlpha(0);
    m_backView->addSubview(m_musicImageViewUnder);
    m_musicImageViewTop = new ui::ImageView(QRectF(0, 0, W, H));
    m_musicImageViewTop->setContentMode(ui::ImageView::ContentMode::ScaleAspectFill);
    m_musicImageViewTop->setClipsToBounds(true);
    m_musicImageViewTop->setAutoresizingMask(all);
    m_backView->addSubview(m_musicImageViewTop);
    // The veil over the pictures keeps the lyric readable; its image is repeated, not stretched.
    m_maskBackView = new TiledImageView(QRectF(0, 0, W, H));
    m_maskBackView->setImage(PlayViewImage::named(QStringLiteral("background.png")));
    m_maskBackView->setAlpha(0.8);
    m_maskBackView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_backView->addSubview(m_maskBackView);

    m_lyricTwoView = new ui::View(QRectF(95, H - 95 - 35 - 100, W - 190, 100));
    m_lyricTwoView->setAutoresizingMask(FlexibleTopMargin);
    m_lyricTwoViewTips = tipLabel(QRectF(0, 0, W - 190, 100));
    m_twolineLyric = new TowlineLyric(QRectF(0, 0, W - 190, 100));
    m_lyricTwoView->addSubview(m_lyricTwoViewTips);
    m_lyricTwoView->addSubview(m_twolineLyric);
    m_backView->addSubview(m_lyricTwoView);
    m_lyricMultiView = new ui::View(QRectF(20, 190, W - 40, H - 380));
    m_lyricMultiView->setAlpha(0);
    m_lyricMultiViewTips = tipLabel(QRectF(0, 0, W - 40, H - 380));
    m_multilineLyric = new MultilineLyric(QRectF(0, 0, W - 40, H - 380));
    m_lyricMultiView->addSubview(m_lyricMultiViewTips);
    m_lyricMultiView->addSubview(m_multilineLyric);
    m_backView->addSubview(m_lyricMultiView);

    buildTopIcons();
    m_labelTitle = new ui::Label(QRectF(129, 20, W - 200, 30));
    m_labelTitle->setText(QStringLiteral("歌手名-歌曲名001002"));
    m_labelTitle->setTextColor(Qt::white);
    m_labelTitle->setShadowColor(QColor(0, 0, 0, 178));
    m_labelTitle->setShadowOffset(QPointF(0, 1));
    m_labelTitle->setAlpha(0.7);
    m_labelTitle->setFont(ui::Font::systemFont(25));
    m_labelTitle->setAutoresizingMask(FlexibleWidth | FlexibleRightMargin | FlexibleBottomMargin);
    m_backView->addSubview(m_labelTitle);
    buildRightPanel();

    m_bottomView = new ui::View(QRectF(0, H - 95, W, 95));
    m_bottomView->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleWidth | FlexibleTopMargin);
    m_playBar = new PlayBarViewHD(QRectF(0, 0, W, 95));
    m_playBar->setBarDelegate(this);
    m_bottomView->addSubview(m_playBar);
    m_backView->addSubview(m_bottomView);

    setLyricType(ConfigProtocol::lyricWinMode());
    buildNoneTipView();
    setShowNoneTipView(true);
}

void MusicPlayViewHD::buildTopIcons()
{
    m_topIconView = new ui::View(QRectF(0, 25, 370, 71));
    m_topIconView->setAutoresizingMask(FlexibleRightMargin | FlexibleBottomMargin);
    m_topIconView->setTakesTouchesWhenClear(true);
    ui::Button* back = button(QRectF(34, 0, 63, 63), QStringLiteral("back"));
    back->addTarget(
        ui::Control::TouchUpInside, [this] { Back(); }, this);
    ui::EscapeKey::answerWith(back);
    m_buttonLove = button(QRectF(129, 38, 33, 33), QStringLiteral("love"));
    m_buttonLove->setImage(PlayViewImage::named(QStringLiteral("love-hover.png")), ui::Control::Selected);
    m_buttonLove->addTarget(
        ui::Control::TouchUpInside, [this] { AddOrRemoveLoveEvent(); }, this);
    m_buttonCollect = button(QRectF(192, 38, 33, 33), QStringLiteral("collect"));
    m_buttonCollect->addTarget(
        ui::Control::TouchUpInside, [this] { AddtoCollectEvent(); }, this);
    m_buttonShare = button(QRectF(255, 38, 33, 33), QStringLiteral("share"));
    m_buttonShare->addTarget(
        ui::Control::TouchUpInside, [this] { ShareEvent(); }, this);
    m_buttonDownload = button(QRectF(318, 38, 33, 33), QStringLiteral("download"));
    m_buttonDownload->addTarget(
        ui::Control::TouchUpInside, [this] { DownLoadSongEvent(); }, this);
    m_topIconView->addSubview(back);
    m_topIconView->addSubview(m_buttonLove);
    m_topIconView->addSubview(m_buttonCollect);
    m_topIconView->addSubview(m_buttonShare);
    m_topIconView->addSubview(m_buttonDownload);
    m_backView->addSubview(m_topIconView);
}

void MusicPlayViewHD::setShareHandler(std::function<void(MusicPlayViewHD*)> handler)
{
    shareHandler() = std::move(handler);
}

void MusicPlayViewHD::ShareEvent()
{
    if (shareHandler())
        shareHandler()(this);
}

SongInfoPtr MusicPlayViewHD::playingSong() { return currentQueueSong(); }

void MusicPlayViewHD::takeSharePicture(const QObject* context, std::function<void(const QImage&)> done) const
{
    const ui::PaintRecording drawing = ui::Renderer::record(m_backView);
    const QRectF whole(QPointF(0, 0), m_backView->size());
    QPointer<const QObject> receiver(context);
    OperationQueue::dispatchGlobal([drawing, whole, receiver, done = std::move(done)] {
        const QImage picture = MXCommonTools::screenImage(drawing, whole);
        platform::performOnMain([receiver, done, picture] {
            if (receiver)
                done(picture);
        });
    });
}

void MusicPlayViewHD::buildRightPanel()
{
    const qreal W = width();
    const qreal H = height();
    m_rightFunctionView = new ui::View(
        QRectF(W - kRightPanelWidth, H / 2 - 30 - kRightPanelHeight / 2, kRightPanelWidth, kRightPanelHeight));
    m_rightFunctionView->setAutoresizingMask(FlexibleLeftMargin);
    m_rightFunctionView->setTakesTouchesWhenClear(true);
    buildRightMoreView();
    buildRightIconView();
    m_rightFunctionView->addSubview(m_rightMoreView);
    m_rightFunctionView->addSubview(m_rightIconView);
    m_backView->addSubview(m_rightFunctionView);
}

// The full style: lyric search at the top, the layout button at the bottom, the offset buttons
// (earlier, reset, later) in the middle, on the panel's background with two separators.
void MusicPlayViewHD::buildRightMoreView()
{
    const qreal w = kRightPanelWidth;
    const qreal h = kRightPanelHeight;
    const qreal side = 87;
    m_rightMoreView = new ui::View(QRectF(0, 0, w, h));
    auto* background = new ui::ImageView(QRectF(0, 0, w, h));
    background->setImage(PlayViewImage::named(QStringLiteral("rightbg.png")));
    background->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    m_rightMoreView->addSubview(background);
    ui::Button* search = button(QRectF(0, 0, side, side), QStringLiteral("searchLyric"));
    search->addTarget(
        ui::Control::TouchUpInside, [this] { SearchLyricEvent(); }, this);
    m_rightMoreView->addSubview(search);
    m_btLyricType = new ui::Button(QRectF(0, h - side, side, side));
    m_btLyricType->addTarget(
        ui::Control::TouchUpInside, [this] { setLyricType(m_lyricType == 0 ? 1 : 0); }, this);
    m_rightMoreView->addSubview(m_btLyricType);
    for (const qreal y : {side, h - side - 1}) {
        auto* separator = new ui::ImageView(QRectF(0, y, w, 1));
        separator->setImage(PlayViewImage::named(QStringLiteral("rightseparate.png")));
        separator->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
        m_rightMoreView->addSubview(separator);
    }
    const QRectF resetFrame((w - side) / 2, (h - 44) / 2, side, 44);
    ui::Button* reset = button(resetFrame, QStringLiteral("rightrecover"));
    reset->addTarget(
        ui::Control::TouchUpInside, [this] { MiniRightFuncViewEvent(); }, this);
    reset->addTarget(
        ui::Control::TouchUpInside, [this] { ResetVlrTimeEvent(); }, this);
    ui::Button* up = button(QRectF((w - side) / 2, resetFrame.top() - 5 - 64, side, 64), QStringLiteral("arrowsUp"));
    up->addTarget(
        ui::Control::TouchUpInside, [this] { CarryForwardVlrEvent(); }, this);
    ui::Button* down = button(QRectF((w - side) / 2, resetFrame.bottom() + 5, side, 64), QStringLiteral("arrowsDown"));
    down->addTarget(
        ui::Control::TouchUpInside, [this] { ForwardVlrEvent(); }, this);
    for (ui::View* v : {reset, up, down})
        m_rightMoreView->addSubview(v);
}

// The compact style: one icon at the panel's right edge that opens the full style again.
void MusicPlayViewHD::buildRightIconView()
{
    constexpr qreal side = 85;
    m_rightIconView = new ui::View(QRectF(kRightPanelWidth - side, (kRightPanelHeight - side) / 2, side, side));
    m_rightIconView->setAlpha(0);
    auto* large = new ui::Button(QRectF(0, 0, side, side));
    large->setBackgroundImage(PlayViewImage::roundedRect(QSizeF(side, side)));
    large->addTarget(
        ui::Control::TouchUpInside, [this] { LargeRightFuncViewEvent(); }, this);
    m_rightIconView->addSubview(large);
}

void MusicPlayViewHD::SetRightFuncViewStyle(int style)
{
    const bool compact = style == kRightPanelCompact;
    ui::Animation::animate(kLookSeconds, [this, compact] {
        m_rightIconView->setAlpha(compact ? 1 : 0);
        m_rightMoreView->setAlpha(compact ? 0 : 1);
    });
}

void MusicPlayViewHD::LargeRightFuncViewEvent() { SetRightFuncViewStyle(kRightPanelFull); }

// The reset button's second action; the panel keeps its full style.
void MusicPlayViewHD::MiniRightFuncViewEvent() {}

void MusicPlayViewHD::buildNoneTipView()
{
    const qreal W = width();
    const qreal H = height();
    m_noneTipView = new ui::View(QRectF(0, 0, W, H));
    m_noneTipView->setBackgroundColor(QColor(0x0b, 0x10, 0x18));
    auto* title = new ui::Label(QRectF(0, H / 2 - 7 - 27, W, 27));
    title->setText(QStringLiteral("无歌曲播放"));
    title->setFont(ui::Font::systemFont(27));
    title->setTextAlignment(Qt::AlignCenter);
    title->setTextColor(QColor(0xff, 0xff, 0xff));
    title->setShadowColor(Qt::transparent);
    auto* hint = new ui::Label(QRectF(0, H / 2 + 7, W, 23));
    hint->setText(QStringLiteral("你可选择喜欢的歌曲来聆听"));
    hint->setFont(ui::Font::systemFont(23));
    hint->setTextAlignment(Qt::AlignCenter);
    hint->setTextColor(QColor(0xcc, 0xcc, 0xcc));
    hint->setShadowColor(Qt::transparent);
    ui::Button* back = button(QRectF(34, 25, 63, 63), QStringLiteral("back"));
    back->addTarget(
        ui::Control::TouchUpInside, [this] { Back(); }, this);
    ui::EscapeKey::answerWith(back);
    m_noneTipView->addSubview(title);
    m_noneTipView->addSubview(hint);
    m_noneTipView->addSubview(back);
}

void MusicPlayViewHD::present(ui::View* host)
{
    // A page presented over the root screen is no view of it: the tips and sheets the root
    // screen's view later holds stay under the page and leave its taps alone. The screen's
    // picture is opaque and fills the host: what lies beneath is not painted.
    m_covered.presentOver(this, host);
    g_shown = this;
    g_isPlayView = true;
    g_isEnter = true;
    showEnginePosition();
    watchPanels();
    setSimplify(false);
    // The screen is made on first showing, often after the song began: it shows what plays now.
    ReSongView();
}

MusicPlayViewHD* MusicPlayViewHD::shown() { return g_shown && g_shown->superview() ? g_shown.data() : nullptr; }

MusicPlayViewHD* MusicPlayViewHD::presentNew(ui::View* host)
{
    auto* screen = new MusicPlayViewHD(QRectF(0, 0, ui::Window::kLongSide, ui::Window::kShortSide));
    screen->m_goesWhenLeaving = true;
    screen->present(host);
    return screen;
}

// However the screen leaves (Back, a pushed page, a move), the views it lay on are painted again.
// A screen of one showing has no owner once out of its host: it goes.
void MusicPlayViewHD::didMoveToSuperview()
{
    m_covered.lift();
    // The screen is watched, not touched: while it shows, the desktop keeps the screen awake.
    platform::IdleTimer::setDisabled(superview() != nullptr);
    if (m_goesWhenLeaving && !superview())
        deleteLater();
}

void MusicPlayViewHD::Back()
{
    g_isPlayView = false;
    g_isEnter = false;
    removeFromSuperview();
    watchPanels();
    // The root screen kept its orientation while this screen lay over it: it turns now to the
    // window's shape.
    ui::Window::attemptRotationToDeviceOrientation();
}

namespace {

const char* const kPanelProperty = "mubixNowPlayingPanel";

bool shownOver(const ui::View* view) { return !view->isHidden() && view->alpha() >= 0.01; }

} // namespace

void MusicPlayViewHD::markAsPanel(ui::View* view)
{
    if (view)
        view->setProperty(kPanelProperty, true);
}

bool MusicPlayViewHD::panelOpen() const { return openPanel() != nullptr; }

// Only the play queue and the panels hold the simplified look off: the add-to-list dialog, the
// lyric search panel and the share composer with the menu that leads to it. A tip, the download
// dialog or an alert lies over the screen without holding it.
bool MusicPlayViewHD::isPanel(const ui::View* view) const
{
    if (!shownOver(view))
        return false;
    return view->property(kPanelProperty).toBool() || qobject_cast<const PlayListViewHD*>(view)
        || (m_alertMaskView && view == m_alertMaskView);
}

ui::View* MusicPlayViewHD::openPanel() const
{
    for (ui::View* v : subviews())
        if (isPanel(v))
            return v;
    for (const ui::View* v = this; v->superview(); v = v->superview()) {
        const QList<ui::View*>& siblings = v->superview()->subviews();
        for (qsizetype i = siblings.indexOf(const_cast<ui::View*>(v)) + 1; i < siblings.size(); ++i)
            if (isPanel(siblings.at(i)))
                return siblings.at(i);
    }
    return nullptr;
}

// Panels come from several screens (the share menu goes on the window's root view): the screen
// watches the views they are added to (its own and each of its ancestors) instead of every opener
// telling it.
void MusicPlayViewHD::watchPanels()
{
    unwatchPanels();
    QList<ui::View*> watched{this};
    for (ui::View* v = superview(); v; v = v->superview())
        watched.append(v);
    // The signal comes while the view is half added or removed: the look is settled once the
    // change is complete.
    for (ui::View* v : std::as_const(watched))
        m_panelWatch.append(
            connect(v, &QGraphicsObject::childrenChanged, this, &MusicPlayViewHD::panelsChanged, Qt::QueuedConnection));
    panelsChanged();
}

void MusicPlayViewHD::unwatchPanels()
{
    for (const QMetaObject::Connection& c : std::as_const(m_panelWatch))
        disconnect(c);
    m_panelWatch.clear();
}

void MusicPlayViewHD::panelsChanged()
{
    const bool open = panelOpen();
    if (open == m_panelOpen)
        return;
    m_panelOpen = open;
    setAutoSimplify(!open);
    setSimplify(false);
}

void MusicPlayViewHD::setSimplify(bool simplify)
{
    if (!simplify)
        scheduleSimplify();
    if (m_simplify == simplify)
        return;
    m_simplify = simplify;
    ui::Animation::animate(kLookSeconds, [this, simplify] {
        const qreal barY = simplify ? m_backView->height() : m_backView->height() - m_bottomView->height();
        m_bottomView->setFrame(QRectF(QPointF(m_bottomView->frame().x(), barY), m_bottomView->frame().size()));
        const QRectF two = m_lyricTwoView->frame();
        m_lyricTwoView->setFrame(QRectF(QPointF(two.x(), barY - two.height() - 35), two.size()));
        m_topIconView->setAlpha(simplify ? 0 : 1);
        m_rightFunctionView->setAlpha(simplify ? 0 : 1);
    });
}

// Every request for the full look restarts the count to the simplified look.
void MusicPlayViewHD::scheduleSimplify()
{
    auto clock = platform::Clock::shared();
    if (m_simplifyTimer)
        clock->cancel(m_simplifyTimer);
    m_simplifyTimer = 0;
    if (!m_autoSimplify)
        return;
    m_simplifyTimer = clock->schedule(kSimplifyDelayMs, this, [this] {
        m_simplifyTimer = 0;
        if (ui::View* panel = openPanel()) {
            qCInfo(lcNowPlaying) << "the simplified look waits for" << panel->metaObject()->className();
            return;
        }
        setSimplify(true);
    });
}

// A touch on a control keeps the full look and reaches the control. In the simplified look the
// button row and the right panel are clear but in their place: a tap on one of their buttons brings
// the full look back and the button acts, one between them only brings the full look back. The bar
// lies below the edge: a tap where it was lands on the pictures or the lyric and toggles the look,
// never pausing or skipping a song.
bool MusicPlayViewHD::touchTogglesLook(ui::View* touched) const
{
    auto* self = const_cast<MusicPlayViewHD*>(this);
    if (qobject_cast<ui::Button*>(touched)) {
        self->setSimplify(false);
        return false;
    }
    for (ui::View* v = touched; v && v->superview(); v = v->superview()) {
        if (v == m_topIconView || v == m_bottomView || v == m_rightFunctionView) {
            self->setSimplify(false);
            return false;
        }
    }
    return true;
}

void MusicPlayViewHD::setLyricType(int type)
{
    const bool multi = type == 1;
    const QString image = multi ? QStringLiteral("simplifyLyric") : QStringLiteral("simplifyLyric2");
    m_btLyricType->setImage(PlayViewImage::named(image + QStringLiteral("-nomal.png")));
    m_btLyricType->setImage(PlayViewImage::named(image + QStringLiteral("-click.png")), ui::Control::Highlighted);
    m_lyricTwoView->setAlpha(multi ? 0 : 1);
    m_lyricMultiView->setAlpha(multi ? 1 : 0);
    const int kind = multi ? LyricControl::MultiLine : LyricControl::TwoLine;
    m_twolineLyric->setLyricType(kind);
    m_multilineLyric->setLyricType(kind);
    m_lyricType = type;
    ConfigProtocol::setLyricWinMode(type);
    if (g_isPlayView)
        showEnginePosition();
}

// The lyric coming into sight (the screen shown, or the other layout chosen) followed no position
// while away, and a paused song announces none: it stands where the engine stands now. Each view
// takes it only in its own layout.
void MusicPlayViewHD::showEnginePosition()
{
    const double position = LyricEngineHooks::audioCurrentTime();
    m_twolineLyric->playProgress(position);
    m_multilineLyric->playProgress(position);
}

void MusicPlayViewHD::setShowNoneTipView(bool show)
{
    if (show && !m_noneTipView->superview())
        addSubview(m_noneTipView);
    else if (!show)
        m_noneTipView->removeFromSuperview();
    for (ui::View* v : {m_topIconView, m_rightFunctionView, static_cast<ui::View*>(m_labelTitle), m_bottomView})
        v->setHidden(show);
}

void MusicPlayViewHD::RegistNotification()
{
    auto center = platform::NotificationCenter::defaultCenter();
    QPointer<MusicPlayViewHD> self(this);
    center->addObserver(QStringLiteral("PALY_STATE"), this, [self](const QString&, const QVariantMap& info) {
        const int cur = info.value(QStringLiteral("CurState")).toInt();
        platform::performOnMain([self, cur] {
            if (self)
                self->NotiPlayStateChange(cur);
        });
    });
    center->addObserver(QStringLiteral("show_music_title"), this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->showNoMusic();
        });
    });
    center->addObserver(QStringLiteral("show_current_song_title"), this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->showCurrentSongTitle();
        });
    });
    center->addObserver(QStringLiteral("ipod_music_synch_data_already_to_db"), this,
                        [](const QString&, const QVariantMap&) { playFirstMusicAfterImport(); });
    center->addObserver(QStringLiteral("push_view_need_skip"), this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->receivePushNotificationNeedSkip();
        });
    });
}

// An import that playback asked for (a device song was missing) ends by playing the first local
// song, the device songs first, then the program's own files newest first.
void MusicPlayViewHD::playFirstMusicAfterImport()
{
    if (!g_isIpodSyndingForPlayView.exchange(false))
        return;
    QList<SongInfoPtr> songs;
    for (const MusicInfoPtr& music : iPodMusicData::GetMusicListDictOnIpad())
        songs.append(music);
    songs.append(ManageAllMusic::allCacheSongsDesHasingAddTime());
    // No song at all: the engine's own play and pause toggles, whatever the play queue holds.
    if (songs.isEmpty())
        musicplayengine::CreateSingleton()->playOrPauseAudio();
    else
        MXCommonTools::playLocalSong(0, songs.first(), songs);
}

// A pushed page opens over the root screen: the overlay closes and the screen leaves.
void MusicPlayViewHD::receivePushNotificationNeedSkip()
{
    RemoveAlertViewController();
    if (g_isPlayView)
        Back();
}

void MusicPlayViewHD::ReSongView()
{
    const SongInfoPtr song = currentQueueSong();
    m_labelTitle->setText(song ? song->musictitle() : QString());
    m_buttonLove->setSelected(song && isFavouriteOnceLoaded(song));
    setShowNoneTipView(!song);
}

// The favourites are read from their table on their first use, behind the database's start-up
// steps (seconds on a slow disk): until then the heart shows empty, the list is read on the
// operation pool, and the song's view is shown again once it is there.
bool MusicPlayViewHD::isFavouriteOnceLoaded(const SongInfoPtr& song)
{
    if (const auto favourites = MyFavorPlayList::ifLoaded())
        return favourites->isFavorItemExist(song);
    if (m_favouritesLoading)
        return false;
    m_favouritesLoading = true;
    QPointer<MusicPlayViewHD> self(this);
    OperationQueue::dispatchGlobal([self] {
        MyFavorPlayList::myFavorPlayList();
        platform::performOnMain([self] {
            if (!self)
                return;
            self->m_favouritesLoading = false;
            self->ReSongView();
        });
    });
    return false;
}

// The song's title, heart, picture and lyric; the lyric is asked for again only for a new song.
void MusicPlayViewHD::showSong(const SongInfoPtr& song)
{
    ReSongView();
    auto images = SongImageLogic::ShareInstance();
    images->CancelGetSongImage(m_songImageThread);
    m_songImageThread = images->GetSongImage(song, this);
    if (!m_lyricDownLoad || m_lyricDownLoad->song() != song) {
        if (m_lyricDownLoad)
            m_lyricDownLoad->setDelegate(nullptr);
        ShowVlrTip(kSearching);
        m_lyricDownLoad = SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(song, this);
    }
}

void MusicPlayViewHD::NotiPlayStateChange(int cur)
{
    // The remembered song of the last run shows as a song that began, before its sound.
    if (musicplayengine::CreateSingleton()->isSongPlayBegin() || cur == PlayStateRestored)
        showSong(currentQueueSong());
    if (cur == PlayStateSongChosen || cur == PlayStateRestored)
        ShowVlrTip(kSearching);
}

// A restart of the record whose picture shows (repeat one) keeps it: clearing it would blink the
// bare background until the same picture faded in again.
void MusicPlayViewHD::showCurrentSongTitle()
{
    if (!showsPictureOf(currentQueueSong()))
        SetSingerImage(QImage());
    ReSongView();
    SetSearchLyricText();
}

void MusicPlayViewHD::showNoMusic()
{
    SetSingerImage(QImage());
    m_labelTitle->setText(QString());
    m_twolineLyric->setLyric(QString());
    m_multilineLyric->setLyric(QString());
    setShowNoneTipView(true);
}

bool MusicPlayViewHD::showsPictureOf(const SongInfoPtr& song) const
{
    return song && song == m_pictureSong && !m_musicImageViewTop->image().isNull();
}

// The same record's picture again (repeat one) replaces the shown one without fading from nothing.
void MusicPlayViewHD::showSingerPicture(const QString& image, const SongInfoPtr& song)
{
    const quint64 ticket = ++m_singerImageTicket;
    PictureDecodeQueue::decodeFile(fileengine::pathFromImagePath(image), m_musicImageViewTop->size().toSize(), this,
                                   [this, ticket, song](const QImage& picture) {
                                       if (ticket != m_singerImageTicket)
                                           return;
                                       if (!picture.isNull() && showsPictureOf(song)) {
                                           m_musicImageViewTop->setImage(picture);
                                           return;
                                       }
                                       SetSingerImage(picture);
                                       if (!picture.isNull())
                                           m_pictureSong = song;
                                   });
}

// The picture shown stays beneath, as it shows now, and fades out while the new one (or none: the
// base background) fades in. A change of song empties the picture at once and the next one is
// read a moment later: cut to the base, the screen blinked the bare background in between.
void MusicPlayViewHD::SetSingerImage(const QImage& image)
{
    ++m_singerImageTicket;
    m_pictureSong.reset();
    if (!m_musicImageViewTop->image().isNull()) {
        m_musicImageViewUnder->setImage(m_musicImageViewTop->image());
        m_musicImageViewUnder->setAlpha(m_musicImageViewTop->opacity());
    }
    m_musicImageViewTop->setImage(image);
    m_musicImageViewTop->setAlpha(0);
    ui::Animation::animate(kLookSeconds, [this] {
        m_musicImageViewTop->setAlpha(1);
        m_musicImageViewUnder->setAlpha(0);
    });
}

void MusicPlayViewHD::SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request,
                                                 const QString& image, int error)
{
    if (request != m_songImageThread)
        return;
    m_songImageThread.reset();
    RealtimeMonitor::reportWhenConnected(kPictureEvent, error == 0 ? 1 : 0, 0);
    // No singer picture: the base background shows.
    if (error == 0)
        showSingerPicture(image, request->song());
    else
        SetSingerImage(QImage());
}

// The new singer's picture comes from the network: the previous one does not stay meanwhile.
void MusicPlayViewHD::SongImageLogicThreadGoesToNet(const std::shared_ptr<SongImageLogicThread>& request)
{
    if (request == m_songImageThread)
        SetSingerImage(QImage());
}

void MusicPlayViewHD::SongLyricDownLoadLogicThreadResult(const std::shared_ptr<SongLyricDownLoadLogicThread>& job,
                                                         const QString& vlrFileName, int errorCode)
{
    if (job != m_lyricDownLoad)
        return;
    RealtimeMonitor::reportWhenConnected(kLyricEvent, errorCode == 0 ? 1 : 0, 0);
    if (errorCode == 0) {
        m_twolineLyric->setLyric(vlrFileName);
        m_multilineLyric->setLyric(vlrFileName);
        for (ui::View* tip : {m_lyricTwoViewTips, m_lyricMultiViewTips})
            tip->setAlpha(0);
        m_twolineLyric->setAlpha(1);
        m_multilineLyric->setAlpha(1);
    } else {
        m_twolineLyric->setLyric(QString());
        m_multilineLyric->setLyric(QString());
        ShowVlrTip(kSlogan);
    }
    m_lyricDownLoad.reset();
}

void MusicPlayViewHD::ShowVlrTip(const QString& text)
{
    for (ui::Label* tip : {m_lyricTwoViewTips, m_lyricMultiViewTips}) {
        tip->setAlpha(1);
        tip->setText(text);
    }
    m_twolineLyric->setAlpha(0);
    m_multilineLyric->setAlpha(0);
}

void MusicPlayViewHD::ForwardVlrEvent()
{
    if (m_twolineLyric->curLyricFileName().isNull()) {
        showTipsForPlayView(QStringLiteral("当前无歌词"));
        return;
    }
    m_twolineLyric->adjustShowProgress(0.5);
    showTipsForPlayView(QStringLiteral("歌词前进0.5秒"));
}

void MusicPlayViewHD::CarryForwardVlrEvent()
{
    if (m_twolineLyric->curLyricFileName().isNull()) {
        showTipsForPlayView(QStringLiteral("当前无歌词"));
        return;
    }
    m_twolineLyric->adjustShowProgress(-0.5);
    showTipsForPlayView(QStringLiteral("歌词退后0.5秒"));
}

void MusicPlayViewHD::ResetVlrTimeEvent()
{
    m_twolineLyric->resetShowProgress();
    showTipsForPlayView(QStringLiteral("歌词调整已经取消"));
}

// Acts on the engine's song, the one heard. The change goes through the favourites list's
// bracket, whose end posts the notice that the Mine hub and the favourites page refresh on. The
// heart and the tip follow what the library did: a change it could not keep (a full disk, a
// file that can only be read) leaves the heart as it was and says so.
void MusicPlayViewHD::AddOrRemoveLoveEvent()
{
    const SongInfoPtr song = musicplayengine::CreateSingleton()->curPlaySongInfo();
    if (!song)
        return;
    auto favourites = MyFavorPlayList::myFavorPlayList();
    favourites->beginChangeFavorItem();
    if (!m_buttonLove->isSelected()) {
        if (favourites->isFavorItemExist(song) || favourites->addFavorItem(song)) {
            m_buttonLove->setSelected(true);
            showTipsForPlayView(QStringLiteral("已加入\"我喜欢\"列表"));
        } else {
            qCWarning(lcNowPlaying) << "the favourite could not be stored" << song->musictitle();
            showTipsForPlayView(kFavouriteNotAdded);
        }
    } else {
        if (favourites->delFavorItem(song)) {
            m_buttonLove->setSelected(false);
            showTipsForPlayView(QStringLiteral("已从\"我喜欢\"列表移出"));
        } else {
            qCWarning(lcNowPlaying) << "the favourite could not be removed" << song->musictitle();
            showTipsForPlayView(kFavouriteNotRemoved);
        }
    }
    favourites->endChangeFavorItem();
}

// The application-wide tip, which lies over this screen while it is shown.
void MusicPlayViewHD::showTipsForPlayView(const QString& text)
{
    AppDelegate* app = AppDelegate::App();
    if (app && app->tips())
        app->tips()->showTipsViewOnMain(text);
    else
        qCInfo(lcNowPlaying) << "no application tip for" << text;
}

// The overlay is a panel: the look follows it through the panel watch.
void MusicPlayViewHD::showPlayList()
{
    PlayListViewHD* list = PlayListViewHD::SharePlayListViewHD();
    list->setFrame(bounds());
    addSubview(list);
    list->ScrollToNowPlay();
}

void MusicPlayViewHD::singerBtnClicked() { Back(); }

void MusicPlayViewHD::AddtoCollectEvent()
{
    if (m_alertView)
        return;
    const SongInfoPtr song = currentQueueSong();
    auto dialog = std::make_unique<HDAddMusicAlertViewController>();
    dialog->setAddAlertViewBackColorAlpha();
    dialog->pushSongs(song ? QList<SongInfoPtr>{song} : QList<SongInfoPtr>{});
    dialog->setRemoveRequest([this](AddAlertBase*) { RemoveAlertViewController(); });
    dialog->view()->setFrame(bounds());
    ui::View* view = dialog->view();
    m_addDialog = std::move(dialog);
    ShowAlertView(view);
}

// The dimming fades in (0.25 s) with the panel in it, while the panel drops from above the top
// edge to 20 pt below its place (0.25 s) and settles there (0.2 s).
void MusicPlayViewHD::ShowAlertView(ui::View* panel, std::function<void()> gone)
{
    m_alertMaskView = new ui::View(bounds());
    m_alertMaskView->setBackgroundColor(QColor(0, 0, 0, 77));
    m_alertMaskView->setAlpha(0);
    addSubview(m_alertMaskView);
    m_alertView = panel;
    m_alertGone = std::move(gone);
    m_alertMaskView->addSubview(panel);
    const QRectF rest = panel->frame();
    panel->setFrame(QRectF(QPointF(rest.x(), -rest.height()), rest.size()));
    const QPointer<ui::View> mask = m_alertMaskView;
    const QPointer<ui::View> body = panel;
    ui::Animation::animate(kPanelInSeconds, [mask] {
        if (mask)
            mask->setAlpha(1);
    });
    ui::Animation::animate(
        kPanelInSeconds,
        [body, rest] {
            if (body)
                body->setFrame(rest.translated(0, kPanelOvershoot));
        },
        [body, rest](bool) {
            if (body)
                ui::Animation::animate(kPanelSettleSeconds, [body, rest] {
                    if (body)
                        body->setFrame(rest);
                });
        });
}

// The panel is closed at once (another may open, and the look counts down again): its view rises
// 60 pt while the dimming fades out with it (0.2 s), then both go, and the dialog behind the view
// with them. The panel may ask for its closing from inside its own handler, so nothing of it is
// deleted here.
void MusicPlayViewHD::RemoveAlertViewController()
{
    QPointer<QObject> owner;
    if (m_addDialog) {
        // Goes with the screen should the screen go first.
        m_addDialog->setParent(this);
        owner = m_addDialog.release();
    }
    if (m_searchPanel) {
        owner = m_searchPanel;
        m_searchPanel = nullptr;
    }
    const QPointer<ui::View> panel = std::exchange(m_alertView, nullptr);
    const std::function<void()> gone = std::exchange(m_alertGone, {});
    const QPointer<ui::View> mask = m_alertMaskView;
    m_alertMaskView = nullptr;
    setAutoSimplify(true);
    setSimplify(false);
    if (!mask && !panel && !owner && !gone)
        return;
    // Going, they take no taps: those reach the screen under them.
    for (ui::View* going : {mask.data(), panel.data()})
        if (going)
            going->setUserInteractionEnabled(false);
    const QRectF from = panel ? panel->frame() : QRectF();
    ui::Animation::animate(
        kPanelOutSeconds,
        [mask, panel, from] {
            if (mask)
                mask->setAlpha(0);
            if (panel)
                panel->setFrame(from.translated(0, -kPanelRise));
        },
        [mask, panel, owner, gone](bool) {
            if (panel)
                panel->removeFromSuperview();
            if (owner)
                owner->deleteLater();
            delete mask.data();
            if (gone)
                gone();
        });
}

namespace {
QMutex g_downloadHandlerLock;
MusicPlayViewHD::DownloadHandler& downloadHandler()
{
    static MusicPlayViewHD::DownloadHandler handler;
    return handler;
}
} // namespace

void MusicPlayViewHD::setDownloadHandler(DownloadHandler handler)
{
    QMutexLocker l(&g_downloadHandlerLock);
    downloadHandler() = std::move(handler);
}

void MusicPlayViewHD::DownLoadSongEvent()
{
    const SongInfoPtr song = currentQueueSong();
    if (!song)
        return;
    DownloadHandler handler;
    {
        QMutexLocker l(&g_downloadHandlerLock);
        handler = downloadHandler();
    }
    if (!handler) {
        qCWarning(lcNowPlaying) << "download asked for" << song->fileName() << "but no download screens are installed";
        return;
    }
    QPointer<MusicPlayViewHD> self(this);
    handler(song, this, [self](bool confirmed) {
        if (self && confirmed)
            self->showTipsForPlayView(QStringLiteral("所选歌曲已经添加到下载列表"));
    });
}

void MusicPlayViewHD::SearchLyricEvent()
{
    if (m_alertView)
        return;
    m_searchPanel = new SearchLyricHD(QRectF((width() - 520) / 2, 72, 520, 420));
    m_searchPanel->setDelegate(this);
    SetSearchLyricText();
    ShowAlertView(m_searchPanel);
}

// The open lyric search panel names the current song; it is filled again when the song changes.
// A title "singer - song" gives both fields; a song without a title (none at all, not an empty
// one) may still have its artist in the device library.
void MusicPlayViewHD::SetSearchLyricText()
{
    if (!m_searchPanel)
        return;
    const SongInfoPtr song = currentQueueSong();
    const QString title = song ? song->musictitle() : QString();
    QString singer = SongImageLogic::fitArtistName(SongImageLogic::tokenArtistName(title));
    if (singer.isNull())
        singer = libraryArtist(song);
    m_searchPanel->setSingerText(singer);
    const QStringList parts = title.split(QStringLiteral(" - "));
    m_searchPanel->setSongText(parts.size() >= 2 ? parts.at(1) : title);
}

QString MusicPlayViewHD::libraryArtist(const SongInfoPtr& song)
{
    if (!song)
        return {};
    const MusicInfoPtr record =
        LocalPlayback::musicInLocalPlayList(song->songURL(), musicplayengine::CreateSingleton()->curPlaySongInfo());
    return record ? record->artist() : QString();
}

void MusicPlayViewHD::SearchLyricHDClose(SearchLyricHD* panel)
{
    if (panel == m_searchPanel)
        RemoveAlertViewController();
}

void MusicPlayViewHD::SearchLyricHDSelectionLyric(SearchLyricHD*, const LyricSearchContent& lyric)
{
    RemoveAlertViewController();
    // The lyric shown stays until the chosen one's answer replaces it.
    if (m_lyricDownLoad)
        m_lyricDownLoad->setDelegate(nullptr);
    m_lyricDownLoad = SongLyricDownLoadLogic::ShareInstance()->GetSongLyric(currentQueueSong(), lyric, this);
}

// The picture found in the panel goes behind the screen and onto both play bars, then the panel
// closes. A picture asked for after it (the next song's) wins; the panel closes all the same.
void MusicPlayViewHD::SearchLyricHDSelectHeadImage(SearchLyricHD* panel, const QString& image)
{
    if (image.isEmpty())
        return;
    const quint64 ticket = ++m_singerImageTicket;
    QPointer<SearchLyricHD> finder(panel);
    PictureDecodeQueue::decodeFile(fileengine::pathFromImagePath(image), m_musicImageViewTop->size().toSize(), this,
                                   [this, ticket, finder](const QImage& picture) {
                                       if (ticket == m_singerImageTicket) {
                                           SetSingerImage(picture);
                                           m_playBar->setPlaybarSingerImage(picture);
                                           if (AppDelegate* app = AppDelegate::App())
                                               app->setPlayBarSingerImage(picture);
                                           else
                                               qCInfo(lcNowPlaying) << "no application for the root play bar's picture";
                                       }
                                       if (finder && finder == m_searchPanel)
                                           RemoveAlertViewController();
                                   });
}
