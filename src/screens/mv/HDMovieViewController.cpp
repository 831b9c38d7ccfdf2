#include "screens/mv/HDMovieViewController.h"

#include "commonview/ActivityIndicatorView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/NavigationBar.h"
#include "commonview/RootScreen.h"
#include "download/MVProxyServer.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "library/MVPersistence.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteControlCenter.h"
#include "playback/PlayFlags.h"
#include "platform/VolumeSink.h"
#include "playback/AudioSessionControl.h"
#include "playback/BackPlayRegisView.h"
#include "playback/musicplayengine.h"
#include "screens/mv/KeyCatcherView.h"
#include "screens/mv/MVArtwork.h"
#include "screens/mv/MVPlayerRootView.h"
#include "screens/mv/MVScreensLog.h"
#include "screens/mv/PassThroughView.h"
#include "screens/nowplaying/PlaySlider.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "screens/nowplaying/PlayViewImage.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/MubixPlayEndAciton.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticMgr.h"
#include "statistic/UserActionMgr.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "ui/Label.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// The size the views are built for (landscape); they follow the view's size from there: the bars
// by their resizing rules, what stands at shares of the size by placeCentred.
constexpr qreal W = 1024;
constexpr qreal H = 768;
constexpr qreal kEndButtonWidth = 175;
constexpr qreal kEndButtonHeight = 140;
// The toast's place over the picture, and over the end screen's buttons while those show, in a
// view of height h.
qreal toastY(qreal h) { return h / 2 - 40; }
qreal toastOverEndY(qreal h) { return h / 2 - kEndButtonHeight / 2 - 79 - 20; }
constexpr int kFollowWidth = ui::View::FlexibleWidth;
constexpr int kFollowRight = ui::View::FlexibleLeftMargin;
constexpr int kFill = ui::View::FlexibleWidth | ui::View::FlexibleHeight;
// Said when the service gives no video that plays: no address for it, or an answer the player
// refuses (an error page, bytes of no video, an answer cut off at its head).
const char* const kNoPlayableVideo = "获取mv播放地址失败，请稍后再试";

std::shared_ptr<HDMovieViewController>& presentedSlot()
{
    static std::shared_ptr<HDMovieViewController> slot;
    return slot;
}

ui::Label* label(ui::View* parent, const QRectF& frame, const QString& hex, qreal size, Qt::Alignment align)
{
    auto* l = new ui::Label(frame);
    l->setTextColor(MXCommonTools::colorWithHexString(hex));
    l->setFont(UIFontMXFont::boldMXFontWithSize(size));
    l->setTextAlignment(align);
    l->setBackgroundColor(Qt::transparent);
    parent->addSubview(l);
    return l;
}

ui::Button* button(ui::View* parent, const QRectF& frame, const QString& normal, const QString& pressed,
                   std::function<void()> action, QObject* context)
{
    auto* b = new ui::Button(frame);
    b->setImage(MVArtwork::image(normal));
    if (!pressed.isEmpty())
        b->setImage(MVArtwork::image(pressed), ui::Control::Highlighted);
    b->addTarget(ui::Control::TouchUpInside, std::move(action), context);
    parent->addSubview(b);
    return b;
}

ui::ImageView* picture(ui::View* parent, const QRectF& frame, const QString& name, int resizing = 0)
{
    auto* v = new ui::ImageView(frame);
    v->setImage(MVArtwork::image(name));
    v->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    v->setAutoresizingMask(resizing);
    parent->addSubview(v);
    return v;
}

// A view of that size whose centre is at the point.
QRectF centredAt(const QPointF& centre, const QSizeF& size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

} // namespace

std::shared_ptr<HDMovieViewController> HDMovieViewController::present(const MVList& item, const QString& fromWhere)
{
    g_isEnter = true;
    auto player = std::make_shared<HDMovieViewController>(item, fromWhere);
    presentedSlot() = player;
    if (ui::View* root = RootScreen::view()) {
        // Presented over the root screen, not inside its view: the tips and sheets laid on that
        // view meanwhile (an import's) stay beneath the player and leave its taps alone.
        player->m_covered.presentOver(player->view(), root);
        player->m_keyCatcher->becomeFirstResponder();
    } else {
        qCWarning(lcMVScreens) << "no root screen to show the video player over";
        player->view();
    }
    BackPlayRegisView::resignBackPlay();
    player->takeRemoteControl();
    return player;
}

std::shared_ptr<HDMovieViewController> HDMovieViewController::presented() { return presentedSlot(); }

void HDMovieViewController::dismissPresented()
{
    const std::shared_ptr<HDMovieViewController> player = std::move(presentedSlot());
    // Out of the window, the view goes with its controller.
    if (player && player->isViewLoaded()) {
        player->view()->removeFromSuperview();
        player->m_covered.lift();
    }
    // The flags the player raised go with it, as at its own end: the root screen turns again and
    // the sound is no longer held for a video.
    if (player) {
        g_isplaymv = false;
        g_isEnter = false;
        ui::Window::attemptRotationToDeviceOrientation();
    }
}

HDMovieViewController::HDMovieViewController(const MVList& item, const QString& fromWhere)
    : MubixHDViewController(QStringLiteral("mv"))
    , m_curMVItem(item)
    , m_fromWhere(fromWhere)
{
    // A pause the video forces: the song has not ended, so it leaves no play-end record.
    if (auto engine = musicplayengine::CreateSingleton(); engine->isPlaying())
        AudioSessionControl(*engine).forcePauseAudio();
    UserActionMgr::shareInstance()->playMVAction();
    g_isplaymv = true;
}

