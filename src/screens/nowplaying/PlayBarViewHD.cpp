/*
 * Shows what the engine plays and turns touches into playback commands. Notifications carry state,
 * position, bytes received, title and volume; nearly all of them are passed to the main thread,
 * where playStateChange and the small update methods change the views. Touches go the other way,
 * to the play manager, the engine or the delegate. The singer's picture takes a path of its own:
 * lookup, decode, then a check that no newer picture was asked for. A drag flag keeps engine
 * positions from moving the slider under the finger.
 */
#include "screens/nowplaying/PlayBarViewHD.h"

#include "commonview/HDtipsViewController.h"
#include "commonview/RootScreen.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/fileengine.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/VolumeSink.h"
#include "playback/PlayFlags.h"
#include "playback/PlayManager.h"
#include "playback/PlayMgr.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "playback/PlayState.h"
#include "playback/UserHandle.h"
#include "playback/musicplayengine.h"
#include "screens/nowplaying/CircleButton.h"
#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/PlayBarViewHDDelegate.h"
#include "screens/nowplaying/PlaySlider.h"
#include "screens/nowplaying/PlayViewImage.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "screens/nowplaying/SongImageLogicThread.h"
#include "settings/ConfigProtocol.h"
#include "settings/PictureDecodeQueue.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

const QString kDefaultHead = QStringLiteral("playbar_userhead_default.png");

ui::Label* textLabel(const QRectF& frame, const QString& text, qreal size, Qt::Alignment alignment)
{
    auto* label = new ui::Label(frame);
    label->setText(text);
    label->setFont(UIFontMXFont::MXFontWithSize(size));
    label->setTextColor(Qt::white);
    label->setShadowColor(Qt::transparent);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(alignment | Qt::AlignVCenter);
    return label;
}

ui::Button* imageButton(const QRectF& frame, const QString& image, int tag)
{
    auto* button = new ui::Button(frame);
    button->setImage(PlayViewImage::named(image));
    button->setTag(tag);
    return button;
}

std::shared_ptr<musicplayengine> engine() { return musicplayengine::CreateSingleton(); }

PlayQueuePtr currentQueue() { return PlayQueueMgr::playQueueMgr()->curPlayQueue(); }

// Frame coordinates such as 30.4 and 33.6 have no exact binary form, so they are compared with a
// small tolerance.
bool near(qreal a, qreal b) { return std::abs(a - b) < 0.001; }

} // namespace

PlayBarViewHD::PlayBarViewHD(const QRectF& frame)
    : ui::View(frame)
{
    // The views must exist before the observers are registered, since the handlers use them
    // without checking for null.
    createViews();
    registerNotify();
    // At launch the remembered song is opened on a thread of its own, whose announcement may come
    // before this bar listens: a bar made after it shows the song as the announcement would.
    const PlayManager* states = engine()->playManager();
    if (states->curPlayState() == PlayStateRestored)
        playStateChange(PlayStateRestored, states->prePlayState());
}

PlayBarViewHD::~PlayBarViewHD()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    // The lookup was given this bar as its delegate, so one still under way is cancelled before
    // the bar goes.
    if (m_songImageThread)
        SongImageLogic::ShareInstance()->CancelGetSongImage(m_songImageThread);
    // The tip lies in the root screen's view, not in the bar, so it would not go with the bar's
    // own subviews.
    removeTip();
}

