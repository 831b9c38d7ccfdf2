#pragma once

#include "commonview/HDdelectAlertViewDelegate.h"
#include "library/MVList.h"
#include "playback/MoviePlayer.h"
#include "screens/mv/MVAddressResolver.h"
#include "screens/shell/MubixHDViewController.h"
#include "ui/CoveredViews.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

class ActivityIndicatorView;
struct MVInfo;
class HDdelectAlertView;
class KeyCatcherView;
class PlaySlider;
namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// The full-screen music-video player, shown over the root screen. It pauses the music, finds a
// playable address (a kept file, or the caching loopback proxy fed by the video tracker) on a
// worker thread, plays it, and every second shows how far the proxy has cached the video. The
// user may keep the video once cached (the file moves into the MV folder and the kept-video
// store), seek within the cached part, play, pause and restart, and leave; leaving while a kept
// video still caches asks first, and confirming drops the keep request. Main thread only.
class HDMovieViewController : public MubixHDViewController,
                              public HDdelectAlertViewDelegate,
                              public std::enable_shared_from_this<HDMovieViewController> {
    Q_OBJECT
public:
    static constexpr double kProgressStep = 0.0024787521766663585; // e^-6
    static constexpr qint64 kTickMs = 1000;

    // Opens the player for the item over the root screen, as every opener does.
    static std::shared_ptr<HDMovieViewController> present(const MVList& item, const QString& fromWhere);
    // The player shown now, or null.
    static std::shared_ptr<HDMovieViewController> presented();
    // Lets go of the player shown, at the application's end: its picture and sound threads end
    // here, before the window and the objects they report to go.
    static void dismissPresented();

    HDMovieViewController(const MVList& item, const QString& fromWhere);
    ~HDMovieViewController() override;

    const MVList& item() const { return m_curMVItem; }
    QString fromWhere() const { return m_fromWhere; }
    bool isLocal() const { return m_isLocal; }
    // Played from its origin because the proxy was not there: nothing is cached, nothing kept.
    bool isFromOrigin() const { return m_fromOrigin; }
    QString mvHash() const { return m_mvHash; }
    QString savePath() const { return m_savePath; }
    // The cache file of the tracker's variant (in "mxtemp" of the caches, which is made when
    // missing): the save path and the hash of the player and of its item. The hash becomes a
    // plain file name first.
    void getTempSave(const MVInfo& answer);
    // Where the video is kept: the file named by the hash in the MV folder.
    void getMp4SavePath();
    QString getMp4Path() const { return m_getMp4Path; }
    // The key catcher takes the keys again ("app_enter_foreground").
    void appEnterForeground();
    ui::View* keyCatcher() const;
    int movieLength() const { return m_movieLength; }
    double shownFraction() const { return m_isTotal; }
    bool isPlaying() const { return m_isPlaying; }
    // Whether the play-end record counts the play a success.
    bool isSuccess() const { return m_isSuccess; }
    void setIsSuccess(bool success) { m_isSuccess = success; }
    bool isSave() const { return m_isSave; }
    bool isEnd() const { return m_isEnd; }
    qint64 statistics() const { return m_statistics; }
    qint64 byteLastStatistic() const { return m_byteLastStatistic; }
    int framesShown() const { return m_framesShown; }
    MoviePlayer* moviePlayer() const { return m_mvPlayer.get(); }
    ui::ImageView* movieView() const { return m_movieView; }
    // The controls over the picture: the top bar with the return button, and the bottom bar.
    ui::View* playerView() const { return m_playerView; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::Button* cacheButton() const { return m_cacheBtn; }
    ui::Label* cacheProgress() const { return m_cacheProgress; }
    ui::Label* positionLabel() const { return m_sliderLeftLabel; }
    ui::Label* lengthLabel() const { return m_sliderRightLabel; }
    ui::Label* toastLabel() const { return m_mvAlertLabel; }
    ui::View* endScreen() const { return m_grayView; }
    HDdelectAlertView* dialog() const { return m_cacheNotFinish.get(); }
    ui::ImageView* toastView() const { return m_mvAlertView; }
    PlaySlider* voiceSlider() const { return m_voiceSlider; }
    ui::Button* speakerIcon() const { return m_speakerIcon; }
    ActivityIndicatorView* loadingSpinner() const { return m_loadingAni; }
    ui::Button* endSaveButton() const { return m_endSaveBtn; }

    // The controls.
    void returnToMain();
    void saveMV(int tag);
    void playAndPause();
    void restartMV();
    void sliderValueChanged(double value);
    // One tick's update of progress, keeping and position.
    void updateOnMain();

    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

    // Remote-control events (media keys, MPRIS clients) while the player is shown.
    void remoteControlReceivedWithEvent(int subtype);
    // The window went to the background: the video pauses and stays paused.
    void applicationDidEnterBackground();
    // The keyboard: Escape answers the dialog shown, else leaves as the return button does.
    void keyPressed(int key);
    // The volume slider sets the output volume; the slider shows it when the player opens.
    void voiceChange();
    void setSystemVolumeToSlider();

protected:
    ui::View* loadView() override;
    void viewDidLoad() override;

private:
    void initView();
    void placeCentred();
    void showLoading();
    void registerObservers();
    void startLookup();
    void lookedUp(const MVAddressResolver::Result& result);
    void setLength(int seconds);
    void playMV(const QString& address);
    void readyToPlay();
    void stateChanged(MoviePlayer::State state);
    void getVideoDatas();
    void probeAgain();
    void moveMV();
    void removeMV();
    void receivePush();
    void myMovieFinishedCallback(MoviePlayer::FinishReason reason);
    void sayNoPlayableVideo();
    bool endedShort() const;
    void sendPlayMVLog();
    void showAlertViewOnMainUI(const QString& text);
    void showAlertView(const QString& text, bool needCancel);
    void showEndScreen();
    void raiseNotices();
    void placeToast();
    void followLoadState(double position);
    void reportStall();
    void takeRemoteControl();
    void stopObserving();
    void showControls(bool shown);
    void showControlsFor(qint64 ms);
    void hideControls();
    void hideControlView();
    void touchesBegan();
    double proxyFraction() const;

    MVList m_curMVItem;
    QString m_fromWhere;
    QString m_mvHash;
    QString m_savePath;
    QString m_getMp4Path;
    std::unique_ptr<MoviePlayer> m_mvPlayer;
    std::atomic<int> m_movieLength{0};
    double m_isTotal = 0; // the shown share of the cache, a step ahead of the proxy's
    // Every byte of the video is in the cache: only then may it be kept. The shown share runs a
    // step ahead and reaches 1 while the last bytes may still be missing.
    bool m_cacheWhole = false;
    bool m_isLocal = false;
    bool m_fromOrigin = false;
    bool m_isClickReturnBtn = false;
    bool m_isPlaying = false;
    bool m_isNeedSave = false;
    bool m_isSave = false;
    bool m_needAlert = true;
    bool m_isEnd = false;
    bool m_isSuccess = false;
    int m_errorCode = 0;
    // Bytes the player had read at the last tick, and at the last stall reported.
    qint64 m_statistics = 0;
    qint64 m_byteLastStatistic = 0;
    double m_bufferTime = 0;
    double m_startPlayTime = 0;
    int m_framesShown = 0;
    quint64 m_timer = 0;
    quint64 m_hideTimer = 0;
    quint64 m_toastTimer = 0;
    std::thread m_lookup;
    std::thread m_probe;
    // Asked to stop as the controller goes: the lookup's and the probe's reads of the video's
    // length end at once, so the join waits for no stalled origin.
    std::stop_source m_readsStop;
    std::atomic<bool> m_probing{false};

    ui::View* m_playerView = nullptr;
    ui::View* m_navigationView = nullptr;
    ui::View* m_controlView = nullptr;
    ui::ImageView* m_movieView = nullptr;
    ui::ImageView* m_logo = nullptr;
    ui::Label* m_titleLabel = nullptr;
    ui::Button* m_cacheBtn = nullptr;
    ui::Label* m_cacheProgress = nullptr;
    ui::Button* m_playButton = nullptr;
    PlaySlider* m_progressView = nullptr;
    PlaySlider* m_slider = nullptr;
    ui::Label* m_sliderLeftLabel = nullptr;
    ui::Label* m_sliderRightLabel = nullptr;
    ui::View* m_grayView = nullptr;
    ui::Button* m_endReturn = nullptr;
    ui::Button* m_endRestart = nullptr;
    ui::Button* m_endSaveBtn = nullptr;
    ui::ImageView* m_mvAlertView = nullptr;
    ui::Label* m_mvAlertLabel = nullptr;
    ui::Button* m_speakerIcon = nullptr;
    PlaySlider* m_voiceSlider = nullptr;
    ActivityIndicatorView* m_loadingAni = nullptr;
    KeyCatcherView* m_keyCatcher = nullptr;
    bool m_isReady = false;
    // The controls are either hidden, or shown with their hide pending: a tap moves between the two.
    bool m_isNeedHidden = false;
    bool m_isSecond = false;
    bool m_isLoading = false;
    double m_lastPosition = -1;
    QMetaObject::Connection m_appState;
    std::unique_ptr<HDdelectAlertView> m_cacheNotFinish;
    // The root screen's views beneath the player, unpainted while it shows.
    ui::CoveredViews m_covered;
};