HDMovieViewController::~HDMovieViewController()
{
    stopObserving();
    platform::Clock::shared()->cancel(m_timer);
    platform::Clock::shared()->cancel(m_hideTimer);
    platform::Clock::shared()->cancel(m_toastTimer);
    if (m_mvPlayer)
        m_mvPlayer->setListener({});
    m_mvPlayer.reset();
    m_readsStop.request_stop();
    if (m_lookup.joinable())
        m_lookup.join();
    if (m_probe.joinable())
        m_probe.join();
}

// Opened or turned upright, the player fills the frame it is given.
ui::View* HDMovieViewController::loadView()
{
    auto* root = new MVPlayerRootView(QRectF(0, 0, W, H));
    root->setLayoutHandler([this] { placeCentred(); });
    return root;
}

void HDMovieViewController::viewDidLoad()
{
    view()->setBackgroundColor(Qt::black);
    view()->setFrame(0, 0, W, H);
    view()->setAutoresizingMask(kFill);
    view()->setClipsToBounds(true);
    initView();
    showLoading();
    registerObservers();
    startLookup();
}

void HDMovieViewController::initView()
{
    m_movieView = new ui::ImageView(QRectF(0, -10, W, H));
    m_movieView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    m_movieView->setBackgroundColor(Qt::black);
    m_movieView->setHidden(true);
    m_movieView->setAutoresizingMask(kFill);
    view()->addSubview(m_movieView);

    // A tap on the picture (not on a control) shows or hides the controls; keys come here too.
    m_keyCatcher = new KeyCatcherView(QRectF(0, 0, W, H));
    auto* tap = new ui::TapGestureRecognizer(this);
    tap->addTarget([this] { touchesBegan(); });
    m_keyCatcher->addGestureRecognizer(tap);
    m_keyCatcher->setKeyHandler([this](int key) { keyPressed(key); });
    m_keyCatcher->setAutoresizingMask(kFill);
    view()->addSubview(m_keyCatcher);
    m_playerView = new PassThroughView(QRectF(0, 0, W, H));
    m_playerView->setAutoresizingMask(kFill);
    view()->addSubview(m_playerView);
    m_navigationView = new ui::View(QRectF(0, 0, W, 45));
    m_navigationView->setAutoresizingMask(kFollowWidth);
    m_playerView->addSubview(m_navigationView);
    picture(m_navigationView, QRectF(0, 0, W, 45), QStringLiteral("hd_mvnavigation.png"), kFollowWidth);
    picture(m_navigationView, QRectF(104, 0, 2, 45), QStringLiteral("hd_mvcutLine.png"));
    picture(m_navigationView, QRectF(W - 104, 0, 2, 45), QStringLiteral("hd_mvcutLine.png"), kFollowRight);
    m_titleLabel = label(m_navigationView, QRectF(110, 0, W - 220, 45), QStringLiteral("#bbbbbb"), 22, Qt::AlignCenter);
    m_titleLabel->setAutoresizingMask(kFollowWidth);
    button(m_navigationView, QRectF(0, 0, 104, 45), QStringLiteral("hd_mvreturn_normal.png"),
           QStringLiteral("hd_mvreturn_press.png"), [this] { returnToMain(); }, this);
    m_cacheBtn = button(m_navigationView, QRectF(W - 104, 0, 104, 45), QStringLiteral("hd_mvCache.png"),
                        QStringLiteral("hd_mvCache_press.png"), [this] { saveMV(0); }, this);
    m_cacheBtn->setHidden(true);
    m_cacheBtn->setAutoresizingMask(kFollowRight);
    m_cacheProgress = label(m_navigationView, QRectF(W - 104, 0, 104, 45), QStringLiteral("#bbbbbb"), 20, Qt::AlignCenter);
    m_cacheProgress->setHidden(true);
    m_cacheProgress->setAutoresizingMask(kFollowRight);

    // The bottom bar keeps to the bottom edge; the position slider takes what the width gains or
    // loses, the times and the volume keep to the right of it.
    m_controlView = new ui::View(QRectF(0, H - 115, W, 95));
    m_controlView->setUserInteractionEnabled(false);
    m_controlView->setAutoresizingMask(kFollowWidth | ui::View::FlexibleTopMargin);
    m_playerView->addSubview(m_controlView);
    picture(m_controlView, QRectF(0, 0, W, 95), QStringLiteral("hd_mvcontrol.png"), kFollowWidth);
    picture(m_controlView, QRectF(123, 0, 2, 95), QStringLiteral("hd_mvcutLine.png"));
    picture(m_controlView, QRectF(W - 206, 0, 2, 95), QStringLiteral("hd_mvcutLine.png"), kFollowRight);
    m_playButton = button(m_controlView, QRectF(0, 0, 123, 95), QStringLiteral("hd_mvpause.png"), QString(),
                          [this] { playAndPause(); }, this);
    m_progressView = new PlaySlider(QRectF(161, 43, 545, 9));
    m_progressView->setShowsThumb(false);
    m_progressView->setUserInteractionEnabled(false);
    m_progressView->setMinimumTrackColor(QColor(0x28, 0x9a, 0xbf, 120));
    m_progressView->setMaximumTrackColor(QColor(0x55, 0x55, 0x55));
    m_progressView->setAutoresizingMask(kFollowWidth);
    m_controlView->addSubview(m_progressView);
    m_slider = new PlaySlider(QRectF(158, 34, 545, 27));
    m_slider->setMaximumTrackColor(Qt::transparent);
    m_slider->setAutoresizingMask(kFollowWidth);
    m_slider->addTarget(ui::Control::TouchUpInside | ui::Control::TouchUpOutside,
                        [this] { sliderValueChanged(double(m_slider->value()) * m_movieLength); }, this);
    m_controlView->addSubview(m_slider);
    m_sliderLeftLabel = label(m_controlView, QRectF(713, 38, 40, 20), QStringLiteral("#289abf"), 15, Qt::AlignLeft | Qt::AlignVCenter);
    m_sliderLeftLabel->setText(QStringLiteral("00:00"));
    m_sliderLeftLabel->setAutoresizingMask(kFollowRight);
    m_sliderRightLabel = label(m_controlView, QRectF(750, 38, 45, 20), QStringLiteral("#bbbbbb"), 15, Qt::AlignLeft | Qt::AlignVCenter);
    m_sliderRightLabel->setText(QStringLiteral("/00:00"));
    m_sliderRightLabel->setAutoresizingMask(kFollowRight);
    m_speakerIcon = new ui::Button(QRectF(W - 172, 33, 30, 30));
    m_speakerIcon->setImage(PlayViewImage::named(QStringLiteral("playbar_voice_icon.png")), ui::Control::Disabled);
    m_speakerIcon->setEnabled(false);
    m_speakerIcon->setAutoresizingMask(kFollowRight);
    m_controlView->addSubview(m_speakerIcon);
    m_voiceSlider = new PlaySlider(QRectF(W - 138, 34, 108, 27));
    m_voiceSlider->setMinimumTrackColor(QColor(0x28, 0x9a, 0xbf));
    m_voiceSlider->setMaximumTrackColor(QColor(0x55, 0x55, 0x55));
    m_voiceSlider->addTarget(ui::Control::ValueChanged, [this] { voiceChange(); }, this);
    m_voiceSlider->setAutoresizingMask(kFollowRight);
    m_controlView->addSubview(m_voiceSlider);

    m_grayView = new ui::View(QRectF(0, 0, W, H));
    m_grayView->setHidden(true);
    m_grayView->setAutoresizingMask(kFill);
    auto* shade = new ui::View(QRectF(0, 0, W, H));
    shade->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333"), 0.2));
    shade->setAutoresizingMask(kFill);
    m_grayView->addSubview(shade);
    view()->addSubview(m_grayView);
    const auto endButton = [this](const char* normal, const char* pressed, std::function<void()> action) {
        ui::Button* b = button(m_grayView, QRectF(0, 0, kEndButtonWidth, kEndButtonHeight), QString::fromLatin1(normal),
                               QString::fromLatin1(pressed), std::move(action), this);
        b->setAlpha(0.7);
        return b;
    };
    m_endReturn = endButton("hd_mvEndReturn.png", "hd_mvEndReturn_press.png", [this] { returnToMain(); });
    m_endRestart = endButton("hd_mvEndRestart.png", "hd_mvEndRestart_press.png", [this] { restartMV(); });
    m_endSaveBtn = endButton("hd_mvSave.png", "hd_mvSave_press.png", [this] { saveMV(1); });
    setSystemVolumeToSlider();
}