void PlayBarViewHD::createViews()
{
    setBackgroundColor(Qt::transparent);
    m_backgroundImgView = new ui::ImageView(QRectF(0, -2, width(), height() + 2));
    m_backgroundImgView->setImage(PlayViewImage::named(QStringLiteral("play_bar_bg.png")));
    m_backgroundImgView->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(m_backgroundImgView);
    m_playAreaBg = new ui::ImageView(QRectF(26, 7, 700, 82));
    m_playAreaBg->setImage(PlayViewImage::named(QStringLiteral("playbar_area_bg.png")));
    addSubview(m_playAreaBg);
    m_userHeadBg = new ui::ImageView(QRectF(23, 2, 91, 91));
    m_userHeadBg->setImage(PlayViewImage::named(QStringLiteral("playbar_userhead_nomal.png")));
    addSubview(m_userHeadBg);
    // A fixed placeholder behind the round button. It stays in place when the button shrinks to
    // show a real picture.
    m_singerBgView = new ui::ImageView(QRectF(23, 2, 91, 91));
    m_singerBgView->setImage(PlayViewImage::named(kDefaultHead));
    addSubview(m_singerBgView);
    // The singer's picture is a circle within the ring, as the placeholder is.
    m_singerImageShow = new CircleButton(QRectF(23, 2, 91, 91));
    m_singerImageShow->setImage(PlayViewImage::named(kDefaultHead));
    m_singerImageShow->setTag(SingerTag);
    addSubview(m_singerImageShow);
    m_musicTitle = textLabel(QRectF(119, 39, 410, 15), QStringLiteral("Mubix音乐"), 15, Qt::AlignLeft);
    addSubview(m_musicTitle);
    // This line and m_playTime take turns in nearly the same place under the title: wherever one
    // is shown the other is hidden, as in isbuff().
    m_buffer = new ui::View(QRectF(119, 55, 410, 15));
    m_bufferMessage = textLabel(QRectF(0, 0, 170, 15), QStringLiteral("聆听好音乐"), 12, Qt::AlignLeft);
    m_buffer->addSubview(m_bufferMessage);
    addSubview(m_buffer);
    m_playTime = new ui::View(QRectF(119, 57, 170, 15));
    m_curTime = textLabel(QRectF(0, 0, 35, 15), QStringLiteral("00:00"), 12, Qt::AlignRight);
    m_musicTime = textLabel(QRectF(35, 0, 80, 15), QStringLiteral("/00:00"), 12, Qt::AlignLeft);
    m_playTime->addSubview(m_curTime);
    m_playTime->addSubview(m_musicTime);
    m_playTime->setHidden(true);
    addSubview(m_playTime);
    m_playmode = imageButton(QRectF(540, 43, 30, 30), QStringLiteral("playbar_repeatList_nomal.png"), ModeTag);
    m_playListBtn = imageButton(QRectF(967, 40, 32, 32), QStringLiteral("playbar_playlist_nomal.png"), ListTag);
    m_playOrPause = imageButton(QRectF(648, 11, 75, 75), QStringLiteral("playbar_playbtn_nomal.png"), PlayTag);
    // The pause look is made when a song first plays.
    m_playOrPause->setImage([] { return PlayViewImage::named(QStringLiteral("playbar_pausebtn_nomal.png")); },
                            ui::Control::Selected);
    m_preBtn = imageButton(QRectF(589, 28, 54, 54), QStringLiteral("playbar_prebtn_nomal.png"), PreTag);
    m_nextBtn = imageButton(QRectF(730, 28, 54, 54), QStringLiteral("playbar_nextbtn_nomal.png"), NextTag);
    m_voiceBtn = new ui::Button(QRectF(802, 43, 30, 30));
    m_voiceBtn->setImage(PlayViewImage::named(QStringLiteral("playbar_voice_icon.png")), ui::Control::Disabled);
    m_voiceBtn->setEnabled(false);
    m_voiceSlider = new PlaySlider(QRectF(836, 43, 112, 27));
    m_progressView = new PlaySlider(QRectF(121, 14, 517, 9));
    m_progressView->setShowsThumb(false);
    // This slider only displays the downloaded part. It lies under m_progressSlider, whose
    // transparent maximum track lets the fill show through and which takes the touches.
    m_progressView->setUserInteractionEnabled(false);
    m_progressView->setMinimumTrackColor(QColor(255, 255, 255, 110));
    m_progressSlider = new PlaySlider(QRectF(119, 5, 523, 27));
    m_progressSlider->setMaximumTrackColor(Qt::transparent);
    // The order of this list is the stacking order: m_progressView has to come before
    // m_progressSlider to lie beneath it.
    for (ui::View* v :
         {static_cast<ui::View*>(m_playmode), static_cast<ui::View*>(m_playListBtn),
          static_cast<ui::View*>(m_playOrPause), static_cast<ui::View*>(m_preBtn), static_cast<ui::View*>(m_nextBtn),
          static_cast<ui::View*>(m_voiceBtn), static_cast<ui::View*>(m_voiceSlider),
          static_cast<ui::View*>(m_progressView), static_cast<ui::View*>(m_progressSlider)})
        addSubview(v);

    for (ui::Button* button : {m_singerImageShow, m_playListBtn, m_playOrPause, m_preBtn, m_nextBtn}) {
        // The tag is copied into the handler, so one barClicked() serves the five buttons.
        const int tag = button->tag();
        button->addTarget(
            ui::Control::TouchUpInside, [this, tag] { barClicked(tag); }, this);
    }
    m_playmode->addTarget(
        ui::Control::TouchUpInside, [this] { playTypeInTouch(); }, this);
    m_voiceSlider->addTarget(
        ui::Control::ValueChanged, [this] { platform::VolumeSink::setVolume(m_voiceSlider->value()); }, this);
    // This is bound to every event of the slider, so it may run many times in one drag;
    // progressSliderDragBegin() therefore only sets flags and can be repeated without harm.
    m_progressSlider->addTarget(
        ui::Control::AllEvents, [this] { progressSliderDragBegin(); }, this);
    m_progressSlider->addTarget(
        ui::Control::TouchUpInside | ui::Control::TouchUpOutside, [this] { progressSliderDragEnd(); }, this);

    // Applies the saved mode to the engine as well as to the button, so both start out agreeing.
    setplayType(ConfigProtocol::playMode());
    m_voiceSlider->setValue(float(platform::VolumeSink::volume()));
    engine()->setSendProgressPerSec(true);
}

