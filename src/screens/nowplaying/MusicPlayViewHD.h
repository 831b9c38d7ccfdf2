#pragma once

#include "library/SongInfo.h"
#include "lyrics/SongLyricDownLoadLogicThreadDelegate.h"
#include "platform/Clock.h"
#include "screens/nowplaying/PlayBarViewHDDelegate.h"
#include "screens/nowplaying/SearchLyricHDDelegate.h"
#include "screens/nowplaying/SongImageLogicThreadDelegate.h"
#include "ui/CoveredViews.h"
#include "ui/View.h"

#include "library/SongInfo.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace ui
class AddAlertBase;
class MultilineLyric;
class SearchLyricHD;
class PlayBarViewHD;
class SongImageLogicThread;
class TiledImageView;
class SongLyricDownLoadLogicThread;
class TowlineLyric;

// The full-screen now-playing screen: the singer's picture behind everything, the title, the
// lyric in two lines or many, the button row, the right-hand lyric panel (search, offset, layout)
// and a play bar of its own. Five seconds after the full look was last asked for it turns to the
// simplified look (only picture, title and lyric); a tap on the background toggles it. One
// instance for the process; a host shows it with present(host).
class MusicPlayViewHD : public ui::View,
                        public PlayBarViewHDDelegate,
                        public SongImageLogicThreadDelegate,
                        public SongLyricDownLoadLogicThreadDelegate,
                        public SearchLyricHDDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kSimplifyDelayMs = 5000;
    static constexpr double kLookSeconds = 0.25;
    // How a panel comes (drops past its place, settles) and goes (rises while the dimming fades).
    static constexpr double kPanelInSeconds = 0.25;
    static constexpr double kPanelSettleSeconds = 0.2;
    static constexpr qreal kPanelOvershoot = 20;
    static constexpr double kPanelOutSeconds = 0.2;
    static constexpr qreal kPanelRise = 60;
    // The right panel: its size and its two styles (SetRightFuncViewStyle).
    static constexpr qreal kRightPanelWidth = 87;
    static constexpr qreal kRightPanelHeight = 348;
    static constexpr int kRightPanelCompact = 1;
    static constexpr int kRightPanelFull = 2;
    // The heart's tips when the library could not keep the change.
    static inline const QString kFavouriteNotAdded = QStringLiteral("加入\"我喜欢\"列表失败");
    static inline const QString kFavouriteNotRemoved = QStringLiteral("从\"我喜欢\"列表移出失败");

    // The one screen, built on first use at the tablet's landscape size.
    static MusicPlayViewHD* ShareInstance();
    // Forgets the screen (tests); the next use builds a new one.
    static void resetInstance();

    explicit MusicPlayViewHD(const QRectF& frame);
    ~MusicPlayViewHD() override;

    // Presents the screen as a full-screen page over host and marks it presented; Back() takes
    // it away. The page lies beside host, above it in host's superview (the window's root view
    // for the root screen), so that what is later laid on host stays beneath the page; host is
    // covered meanwhile. A host with no superview takes the screen as its top subview.
    void present(ui::View* host);
    // The screen presented now, or null.
    static MusicPlayViewHD* shown();
    // A screen of its own, not the shared one, presented over host; it goes once it leaves host.
    static MusicPlayViewHD* presentNew(ui::View* host);
    void Back();

    void setSimplify(bool simplify);
    bool simplify() const { return m_simplify; }
    // A view that takes touches lies over the screen's own views: a panel, a dialog, the play
    // queue, a sheet or an alert of the window. While one does the simplified look stays away;
    // when the last goes the count to it starts again.
    bool panelOpen() const;
    void setAutoSimplify(bool on) { m_autoSimplify = on; }
    bool autoSimplify() const { return m_autoSimplify; }
    void setLyricType(int type);
    int lyricType() const { return m_lyricType; }
    void setShowNoneTipView(bool show);
    // The right panel's style, faded in 0.25 s: kRightPanelCompact shows only the icon, any other
    // value the full panel. The screen starts in the full style.
    void SetRightFuncViewStyle(int style);
    // The compact style's icon: back to the full style.
    void LargeRightFuncViewEvent();
    void MiniRightFuncViewEvent();
    void ReSongView();
    // Whether the song is among the favourites; false while their list is still being read.
    bool isFavouriteOnceLoaded(const SongInfoPtr& song);
    void ShowVlrTip(const QString& text);
    void SetSingerImage(const QImage& image);

    void ForwardVlrEvent();
    void CarryForwardVlrEvent();
    void ResetVlrTimeEvent();
    void AddOrRemoveLoveEvent();
    // Opens the add-to-list dialog for the current song over the screen.
    void AddtoCollectEvent();
    AddAlertBase* addDialog() const { return m_addDialog.get(); }
    // The download button: the current song goes to the download screens' quality dialog over
    // this screen; an OK there shows "所选歌曲已经添加到下载列表".
    void DownLoadSongEvent();
    // pressed(true) once the user confirmed the dialog. Installed by the download screens.
    using DownloadHandler =
        std::function<void(const SongInfoPtr& song, ui::View* host, std::function<void(bool)> pressed)>;
    static void setDownloadHandler(DownloadHandler handler);
    // Opens the lyric search panel over the screen, filled with the playing song's names.
    void SearchLyricEvent();
    void SetSearchLyricText();
    // Closes the open panel: it rises out with its dimming, then goes with its owner.
    void RemoveAlertViewController();
    // Shows a panel inside the dimming, sliding it in from above the top edge while both fade in.
    // gone, when given, runs once the panel has left the screen (its owner lets it go there).
    void ShowAlertView(ui::View* panel, std::function<void()> gone = {});
    // The open panel's view, or null.
    ui::View* alertView() const { return m_alertView; }
    void receivePushNotificationNeedSkip();
    static void playFirstMusicAfterImport();
    // A short tip over the screen (over the root screen when it is not shown), for 2 s; any
    // thread.
    static void showTipsForPlayView(const QString& text);
    // The share button: hands the screen to the share screens (installed by the application);
    // without a handler it does nothing.
    void ShareEvent();
    static void setShareHandler(std::function<void(MusicPlayViewHD* screen)> handler);
    // A view another screen opens over this one as a panel (the share menu and composer): while it
    // is shown, the simplified look stays away.
    static void markAsPanel(ui::View* view);
    // The song playing now, for a share.
    static SongInfoPtr playingSong();
    // A picture of the whole screen as it shows now (pictures, title, lyric, buttons, play bar;
    // not the panels over it), made off the main thread: the drawing is only recorded here and
    // done hands the picture over on the main thread, unless context is gone by then.
    void takeSharePicture(const QObject* context, std::function<void(const QImage&)> done) const;
    ui::Button* buttonShare() const { return m_buttonShare; }
    ui::Button* buttonCollect() const { return m_buttonCollect; }
    SearchLyricHD* searchPanel() const { return m_searchPanel; }

    // PlayBarViewHDDelegate
    void showPlayList() override;
    void singerBtnClicked() override;
    // SongImageLogicThreadDelegate
    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;
    void SongImageLogicThreadGoesToNet(const std::shared_ptr<SongImageLogicThread>& request) override;
    // SearchLyricHDDelegate
    void SearchLyricHDClose(SearchLyricHD* panel) override;
    void SearchLyricHDSelectionLyric(SearchLyricHD* panel, const LyricSearchContent& lyric) override;
    void SearchLyricHDSelectHeadImage(SearchLyricHD* panel, const QString& image) override;
    // SongLyricDownLoadLogicThreadDelegate
    void SongLyricDownLoadLogicThreadResult(const std::shared_ptr<SongLyricDownLoadLogicThread>& job,
                                            const QString& vlrFileName, int errorCode) override;

    // The pieces, for tests and hosts.
    PlayBarViewHD* playBar() const { return m_playBar; }
    TowlineLyric* twolineLyric() const { return m_twolineLyric; }
    MultilineLyric* multilineLyric() const { return m_multilineLyric; }
    ui::Label* labelTitle() const { return m_labelTitle; }
    ui::Label* lyricTwoViewTips() const { return m_lyricTwoViewTips; }
    ui::Label* lyricMultiViewTips() const { return m_lyricMultiViewTips; }
    ui::View* noneTipView() const { return m_noneTipView; }
    // The veil over the pictures.
    TiledImageView* maskBackView() const { return m_maskBackView; }
    ui::View* bottomView() const { return m_bottomView; }
    ui::View* lyricTwoView() const { return m_lyricTwoView; }
    ui::View* lyricMultiView() const { return m_lyricMultiView; }
    ui::View* topIconView() const { return m_topIconView; }
    ui::View* rightFunctionView() const { return m_rightFunctionView; }
    ui::View* rightMoreView() const { return m_rightMoreView; }
    ui::View* rightIconView() const { return m_rightIconView; }
    ui::Button* buttonLove() const { return m_buttonLove; }
    ui::Button* buttonDownload() const { return m_buttonDownload; }
    ui::Button* btLyricType() const { return m_btLyricType; }
    ui::ImageView* musicImageViewTop() const { return m_musicImageViewTop; }