// What stands at shares of the view's size. The end screen's buttons are a sixth of the width
// apart; upright, where that would lay them over each other, a quarter.
void HDMovieViewController::placeCentred()
{
    const qreal w = view()->width();
    const qreal h = view()->height();
    const qreal apart = w >= h ? w / 6 : w / 4;
    const QSizeF endSize(kEndButtonWidth, kEndButtonHeight);
    if (m_endReturn) {
        m_endReturn->setFrame(centredAt(QPointF(w / 2 - apart, h / 2), endSize));
        m_endRestart->setFrame(centredAt(QPointF(w / 2, h / 2), endSize));
        m_endSaveBtn->setFrame(centredAt(QPointF(w / 2 + apart, h / 2), endSize));
    }
    if (m_logo)
        m_logo->setFrame(centredAt(QPointF(w / 2, h / 2 - 80), m_logo->size()));
    if (m_loadingAni)
        m_loadingAni->setFrame(w / 2 - 20, h / 2 + 40, 37, 37);
    placeToast();
}

void HDMovieViewController::showLoading()
{
    const QImage logo = MVArtwork::image(QStringLiteral("hd_mvlogo.png"));
    m_logo = picture(view(), QRectF(QPointF(0, 0), ui::ImageView::pointSize(logo)), QStringLiteral("hd_mvlogo.png"));
    m_loadingAni = new ActivityIndicatorView(ActivityIndicatorView::Style::White);
    view()->addSubview(m_loadingAni);
    placeCentred();
    m_loadingAni->startAnimating();
}

// Back in the foreground the player takes the keys and the remote control's events again.
void HDMovieViewController::appEnterForeground()
{
    if (m_keyCatcher)
        m_keyCatcher->becomeFirstResponder();
}

ui::View* HDMovieViewController::keyCatcher() const { return m_keyCatcher; }