void PlayBarViewHD::registerNotify()
{
    auto center = platform::NotificationCenter::defaultCenter();
    // The handlers hold this guarded pointer instead of a bare this, because the work they pass on
    // may run after the bar is gone.
    QPointer<PlayBarViewHD> self(this);
    // Posters use any thread: every change of a view happens on the main thread.
    const auto onMain = [self](std::function<void(PlayBarViewHD&)> work) {
        // The pointer is tested when the work runs, not when it is handed over: the bar can go
        // between the two.
        platform::performOnMain([self, work] {
            if (self)
                work(*self);
        });
    };
    // A volume set by a client of the session bus or by the other bar moves this bar's slider.
    center->addObserver(QLatin1String(platform::VolumeSink::kChanged), this,
                        [onMain](const QString&, const QVariantMap& info) {
                            const float volume = info.value(QStringLiteral("volume")).toFloat();
                            onMain([volume](PlayBarViewHD& bar) { bar.m_voiceSlider->setValue(volume); });
                        });
    center->addObserver(QStringLiteral("PLAY_PROGRSS"), this, [onMain](const QString&, const QVariantMap& info) {
        const double seconds = info.value(QStringLiteral("CurDuration")).toDouble();
        // A negative position is dropped here and never reaches the labels.
        if (seconds >= 0)
            onMain([seconds](PlayBarViewHD& bar) { bar.showPlayProgress(seconds); });
    });
    center->addObserver(QStringLiteral("cache_progress_finished"), this, [onMain](const QString&, const QVariantMap&) {
        if (!engine()->IsPlayOnline())
            onMain([](PlayBarViewHD& bar) { bar.m_progressView->setValue(0); });
    });
    center->addObserver(QStringLiteral("PALY_INFO"), this, [onMain](const QString&, const QVariantMap& info) {
        if (info.value(QStringLiteral("object")).toInt() != PlayInfoBytesArrived)
            return;
        const auto e = engine();
        // An unknown length of 0 would divide by zero. With 300000 of 1200000 bytes received the
        // fraction is 0.25; the casts keep the division from being done in whole numbers.
        if (e->fileLength() > 0) {
            const float fraction = float(e->curReceiveLength()) / float(e->fileLength());
            onMain([fraction](PlayBarViewHD& bar) { bar.updateDownloadProgress(fraction); });
        }
    });
    center->addObserver(QStringLiteral("PALY_STATE"), this, [onMain](const QString&, const QVariantMap& info) {
        // Both states are copied from the notice, so the main thread handles the change that was
        // posted even if the engine has moved on since.
        const int cur = info.value(QStringLiteral("CurState")).toInt();
        const int pre = info.value(QStringLiteral("PreState")).toInt();
        onMain([cur, pre](PlayBarViewHD& bar) { bar.playStateChange(cur, pre); });
    });
    center->addObserver(QStringLiteral("show_current_song_title"), this,
                        [onMain](const QString&, const QVariantMap& info) {
                            const QVariant title = info.value(QStringLiteral("object"));
                            if (title.isNull())
                                return;
                            onMain([text = title.toString()](PlayBarViewHD& bar) {
                                // A restart of the same record (repeat one) keeps its picture
                                // rather than blinking the default head.
                                if (!bar.showsPictureOf(currentQueueSong()))
                                    bar.setDefaultSingerImage();
                                bar.setMusicTitle(text);
                                bar.resetDownloadProgressUI();
                            });
                        });
    center->addObserver(QStringLiteral("play_mode_disable"), this, [onMain](const QString&, const QVariantMap&) {
        onMain([](PlayBarViewHD& bar) { bar.m_playmode->setEnabled(false); });
    });
    center->addObserver(QStringLiteral("play_mode_enable"), this, [onMain](const QString&, const QVariantMap&) {
        onMain([](PlayBarViewHD& bar) { bar.m_playmode->setEnabled(true); });
    });
    center->addObserver(QStringLiteral("change_play_mode"), this, [onMain](const QString&, const QVariantMap&) {
        onMain([](PlayBarViewHD& bar) { bar.changePlayMode(); });
    });
    center->addObserver(QStringLiteral("slider_value_change"), this, [onMain](const QString&, const QVariantMap& info) {
        const double seconds = info.value(QStringLiteral("object")).toDouble();
        // The notice posted at the end of a drag arrives here too, so every bar that listens moves
        // to the new position, not just the one that was dragged.
        onMain([seconds](PlayBarViewHD& bar) {
            bar.updatecurrentTimeLabel(seconds);
            bar.updatePlayProgress(seconds);
        });
    });
    // This handler touches no view, so it runs directly on the posting thread.
    center->addObserver(QStringLiteral("radio_song_request_fail"), this, [](const QString&, const QVariantMap&) {
        PlayMgr::shareInstance()->setCasualListenLastRequestCount(0);
    });
    center->addObserver(QStringLiteral("show_music_title"), this, [onMain](const QString&, const QVariantMap&) {
        // The empty title makes setMusicTitle() put back the bar's idle texts.
        onMain([](PlayBarViewHD& bar) {
            bar.setDefaultSingerImage();
            bar.setMusicTitle(QString());
        });
    });
}