protected:
    void didMoveToSuperview() override;

private:
    // Shows the kept singer picture of that image-folder name, the song's, decoded off the main
    // thread at the size of the screen, unless another picture is set meanwhile.
    void showSingerPicture(const QString& image, const SongInfoPtr& song);
    // True when the song's own picture is on screen: a restart of that record keeps it.
    bool showsPictureOf(const SongInfoPtr& song) const;
    // The artist of the song's record in the device library, or empty.
    static QString libraryArtist(const SongInfoPtr& song);
    void initView();
    void buildTopIcons();
    void buildRightPanel();
    void buildRightMoreView();
    void buildRightIconView();
    void buildNoneTipView();
    void RegistNotification();
    void NotiPlayStateChange(int cur);
    void showSong(const SongInfoPtr& song);
    void showCurrentSongTitle();
    void showNoMusic();
    void showEnginePosition();
    bool touchTogglesLook(ui::View* touched) const;
    void scheduleSimplify();
    ui::View* openPanel() const;
    bool isPanel(const ui::View* view) const;
    void watchPanels();
    void unwatchPanels();
    void panelsChanged();

    bool m_goesWhenLeaving = false;
    bool m_favouritesLoading = false; // isFavouriteOnceLoaded's read runs
    ui::View* m_backView = nullptr;
    ui::ImageView* m_musicImageView = nullptr;
    ui::ImageView* m_musicImageViewUnder = nullptr;
    ui::ImageView* m_musicImageViewTop = nullptr;
    TiledImageView* m_maskBackView = nullptr;
    ui::View* m_topIconView = nullptr;
    ui::Label* m_labelTitle = nullptr;
    ui::Button* m_buttonLove = nullptr;
    ui::Button* m_buttonCollect = nullptr;
    ui::Button* m_buttonShare = nullptr;
    ui::Button* m_buttonDownload = nullptr;
    ui::View* m_rightFunctionView = nullptr;
    ui::View* m_rightMoreView = nullptr;
    ui::View* m_rightIconView = nullptr;
    ui::Button* m_btLyricType = nullptr;
    ui::View* m_bottomView = nullptr;
    PlayBarViewHD* m_playBar = nullptr;
    ui::View* m_lyricMultiView = nullptr;
    ui::View* m_lyricTwoView = nullptr;
    TowlineLyric* m_twolineLyric = nullptr;
    MultilineLyric* m_multilineLyric = nullptr;
    ui::Label* m_lyricTwoViewTips = nullptr;
    ui::Label* m_lyricMultiViewTips = nullptr;
    ui::View* m_noneTipView = nullptr;
    ui::View* m_alertMaskView = nullptr;
    QPointer<ui::View> m_alertView;
    std::function<void()> m_alertGone;
    ui::TapGestureRecognizer* m_overlayTouchGesture = nullptr;
    SearchLyricHD* m_searchPanel = nullptr;
    std::unique_ptr<AddAlertBase> m_addDialog;
    ui::TapGestureRecognizer* m_simplifyGesture = nullptr;
    std::shared_ptr<SongImageLogicThread> m_songImageThread;
    // Counts the singer pictures set or asked for: a decode that comes back after a newer one is
    // dropped.
    quint64 m_singerImageTicket = 0;
    // The song whose own found picture is on screen; null for the base background or a picture
    // chosen in the lyric search panel.
    SongInfoPtr m_pictureSong;
    std::shared_ptr<SongLyricDownLoadLogicThread> m_lyricDownLoad;
    platform::Clock::TimerId m_simplifyTimer = 0;
    QList<QMetaObject::Connection> m_panelWatch;
    bool m_panelOpen = false;
    ui::CoveredViews m_covered;
    bool m_simplify = true;
    bool m_autoSimplify = true;
    int m_lyricType = 0;
};