void HDMovieViewController::registerObservers()
{
    auto center = platform::NotificationCenter::defaultCenter();
    const QPointer<HDMovieViewController> self(this);
    center->addObserver(QStringLiteral("push_view_need_skip"), this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->receivePush();
        });
    });
    // Whoever sets the output volume (the music bar, a remote control, the desktop), the slider
    // shows it; the volume is read on the main thread, so the last of quick changes wins.
    center->addObserver(QLatin1String(platform::VolumeSink::kChanged), this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->setSystemVolumeToSlider();
        });
    });
    center->addObserver(QStringLiteral("app_enter_foreground"), this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self)
                self->appEnterForeground();
        });
    });
    center->addObserver(QStringLiteral("DeviceAvailable"), this, [self](const QString&, const QVariantMap&) {
        platform::performOnMain([self] {
            if (self && self->m_mvPlayer)
                self->m_mvPlayer->play();
        });
    });
    // The window out of sight (minimised or hidden) is the background, as for the whole
    // application; a click into another window leaves the video playing.
    if (ui::Window* window = ui::Window::keyWindow())
        m_appState = connect(window, &ui::Window::outOfSightChanged, this, [this](bool outOfSight) {
            if (outOfSight)
                applicationDidEnterBackground();
        });
}

void HDMovieViewController::stopObserving()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    disconnect(m_appState);
}

// Media keys and MPRIS clients reach the player while it is shown; the music's own handler takes
// the place back when the player finishes.
void HDMovieViewController::takeRemoteControl()
{
    const QPointer<HDMovieViewController> self(this);
    platform::RemoteControlCenter::defaultCenter()->setReceiver([self](int subtype) {
        platform::performOnMain([self, subtype] {
            if (self)
                self->remoteControlReceivedWithEvent(subtype);
        });
    });
}

void HDMovieViewController::remoteControlReceivedWithEvent(int subtype)
{
    using RC = platform::RemoteControlCenter;
    if (!m_mvPlayer)
        return;
    switch (subtype) {
    case RC::Pause: m_mvPlayer->pause(); break;
    case RC::TogglePlayPause: m_isPlaying ? m_mvPlayer->pause() : m_mvPlayer->play(); break;
    case RC::NextTrack:
    case RC::PreviousTrack: break;
    default: m_mvPlayer->play(); break; // play, and stop as well: the player has no stop of its own
    }
}

void HDMovieViewController::applicationDidEnterBackground()
{
    if (m_mvPlayer)
        m_mvPlayer->pause();
    m_playButton->setImage(MVArtwork::image(QStringLiteral("hd_mvplay.png")));
    m_isPlaying = false;
}

void HDMovieViewController::keyPressed(int key)
{
    if (key != Qt::Key_Escape)
        return;
    if (m_cacheNotFinish && m_cacheNotFinish->view() && m_cacheNotFinish->view()->superview()) {
        if (m_cacheNotFinish->CancelButton()->isHidden())
            doDelectAlertViewOkBtn(nullptr);
        else
            doDelectAlertViewCancelBtn(nullptr);
        return;
    }
    returnToMain();
}

void HDMovieViewController::voiceChange() { platform::VolumeSink::setVolume(m_voiceSlider->value()); }

void HDMovieViewController::setSystemVolumeToSlider()
{
    if (m_voiceSlider)
        m_voiceSlider->setValue(float(platform::VolumeSink::volume()));
}

void HDMovieViewController::startLookup()
{
    const std::weak_ptr<HDMovieViewController> weak = weak_from_this();
    const MVList item = m_curMVItem;
    const bool connected = ServiceEnvironment::instance()->isNetConnected();
    m_titleLabel->setText(MVAddressResolver::title(item));
    m_lookup = std::thread([weak, item, connected, stop = m_readsStop.get_token()] {
        const MVAddressResolver::Result result = MVAddressResolver::resolve(item, connected, stop);
        platform::performOnMain([weak, result] {
            if (auto self = weak.lock())
                self->lookedUp(result);
        });
    });
}

void HDMovieViewController::lookedUp(const MVAddressResolver::Result& r)
{
    m_isLocal = r.isLocal;
    m_fromOrigin = r.fromOrigin;
    m_mvHash = r.mvHash;
    m_savePath = r.savePath;
    m_getMp4Path = r.keptPath;
    m_isTotal = r.isTotal;
    m_cacheWhole = r.isTotal >= 1.0;
    if (!r.mvHash.isEmpty())
        m_curMVItem.mvHash = r.mvHash;
    m_curMVItem.timelength = r.timelength;
    if (r.offline) {
        showAlertView(QStringLiteral("检测到处于无网络状态，无法播放在线mv"), false);
        return;
    }
    if (r.trackerFailed) {
        // The service gave no playable file: said as the missing network is, with OK to leave.
        showAlertView(QString::fromUtf8(kNoPlayableVideo), false);
        return;
    }
    if (m_isLocal) {
        m_cacheBtn->setImage(MVArtwork::image(QStringLiteral("hd_mvCached.png")));
        m_cacheBtn->setUserInteractionEnabled(false);
    }
    setLength(r.movieLength);
    playMV(r.address);
}

void HDMovieViewController::setLength(int seconds)
{
    m_movieLength = seconds;
    if (seconds > 0)
        m_sliderRightLabel->setText(QLatin1Char('/') + MVAddressResolver::clockText(seconds / 60, seconds % 60));
}