void PlayBarViewHD::playStateChange(int cur, int pre)
{
    const auto e = engine();
    // The remembered song of the last run is shown as a song that began, without its sound.
    const bool restored = cur == PlayStateRestored;
    if (e->isSongPlayBegin() || restored) {
        // Cancelling the earlier lookup and keeping the new request leaves one lookup that counts;
        // SongImageLogicThreadResult() compares against it.
        auto logic = SongImageLogic::ShareInstance();
        logic->CancelGetSongImage(m_songImageThread);
        m_songImageThread = logic->GetSongImage(currentQueueSong(), this);
    }
    const bool online = e->IsPlayOnline();
    if (restored) {
        const SongInfoPtr song = currentQueueSong();
        m_curTime->setText(updateTime(0));
        // A remembered song of 245 seconds reads "/04:05"; without a song the length reads
        // "/00:00".
        m_musicTime->setText(QStringLiteral("/") + updateTime(song ? int(song->duration()) : 0));
        m_progressSlider->setValue(0);
        isbuff(false);
    } else if (cur == PlayStateSongChosen) {
        m_curTime->setText(QStringLiteral("00:00"));
        m_musicTime->setText(QStringLiteral("/00:00"));
        m_progressSlider->setValue(0);
        g_isFirstPlayLocalMusic = false;
    } else if (((pre == PlayStateNone || pre == PlayStateStopped || pre == PlayStateSongStarts)
                && cur == PlayStatePlaying && !online)
               || cur == PlayStateFirstSound) {
        // Sound begins here: a local song starts playing from none, stopped or starting, or the
        // engine reports the first sound. Resuming after a pause does not match and takes the
        // plain playing branch below, which only changes the button. The same holds for an online
        // song that reports playing, so its buffering text stays until the first sound or a moving
        // position.
        e->setNeedProgress(true);
        // A drag left over from the song before would otherwise make updatePlayProgress() ignore
        // the new song's positions.
        m_isDragProgressSlider = false;
        m_playOrPause->setSelected(true);
        isbuff(false);
    } else if (cur == PlayStateSongStarts) {
    } else if (cur == PlayStatePlaying) {
        m_playOrPause->setSelected(true);
    } else if (cur == PlayStatePaused || cur == PlayStateStopped) {
        m_playOrPause->setSelected(false);
    } else if (cur == PlayStateLocalEnded) {
        e->setNeedProgress(false);
        m_playOrPause->setSelected(false);
    } else if (cur == PlayStateBufferBegins || cur == PlayStateBufferProgress) {
        isbuff(true);
    } else if (cur == PlayStateOnlineFailed) {
        showFailure(musicplayengine::stringForErrorCode(e->lastErrorCode()));
    } else if (cur == PlayStateNoURL) {
        // The song's address could not be had (the tracker failed, refused or answered what
        // cannot be read): nothing was streamed, and without this the bar would sit at 00:00
        // until the queue moves on.
        showFailure(musicplayengine::stringForErrorCode(musicplayengine::AS_NETWORK_CONNECTION_FAILED));
    }
}