void HDMovieViewController::playMV(const QString& address)
{
    if (m_isClickReturnBtn)
        return;
    if (!address.isEmpty()) {
        m_mvPlayer = MoviePlayer::create();
        const QPointer<HDMovieViewController> self(this);
        MoviePlayer::Listener listener;
        listener.readyToPlay = [self] {
            if (self)
                self->readyToPlay();
        };
        listener.frameShown = [self](const QImage& image) {
            if (!self)
                return;
            self->m_movieView->setImage(image);
            ++self->m_framesShown;
        };
        listener.stateChanged = [self](MoviePlayer::State state) {
            if (self)
                self->stateChanged(state);
        };
        listener.finished = [self](MoviePlayer::FinishReason reason) {
            if (self)
                self->myMovieFinishedCallback(reason);
        };
        m_mvPlayer->setListener(std::move(listener));
        m_mvPlayer->play(address);
        m_startPlayTime = platform::Clock::shared()->nowSeconds();
    } else {
        const QPointer<HDMovieViewController> self(this);
        platform::Clock::shared()->schedule(0, this, [self] {
            if (self)
                self->returnToMain();
        });
    }
    StatisticMgr::statisticMgr()->sendMvActive(m_isLocal);
    RealtimeMonitor::realtimeMonitor()->sendMonitor(41, 1, 0);
    m_isPlaying = true;
    m_timer = platform::Clock::shared()->schedule(kTickMs, this, [this] { getVideoDatas(); });
}

void HDMovieViewController::readyToPlay()
{
    if (m_logo)
        m_logo->setHidden(true);
    m_loadingAni->stopAnimating();
    m_isReady = true;
    // A video from its origin has no cache to keep: neither keep button is offered.
    m_cacheBtn->setHidden(m_fromOrigin);
    m_endSaveBtn->setHidden(m_fromOrigin);
    m_controlView->setUserInteractionEnabled(true);
    m_movieView->setHidden(false);
    view()->bringSubviewToFront(m_playerView);
    showControlsFor(3000);
}

void HDMovieViewController::stateChanged(MoviePlayer::State state)
{
    const bool playing = state == MoviePlayer::State::Playing;
    m_playButton->setImage(MVArtwork::image(playing ? QStringLiteral("hd_mvpause.png") : QStringLiteral("hd_mvplay.png")));
    m_isPlaying = playing;
    if (playing && m_isLoading) {
        m_loadingAni->stopAnimating();
        m_isLoading = false;
    }
}

// The player reports no load state of its own: a video meant to play whose position stood still
// for a whole tick is waiting for its data, and the spinner shows until it moves again.
void HDMovieViewController::followLoadState(double position)
{
    const bool stalled = m_isReady && m_isPlaying && !m_isEnd && position == m_lastPosition;
    m_lastPosition = position;
    if (stalled == m_isLoading)
        return;
    m_isLoading = stalled;
    if (stalled) {
        view()->bringSubviewToFront(m_loadingAni);
        m_loadingAni->startAnimating();
    } else {
        m_loadingAni->stopAnimating();
    }
}

void HDMovieViewController::showControls(bool shown) { m_playerView->setHidden(!shown); }

void HDMovieViewController::showControlsFor(qint64 ms)
{
    showControls(true);
    platform::Clock::shared()->cancel(m_hideTimer);
    m_hideTimer = platform::Clock::shared()->schedule(ms, this, [this] { hideControlView(); });
    m_isNeedHidden = true;
    m_isSecond = true;
}

void HDMovieViewController::hideControls()
{
    platform::Clock::shared()->cancel(m_hideTimer);
    m_hideTimer = 0;
    showControls(false);
    m_isNeedHidden = false;
    m_isSecond = false;
}

void HDMovieViewController::hideControlView()
{
    m_hideTimer = 0;
    if (m_isNeedHidden && m_isSecond)
        hideControls();
}

// A touch on the picture: controls shown with their hide pending (after a touch, or once the
// video is ready) hide at once; otherwise they show and hide again after 5 s. While the video
// loads they show with no hide pending, so a tap then keeps them, the return button too, for 5 s.
void HDMovieViewController::touchesBegan()
{
    if (m_isEnd)
        return;
    if (m_isSecond)
        hideControls();
    else
        showControlsFor(5000);
}

void HDMovieViewController::getVideoDatas()
{
    updateOnMain();
    if (m_movieLength < 1)
        probeAgain();
    m_timer = platform::Clock::shared()->schedule(kTickMs, this, [this] { getVideoDatas(); });
}

// The length read again from the address the player plays, when the first probe found none.
void HDMovieViewController::probeAgain()
{
    if (m_probing.exchange(true) || !m_mvPlayer)
        return;
    if (m_probe.joinable())
        m_probe.join();
    const QString address = m_isLocal ? m_getMp4Path : QString();
    const double known = m_mvPlayer->duration();
    if (known > 0) {
        setLength(int(known));
        m_probing = false;
        return;
    }
    if (address.isEmpty()) {
        m_probing = false;
        return;
    }
    const std::weak_ptr<HDMovieViewController> weak = weak_from_this();
    m_probe = std::thread([weak, address, stop = m_readsStop.get_token()] {
        const double seconds = MoviePlayer::probeDuration(address, stop);
        platform::performOnMain([weak, seconds] {
            if (auto self = weak.lock()) {
                if (seconds > 0)
                    self->setLength(int(seconds));
                self->m_probing = false;
            }
        });
    });
}

// A video held up while it is not playing, with no byte read since the last tick, is reported
// once for the byte count it stands at.
void HDMovieViewController::reportStall()
{
    const std::vector<MoviePlayer::AccessLogEvent> log =
        m_mvPlayer ? m_mvPlayer->accessLog() : std::vector<MoviePlayer::AccessLogEvent>();
    m_bufferTime = 0;
    for (const MoviePlayer::AccessLogEvent& event : log)
        m_bufferTime += event.segmentsDownloadedDuration;
    for (const MoviePlayer::AccessLogEvent& event : log) {
        const qint64 bytes = event.numberOfBytesTransferred;
        if (bytes != m_statistics) {
            m_statistics = bytes;
            continue;
        }
        if (m_statistics > 0 && m_statistics != m_byteLastStatistic && !m_isPlaying) {
            RealtimeMonitor::realtimeMonitor()->sendMonitor(44, 0, 0);
            m_byteLastStatistic = m_statistics;
        }
    }
}

// The proxy's share of the video cached; -1 when it knows none, as for a video from its origin
// (a proxy bound later may hold an older cache of the same video, which this play never wrote).
double HDMovieViewController::proxyFraction() const
{
    if (m_mvHash.isEmpty() || m_fromOrigin)
        return -1.0;
    return double(MVProxyServer::GetDownloadProgressForMvHash(m_mvHash));
}

void HDMovieViewController::updateOnMain()
{
    if (m_movieLength <= 0)
        return;
    if (!m_isLocal) {
        const double p = proxyFraction();
        if (!m_mvHash.isEmpty() && p >= m_isTotal)
            m_isTotal = p + kProgressStep;
        if (!m_mvHash.isEmpty() && p >= 1.0)
            m_cacheWhole = true;
        if (m_isNeedSave) {
            if (m_cacheWhole) {
                m_cacheBtn->setImage(MVArtwork::image(QStringLiteral("hd_mvCached.png")));
                m_cacheBtn->setUserInteractionEnabled(false);
                m_cacheBtn->setHidden(false);
                m_endSaveBtn->setImage(MVArtwork::image(QStringLiteral("hd_finishSaveMV.png")));
                m_endSaveBtn->setUserInteractionEnabled(false);
                m_cacheProgress->setHidden(true);
                if (m_needAlert) {
                    showAlertViewOnMainUI(QStringLiteral("mv已缓存"));
                    m_needAlert = false;
                }
                moveMV();
            } else {
                m_cacheBtn->setHidden(true);
                m_cacheProgress->setText(QStringLiteral("%1%").arg(int(m_isTotal * 100)));
                m_cacheProgress->setHidden(false);
            }
        }
        reportStall();
        m_progressView->setValue(float(m_isTotal));
    } else {
        m_endSaveBtn->setImage(MVArtwork::image(QStringLiteral("hd_finishSaveMV.png")));
        m_endSaveBtn->setUserInteractionEnabled(false);
    }
    const double t = m_mvPlayer ? m_mvPlayer->currentPlaybackTime() : 0;
    followLoadState(t);
    if (t > 0 && !m_isEnd) {
        m_slider->setValue(float(t / m_movieLength));
        const int minute = int(t / 60);
        m_sliderLeftLabel->setText(MVAddressResolver::clockText(minute, int(t - 60 * minute)));
        if (t >= m_movieLength) {
            m_isEnd = true;
            m_mvPlayer->pause();
            showEndScreen();
        }
    }
}

void HDMovieViewController::showEndScreen()
{
    hideControls();
    m_grayView->setHidden(false);
    view()->bringSubviewToFront(m_grayView);
    raiseNotices();
}

// The toast and the dialog stay above whatever they cover: the end screen comes to the front
// after them, and the dialog lies above the toast.
void HDMovieViewController::raiseNotices()
{
    placeToast();
    if (m_mvAlertView)
        view()->bringSubviewToFront(m_mvAlertView);
    if (m_cacheNotFinish && m_cacheNotFinish->view() && m_cacheNotFinish->view()->superview() == view())
        view()->bringSubviewToFront(m_cacheNotFinish->view());
}

// Over the end screen the toast moves above the three buttons, which it would otherwise cover.
void HDMovieViewController::placeToast()
{
    if (!m_mvAlertView)
        return;
    const qreal h = view()->height();
    m_mvAlertView->setFrame((view()->width() - 210) / 2, m_grayView->isHidden() ? toastY(h) : toastOverEndY(h), 210, 79);
}

void HDMovieViewController::sliderValueChanged(double value)
{
    int target = int(value);
    // Through the proxy only the cached part can be reached; the origin serves every part.
    if (!m_isLocal && !m_fromOrigin && value > m_movieLength * m_isTotal)
        target = int(m_movieLength * m_isTotal);
    if (m_movieLength > 0)
        m_slider->setValue(float(double(target) / m_movieLength));
    if (m_mvPlayer)
        m_mvPlayer->setCurrentPlaybackTime(target);
    m_sliderLeftLabel->setText(MVAddressResolver::clockText(target / 60, target % 60));
}

void HDMovieViewController::playAndPause()
{
    if (!m_mvPlayer)
        return;
    if (!m_isPlaying) {
        m_mvPlayer->play();
        m_playButton->setImage(MVArtwork::image(QStringLiteral("hd_mvpause.png")));
        m_isPlaying = true;
    } else {
        m_mvPlayer->pause();
        m_playButton->setImage(MVArtwork::image(QStringLiteral("hd_mvplay.png")));
        m_isPlaying = false;
        m_isSuccess = true;
        sendPlayMVLog();
    }
}