// The stream failed: what the engine knows of it takes the place of the buffering text.
void PlayBarViewHD::showFailure(const QString& text)
{
    // The button goes back to its play look, so the next tap asks to play, since barClicked()
    // requests the opposite of what is shown.
    m_playOrPause->setSelected(false);
    m_buffer->setHidden(false);
    m_playTime->setHidden(true);
    m_bufferMessage->setText(text);
}

void PlayBarViewHD::isbuff(bool buffering)
{
    m_buffer->setHidden(!buffering);
    m_playTime->setHidden(buffering);
    if (!buffering)
        return;
    const auto e = engine();
    const int filled = e->filledBufferCount();
    const int total = e->totalBufferCount();
    QString text = QStringLiteral("正在缓冲");
    // The percentage is left out while no buffer is filled, and also at the very start of a song
    // once a quarter of the file has arrived. Otherwise 3 filled buffers of 16 give 18.75, cut to
    // 18%, and the figure is capped at 100.
    if (!(int(e->lastProgress()) == 0 && e->curReceiveLength() >= e->fileLength() / 4) && filled >= 1)
        text = QStringLiteral("正在缓冲:%1%").arg(qMin(100, int(double(filled) * 100 / total)));
    m_bufferMessage->setText(text);
}

void PlayBarViewHD::showPlayProgress(double seconds)
{
    updatePlayProgress(seconds);
    updateleavesTimeLabel(seconds);
    updatecurrentTimeLabel(seconds);
}

void PlayBarViewHD::updatePlayProgress(double seconds)
{
    // A position with no player behind it (nothing loaded yet) is not the song's.
    if (m_isDragProgressSlider || engine()->IsAudioNil())
        return;
    const double duration = engine()->audioDuration();
    // Zero is handled before the length is looked at, so the slider can return to the start while
    // the length is still unknown. It also leaves the buffering text alone, as nothing has been
    // heard yet.
    if (seconds == 0) {
        m_progressSlider->setValue(0);
    } else if (duration > 0) {
        // 60 seconds into a song of 240 sets the slider to 0.25.
        m_progressSlider->setValue(float(seconds / duration));
        // A position that moves means the song is sounding, so the time replaces a buffering or
        // failure text still on show.
        m_buffer->setHidden(true);
        m_playTime->setHidden(false);
    }
}

void PlayBarViewHD::updateleavesTimeLabel(double seconds)
{
    // At the position 0 (a song at its start, or moved back to it) the length reads 00:00 too.
    const int whole = int(engine()->audioDuration());
    m_currentplaytime = int(seconds);
    m_lasttime = seconds == 0 ? 0 : whole;
    // A position past the known length leaves the label as it was. At 30 of 245 seconds it shows
    // the full length, "/04:05", not the time left.
    if (m_currentplaytime <= whole)
        m_musicTime->setText(QStringLiteral("/") + updateTime(m_lasttime));
}

void PlayBarViewHD::updatecurrentTimeLabel(double seconds)
{
    m_currentplaytime = int(seconds);
    // Compared in whole seconds, so the last second of a song still shows; anything beyond the
    // length keeps the earlier text.
    if (m_currentplaytime <= int(engine()->audioDuration()))
        m_curTime->setText(updateTime(m_currentplaytime));
}

QString PlayBarViewHD::updateTime(int seconds)
{
    const auto part = [](int n) { return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n); };
    // 245 gives "04:05". Minutes are not folded into hours, so 3725 gives "62:05".
    return part(seconds / 60) + u':' + part(seconds % 60);
}

void PlayBarViewHD::setMusicTitle(const QString& title)
{
    if (!title.isEmpty()) {
        m_musicTitle->setText(title);
        m_buffer->setHidden(true);
        m_playTime->setHidden(false);
        return;
    }
    // isbuff() shows the message line but writes a buffering text into it, so showEmptyTitle() has
    // to come after it to put the idle text there.
    isbuff(true);
    showEmptyTitle();
}

void PlayBarViewHD::showEmptyTitle()
{
    m_musicTitle->setText(QStringLiteral("Mubix音乐"));
    m_bufferMessage->setText(QStringLiteral("聆听好音乐"));
}