void HDMovieViewController::restartMV()
{
    if (m_mvPlayer) {
        m_mvPlayer->setCurrentPlaybackTime(0);
        m_mvPlayer->play();
    }
    m_grayView->setHidden(true);
    m_isEnd = false;
}

void HDMovieViewController::saveMV(int tag)
{
    if (m_fromOrigin) {
        qCWarning(lcMVScreens) << "a video played from its origin has no cache to keep";
        return;
    }
    if (!m_isNeedSave) {
        showAlertViewOnMainUI(QStringLiteral("mv已添加到缓存队列"));
        if (m_cacheWhole) {
            m_cacheProgress->setHidden(true);
            m_cacheBtn->setImage(MVArtwork::image(QStringLiteral("hd_mvCached.png")));
            m_cacheBtn->setUserInteractionEnabled(false);
            m_cacheBtn->setHidden(false);
        }
    }
    UserActionMgr::shareInstance()->saveMVAction();
    m_isNeedSave = true;
    // The end screen's keep leaves at once only with the whole video; a video still short of
    // bytes is kept once it is whole, as the bar's keep is.
    if (tag == 1 && m_cacheWhole) {
        moveMV();
        showAlertView(QStringLiteral("mv已缓存，请点击确定退出"), false);
    }
}

// Keeps the cached file once: into the MV folder under its hash, a store row and the notice.
void HDMovieViewController::moveMV()
{
    if (m_isSave)
        return;
    if (m_mvHash.isEmpty()) {
        qCWarning(lcMVScreens) << "a video without a hash cannot be kept";
        return;
    }
    const QString folder = MXCommonTools::MVFileDir();
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        MXCommonTools::addSkipBackupAttributeToItemAtPath(folder);
    }
    const QString target = MXCommonTools::MVFilePath(m_mvHash);
    QFile::remove(target);
    if (!QFile::rename(m_savePath, target) && !QFile::copy(m_savePath, target))
        qCWarning(lcMVScreens) << "cannot move the cached video" << m_savePath << "to" << target;
    else
        QFile::remove(m_savePath);
    MVPersistence::shareInstance()->addMVItem(m_curMVItem, m_mvHash);
    RealtimeMonitor::realtimeMonitor()->sendMonitor(48, 1, 0);
    m_isSave = true;
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("mv_cache_change"));
}

void HDMovieViewController::removeMV()
{
    if (!m_savePath.isEmpty())
        QFile::remove(m_savePath);
}

void HDMovieViewController::returnToMain()
{
    m_isClickReturnBtn = true;
    if (!m_isLocal) {
        if (m_isNeedSave && !m_mvHash.isEmpty()) {
            const double p = proxyFraction();
            if (m_isTotal <= p)
                m_isTotal = p;
            if (!m_cacheWhole && p < 1.0) {
                if (m_mvPlayer)
                    m_mvPlayer->pause();
                showAlertView(QStringLiteral("mv正在缓存中，退出将会取消mv缓存"), true);
                return;
            }
        } else if (!m_isNeedSave && m_isTotal >= 1.0) {
            removeMV();
        }
    }
    if (m_mvPlayer)
        m_mvPlayer->stop();
    if (g_isplaymv)
        myMovieFinishedCallback(MoviePlayer::FinishReason::Ended);
}

void HDMovieViewController::doDelectAlertViewOkBtn(ui::Button*)
{
    m_isNeedSave = false;
    if (m_cacheNotFinish)
        m_cacheNotFinish->view()->removeFromSuperview();
    returnToMain();
}

void HDMovieViewController::doDelectAlertViewCancelBtn(ui::Button*)
{
    if (m_mvPlayer) {
        if (m_mvPlayer->currentPlaybackTime() < m_movieLength) {
            m_mvPlayer->play();
        } else {
            m_isEnd = true;
            m_mvPlayer->pause();
            showEndScreen();
        }
    }
    if (m_cacheNotFinish)
        m_cacheNotFinish->view()->removeFromSuperview();
}

void HDMovieViewController::receivePush()
{
    m_isClickReturnBtn = true;
    if (m_isTotal >= 1.0 && !m_isSave)
        removeMV();
    if (m_mvPlayer)
        m_mvPlayer->stop();
    if (g_isplaymv)
        myMovieFinishedCallback(MoviePlayer::FinishReason::Ended);
}