void PlayBarViewHD::barClicked(int tag)
{
    switch (tag) {
    case SingerTag:
        if (m_barDelegate)
            m_barDelegate->singerBtnClicked();
        break;
    case ListTag:
        if (m_barDelegate)
            m_barDelegate->showPlayList();
        break;
    // A selected button shows the pause look, so a tap asks for the opposite of the present look.
    case PlayTag: playstate(!m_playOrPause->isSelected()); break;
    case PreTag:
        stepButtonPause(m_preBtn);
        PlayMgr::shareInstance()->playPreMusic(true);
        break;
    case NextTag:
        stepButtonPause(m_nextBtn);
        PlayMgr::shareInstance()->playNextMusic(true);
        break;
    default: break;
    }
}

// A step button ignores touches for a second after a tap.
void PlayBarViewHD::stepButtonPause(ui::Button* button)
{
    // This keeps quick repeated taps from skipping several songs. Each step button is blocked by
    // itself, so the other one still answers.
    button->setUserInteractionEnabled(false);
    QPointer<ui::Button> guarded(button);
    platform::Clock::shared()->schedule(1000, this, [guarded] {
        if (guarded)
            guarded->setUserInteractionEnabled(true);
    });
}

void PlayBarViewHD::playstate(bool play)
{
    auto handle = UserHandle::userHandle();
    // The reasons for a pause are recorded before PlayOrPause() is called. A tap to pause sets the
    // user's flag, a tap to play clears it, and both clear the headset and interruption flags, so
    // the user's choice replaces those.
    handle->setPausePlayByUser(!play);
    handle->setPausePlayByUnplugHeadset(false);
    handle->setPausePlayByInterruption(false);
    // The look changes at once with the tap; later state changes set it again in
    // playStateChange().
    m_playOrPause->setSelected(play);
    PlayMgr::shareInstance()->PlayOrPause();
}

void PlayBarViewHD::playTypeInTouch()
{
    // A radio list ignores the mode button.
    if (g_playListType == PlayListRadio)
        return;
    // Posted rather than called directly, so that every bar that listens changes its mode, this
    // one included.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("change_play_mode"));
}

void PlayBarViewHD::changePlayMode()
{
    // Steps 0, 1, 2 and back to 0 from the bar's own index. Stepping the saved mode instead would
    // advance it once for each bar that hears the same notice.
    const int mode = (m_modeIndex + 1) % 3;
    static const char* const tips[] = {"列表循环", "随机播放", "单曲循环"};
    qCInfo(lcNowPlaying, "模式：%d", mode);
    // An overlay of the bar's own: the application's bubble would take an import's sheet of the
    // add worker with it. The removal is not cancelled by a newer tip: it takes whichever is shown.
    removeTip();
    m_tips = std::make_unique<HDtipsViewController>();
    m_tips->setTipNormalTypeAndContent(QString::fromUtf8(tips[mode]));
    // Without a root screen no tip is shown, but the mode still changes below.
    if (ui::View* root = RootScreen::view())
        m_tips->showTipView(root);
    platform::Clock::shared()->schedule(kPlayModeTipMs, this, [this] { removeTip(); });
    setplayType(mode);
}

void PlayBarViewHD::removeTip()
{
    // Called before each new tip, by the timer and by the destructor, so finding no tip is a
    // normal case.
    if (!m_tips)
        return;
    m_tips->removeTipView();
    m_tips.reset();
}

void PlayBarViewHD::setplayType(int mode)
{
    // Only the three modes exist; anything else is taken as the list loop.
    if (mode < 0 || mode > 2)
        mode = 0;
    static const char* const images[] = {"playbar_repeatList_nomal.png", "playbar_randPlay_nomal.png",
                                         "playbar_repeatOne_nomal.png"};
    m_playmode->setImage(PlayViewImage::named(QString::fromLatin1(images[mode])));
    // The bar's index, the engine and the saved setting are written together, so they hold the
    // same mode after each call, including one where an unknown value became 0.
    m_modeIndex = mode;
    engine()->setPlayMode(mode);
    ConfigProtocol::setPlayMode(mode);
}

void PlayBarViewHD::updateDownloadProgress(float value) { m_progressView->setValue(qBound(0.0f, value, 1.0f)); }

void PlayBarViewHD::resetDownloadProgressUI()
{
    const auto e = engine();
    // Bytes of an online song may have arrived before its title does; the fill they produced is
    // kept. In the other cases the bar starts again from empty.
    if (!e->IsPlayOnline() || e->curReceiveLength() < 1)
        m_progressView->setValue(0);
}

void PlayBarViewHD::progressSliderDragBegin()
{
    const PlayQueuePtr queue = currentQueue();
    // With an empty queue the drag flag stays unset, so the release does not seek.
    if (!queue || queue->songCount() <= 0)
        return;
    // From here on updatePlayProgress() leaves the slider to the finger, and the engine is told
    // that progress is not needed until the release.
    m_isDragProgressSlider = true;
    m_isDragRelease = false;
    engine()->setNeedProgress(false);
}

void PlayBarViewHD::progressSliderDragEnd()
{
    m_isDragRelease = true;
    const auto e = engine();
    // The slider holds a fraction: 0.5 of a 240-second song is 120 seconds. It is worked out once,
    // so the seek and the notice use the same position.
    const double seconds = double(m_progressSlider->value()) * e->audioDuration();
    const auto announce = [seconds] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("slider_value_change"),
                                                            {{QStringLiteral("object"), seconds}});
    };
    // No drag was accepted, so the position is only announced and the engine is not moved.
    if (!m_isDragProgressSlider) {
        announce();
    } else if (m_progressSlider->value() < 1.0f) {
        e->setAudioCurTime(seconds);
        // The flag is cleared before the notice goes out, because updatePlayProgress() would drop
        // the new position while it is set. Progress is asked for again last, after the seek.
        m_isDragProgressSlider = false;
        announce();
        e->setNeedProgress(true);
    } else {
        // Progress was turned off when the drag began and is not turned on here; playStateChange()
        // does that when the next song sounds.
        m_isDragProgressSlider = false;
        // The end of the slider is the end of the song: the next one starts as if it had ended.
        platform::AppThreads::start([] {
            // The work captures nothing of the bar, so it can finish after the bar is gone. The
            // audio is stopped before the queue moves on, and false is passed where the step
            // button passes true.
            engine()->justStopAudio();
            PlayMgr::shareInstance()->playNextMusic(false);
        });
    }
}

void PlayBarViewHD::SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request,
                                               const QString& image, int error)
{
    // An answer to a request that has since been replaced belongs to an earlier song and is
    // dropped.
    if (request != m_songImageThread)
        return;
    // The request is finished, so neither the destructor nor the next song has anything left to
    // cancel.
    m_songImageThread.reset();
    if (error != 0) {
        setDefaultSingerImage();
        return;
    }
    // Decoded off the main thread; a picture set meanwhile (another song's) wins over it.
    const quint64 ticket = ++m_singerImageTicket;
    const QSize side(kSingerPictureSide, kSingerPictureSide);
    PictureDecodeQueue::decodeFile(fileengine::pathFromImagePath(image), side, this,
                                   [this, ticket, side, song = request->song()](const QImage& picture) {
                                       // setDefaultSingerImage() and later lookups raise the
                                       // count, so a decode that started before them no longer
                                       // matches and cannot replace the newer picture.
                                       if (ticket != m_singerImageTicket)
                                           return;
                                       if (picture.isNull()) {
                                           setDefaultSingerImage();
                                           return;
                                       }
                                       setSingerImage(imageWithImage(picture, side));
                                       // The song comes from the request, not from the queue,
                                       // which may have moved on during the decode. It is set only
                                       // once its picture is really shown, since showsPictureOf()
                                       // relies on it.
                                       m_pictureSong = song;
                                   });
}

void PlayBarViewHD::setBackgroundImage(const QImage& image)
{
    if (!image.isNull())
        m_backgroundImgView->setImage(image);
}

// The host's picture may have any size: it fills the circle as a looked-up one does.
void PlayBarViewHD::setPlaybarSingerImage(const QImage& image)
{
    if (!image.isNull())
        setSingerImage(imageWithImage(image, QSize(kSingerPictureSide, kSingerPictureSide)));
}

void PlayBarViewHD::setSingerImage(const QImage& image)
{
    // The button has to shrink first: a real picture sits inside the ring at 70 by 70, while the
    // default head fills 91 by 91.
    setImageFrame();
    if (!image.isNull())
        m_singerImageShow->setImage(image);
}

void PlayBarViewHD::setDefaultSingerImage()
{
    // Raising the count makes a decode still running come back stale, so it cannot cover the
    // default head set here.
    ++m_singerImageTicket;
    m_pictureSong.reset();
    setImageFrameDefault();
    m_singerImageShow->setImage(PlayViewImage::named(kDefaultHead));
}

bool PlayBarViewHD::showsPictureOf(const SongInfoPtr& song) const
{
    // Without the first test a null song would match when no song's picture is on show, as both
    // would be null.
    return song && song == m_pictureSong;
}