// Every end clears the controls' hide state, the ones the user did not ask for too (the video's
// own end, an error): the controls then stay as they are until a tap.
void HDMovieViewController::myMovieFinishedCallback(MoviePlayer::FinishReason reason)
{
    m_isNeedHidden = false;
    m_isSecond = false;
    if (!m_isClickReturnBtn && g_isplaymv && !m_isEnd
        && (m_framesShown == 0 || (reason != MoviePlayer::FinishReason::UserExited && endedShort())))
        sayNoPlayableVideo();
    if (!m_isClickReturnBtn || !g_isplaymv)
        return;
    platform::Clock::shared()->cancel(m_timer);
    m_timer = 0;
    if (reason == MoviePlayer::FinishReason::PlaybackError) {
        RealtimeMonitor::realtimeMonitor()->sendMonitor(41, 0, 0);
        m_isSuccess = false;
        m_errorCode = 1;
    } else {
        m_isSuccess = true;
        m_errorCode = 0;
    }
    sendPlayMVLog();
    g_isplaymv = false;
    stopObserving();
    m_loadingAni->stopAnimating();
    BackPlayRegisView::initBackPlay();
    g_isEnter = false;
    view()->removeFromSuperview();
    m_covered.lift();
    // The root screen kept its orientation while the player lay over it: it turns now to the
    // window's shape.
    ui::Window::attemptRotationToDeviceOrientation();
    // The player goes once the caller's turn of the main loop is over.
    if (presentedSlot().get() == this) {
        auto keep = std::move(presentedSlot());
        QMetaObject::invokeMethod(qApp, [keep] {}, Qt::QueuedConnection);
    }
}

// The player ended by itself well before the video's length: its answer broke off for good (an
// origin that cuts every answer, or sends nothing more, past what the cache holds). What came
// has played; the position would stand still under a spinner for ever.
bool HDMovieViewController::endedShort() const
{
    // The length shown is a second under the video's own (as the screen ends it), so a video
    // that played to its end has passed it.
    const double length =
        m_movieLength > 0 ? double(m_movieLength.load()) : (m_mvPlayer ? m_mvPlayer->duration() - 1 : 0);
    const double position = m_mvPlayer ? m_mvPlayer->currentPlaybackTime() : 0;
    return length > 0 && position < length;
}

// The player ended before it showed a picture (the answer was no video it could play), or short
// of the video's end (the rest never came). The spinner would turn for ever over a screen that
// waits for nothing, so the screen says so and its OK leaves, as after a failed lookup.
void HDMovieViewController::sayNoPlayableVideo()
{
    qCWarning(lcMVScreens) << "the player ended the video" << m_mvHash << "after" << m_framesShown << "pictures, at"
                           << (m_mvPlayer ? m_mvPlayer->currentPlaybackTime() : 0) << "s of" << m_movieLength.load();
    if (m_mvPlayer)
        m_mvPlayer->pause(); // its clock stands where the pictures ended
    m_loadingAni->stopAnimating();
    m_isLoading = false;
    m_isPlaying = false;
    showAlertView(QString::fromUtf8(kNoPlayableVideo), false);
}

void HDMovieViewController::sendPlayMVLog()
{
    if (!m_mvPlayer)
        return;
    MubixPlayEndAciton record;
    record.songHash = m_mvHash;
    record.playType = 2;
    const double position = m_mvPlayer->currentPlaybackTime();
    record.palyTime = position > 0 ? position : double(m_movieLength.load());
    record.startTime = m_startPlayTime;
    record.sourceFrom = m_fromWhere;
    record.isSuccess = m_isSuccess;
    record.isFromOffLineFile = false;
    record.mediaType = 2;
    record.fileName = m_curMVItem.filename;
    record.singerName = m_curMVItem.singer;
    record.mediaTotalTime = m_movieLength;
    record.bufferTimes = quint32(m_byteLastStatistic);
    record.bufferTime = m_bufferTime;
    record.errorCode = quint32(m_errorCode);
    UserActionMgr::shareInstance()->addUserActionRecord(record);
}

void HDMovieViewController::showAlertViewOnMainUI(const QString& text)
{
    if (m_mvAlertView)
        m_mvAlertView->removeFromSuperview();
    delete m_mvAlertView;
    m_mvAlertView = new ui::ImageView(QRectF(0, 0, 210, 79));
    m_mvAlertView->setBackgroundColor(QColor(0, 0, 0, 102));
    m_mvAlertLabel = new ui::Label(QRectF(15, 0, 180, 79));
    m_mvAlertLabel->setTextAlignment(Qt::AlignCenter);
    m_mvAlertLabel->setNumberOfLines(1);
    m_mvAlertLabel->setTextColor(Qt::white);
    m_mvAlertLabel->setShadowColor(Qt::gray);
    m_mvAlertLabel->setShadowOffset(QPointF(0, 0.5));
    m_mvAlertLabel->setFont(UIFontMXFont::MXFontWithSize(17));
    m_mvAlertLabel->setText(text);
    m_mvAlertView->addSubview(m_mvAlertLabel);
    view()->addSubview(m_mvAlertView);
    raiseNotices();
    platform::Clock::shared()->cancel(m_toastTimer);
    m_toastTimer = platform::Clock::shared()->schedule(3000, this, [this] {
        if (m_mvAlertView)
            m_mvAlertView->setHidden(true);
    });
}

void HDMovieViewController::showAlertView(const QString& text, bool needCancel)
{
    if (m_cacheNotFinish && m_cacheNotFinish->view())
        m_cacheNotFinish->view()->removeFromSuperview();
    m_cacheNotFinish = std::make_unique<HDdelectAlertView>(QStringLiteral("mv"));
    m_cacheNotFinish->setHeadLableStr(QStringLiteral("退出提示"));
    m_cacheNotFinish->MessageLabel()->setText(text);
    m_cacheNotFinish->setDelegate(this);
    if (!needCancel)
        m_cacheNotFinish->sethideCancelBtn();
    m_cacheNotFinish->view()->setFrame(view()->bounds());
    m_cacheNotFinish->view()->setAutoresizingMask(kFill);
    view()->addSubview(m_cacheNotFinish->view());
}