void PlayBarViewHD::setImageFrameDefault()
{
    // The button's x is the only record of the layout: 20 or 30.4 means portrait, 23 or 33.6
    // landscape. A change to one of these numbers has to be made in both frame methods and both
    // layout methods.
    const qreal x = m_singerImageShow->frame().x();
    m_singerImageShow->setFrame(near(x, 20) || near(x, 30.4) ? 20 : 23, 2, 91, 91);
}

void PlayBarViewHD::setImageFrame()
{
    const qreal x = m_singerImageShow->frame().x();
    // The smaller picture keeps the centre of the ring to within a tenth of a point: 33.6 + 35 is
    // 68.6, against 23 + 45.5, which is 68.5.
    m_singerImageShow->setFrame(near(x, 20) || near(x, 30.4) ? 30.4 : 33.6, 12.4, 70, 70);
}

void PlayBarViewHD::layoutPortrait()
{
    const QRectF f = m_singerImageShow->frame();
    // The width tells which picture is on show: 91 is the default head, anything else a real
    // picture. Only the place changes, so turning the tablet keeps the picture and its size.
    m_singerImageShow->setFrame(QRectF(near(f.width(), 91) ? QPointF(20, 2) : QPointF(30.4, 12.4), f.size()));
    m_userHeadBg->setFrame(20, 2, 91, 91);
    m_singerBgView->setFrame(20, 2, 91, 91);
    m_playAreaBg->setFrame(23, 7, 480, 82);
    m_musicTitle->setFrame(117, 39, 170, 15);
    m_buffer->setFrame(117, 57, 170, 15);
    m_playTime->setFrame(117, 55, 170, 15);
    m_playmode->setFrame(325, 43, 30, 30);
    m_preBtn->setFrame(367, 28, 54, 54);
    m_playOrPause->setFrame(426, 11, 75, 75);
    m_nextBtn->setFrame(508, 28, 54, 54);
    m_voiceBtn->setFrame(578, 43, 30, 30);
    m_voiceSlider->setFrame(612, 43, 92, 27);
    m_playListBtn->setFrame(713, 40, 32, 32);
    m_progressSlider->setFrame(117, 5, 308, 27);
    m_progressView->setFrame(120, 14, 302, 9);
}

void PlayBarViewHD::layoutLansape()
{
    const QRectF f = m_singerImageShow->frame();
    // The same test as in layoutPortrait(), with the landscape places. The x chosen here is what
    // the frame methods read later to recognise landscape.
    m_singerImageShow->setFrame(QRectF(near(f.width(), 91) ? QPointF(23, 2) : QPointF(33.6, 12.4), f.size()));
    m_userHeadBg->setFrame(23, 2, 91, 91);
    m_singerBgView->setFrame(23, 2, 91, 91);
    m_playAreaBg->setFrame(26, 7, 700, 82);
    m_musicTitle->setFrame(119, 39, 410, 15);
    m_buffer->setFrame(119, 57, 410, 15);
    m_playTime->setFrame(119, 55, 170, 15);
    m_playmode->setFrame(540, 43, 30, 30);
    m_preBtn->setFrame(589, 28, 54, 54);
    m_playOrPause->setFrame(648, 11, 75, 75);
    m_nextBtn->setFrame(730, 28, 54, 54);
    m_voiceBtn->setFrame(802, 43, 30, 30);
    m_voiceSlider->setFrame(836, 43, 112, 27);
    m_playListBtn->setFrame(966, 40, 32, 32);
    m_progressSlider->setFrame(119, 5, 523, 27);
    m_progressView->setFrame(121, 14, 517, 9);
}

QImage PlayBarViewHD::imageWithImage(const QImage& image, const QSize& size)
{
    // The result has no transparency: see-through parts of the picture come out over black.
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    if (image.size() == size) {
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
        return out;
    }
    // The picture must not be empty, as its sides are divisors; the callers here turn a null image
    // away first.
    const qreal w = qreal(size.width()) / image.width();
    const qreal h = qreal(size.height()) / image.height();
    // The larger factor fills the whole target and lets the excess fall outside. A 400 by 200
    // picture for a 100 by 100 target has factors 0.25 and 0.5, so it is drawn at 200 by 100 from
    // x = -50, losing 50 on each side.
    const qreal f = qMax(w, h);
    const QSizeF drawn = QSizeF(image.size()) * f;
    QPointF at(0, 0);
    // Only the side that overflows is centred; with equal factors the picture fits exactly and
    // stays at the origin.
    if (w > h)
        at.setY((size.height() - drawn.height()) * 0.5);
    else if (w < h)
        at.setX((size.width() - drawn.width()) * 0.5);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(at, drawn), image);
    return out;
}
