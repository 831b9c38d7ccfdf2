#pragma once

#include "screens/nowplaying/SongImageLogicThreadDelegate.h"
#include "ui/View.h"

#include <QImage>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class HDtipsViewController;
class PlayBarViewHDDelegate;
class PlaySlider;
class SongImageLogicThread;
class SongInfo;

// The play bar: the singer's picture, the title, the times or the buffering text, the position
// slider over the download bar, and the play-mode, previous, play/pause, next, volume and queue
// controls. Driven only by the engine's notifications and the user's touches; play, pause and
// the steps go to the play controls, seeks and the mode to the engine. Two bars may live at once
// (the root screen's and the now-playing screen's); they follow the same notifications.
// Add one to a host with: host->addSubview(new PlayBarViewHD(QRectF(0, 0, host->width(), 95)));
class PlayBarViewHD : public ui::View, public SongImageLogicThreadDelegate {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 95;
    // The singer picture is kept as a square of this many pixels.
    static constexpr int kSingerPictureSide = 200;
    // How long the tip naming a new play mode stays.
    static constexpr qint64 kPlayModeTipMs = 1000;
    enum Tag { SingerTag = 101, ModeTag = 102, ListTag = 103, PlayTag = 104, PreTag = 105, NextTag = 106 };

    explicit PlayBarViewHD(const QRectF& frame);
    ~PlayBarViewHD() override;

    void setBarDelegate(PlayBarViewHDDelegate* delegate) { m_barDelegate = delegate; }
    void layoutPortrait();
    void layoutLansape();
    void setBackgroundImage(const QImage& image);
    // Shows a picture the host already has; a null one changes nothing.
    void setPlaybarSingerImage(const QImage& image);

    void barClicked(int tag);
    void playTypeInTouch();
    void setplayType(int mode);
    int modeIndex() const { return m_modeIndex; }
    bool isDragProgressSlider() const { return m_isDragProgressSlider; }

    // The pieces, for hosts and tests.
    ui::ImageView* backgroundImgView() const { return m_backgroundImgView; }
    ui::Button* singerImageShow() const { return m_singerImageShow; }
    ui::Button* playmode() const { return m_playmode; }
    ui::Button* playListBtn() const { return m_playListBtn; }
    ui::Button* playOrPause() const { return m_playOrPause; }
    ui::Button* preBtn() const { return m_preBtn; }
    ui::Button* nextBtn() const { return m_nextBtn; }
    ui::Label* musicTitle() const { return m_musicTitle; }
    ui::Label* curTime() const { return m_curTime; }
    ui::Label* musicTime() const { return m_musicTime; }
    ui::Label* bufferMessage() const { return m_bufferMessage; }
    ui::View* buffer() const { return m_buffer; }
    ui::View* playTime() const { return m_playTime; }
    PlaySlider* progressSlider() const { return m_progressSlider; }
    PlaySlider* voiceSlider() const { return m_voiceSlider; }
    PlaySlider* downloadBar() const { return m_progressView; }

    // "mm:ss", minutes not capped.
    static QString updateTime(int seconds);
    // The picture filling size, centred, the overflow cut.
    static QImage imageWithImage(const QImage& image, const QSize& size);

    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;

private:
    void createViews();
    void registerNotify();
    void playStateChange(int cur, int pre);
    void showPlayProgress(double seconds);
    void updatePlayProgress(double seconds);
    void updateleavesTimeLabel(double seconds);
    void updatecurrentTimeLabel(double seconds);
    void showFailure(const QString& text);
    void isbuff(bool buffering);
    void setMusicTitle(const QString& title);
    void showEmptyTitle();
    void changePlayMode();
    void removeTip();
    void updateDownloadProgress(float value);
    void resetDownloadProgressUI();
    void progressSliderDragBegin();
    void progressSliderDragEnd();
    void playstate(bool play);
    void setSingerImage(const QImage& image);
    void setDefaultSingerImage();
    // True when the song's own found picture is on the bar: a restart of that record keeps it.
    bool showsPictureOf(const std::shared_ptr<SongInfo>& song) const;
    void setImageFrame();
    void setImageFrameDefault();
    void stepButtonPause(ui::Button* button);

    ui::ImageView* m_backgroundImgView = nullptr;
    ui::ImageView* m_playAreaBg = nullptr;
    ui::ImageView* m_userHeadBg = nullptr;
    ui::ImageView* m_singerBgView = nullptr;
    ui::Button* m_singerImageShow = nullptr;
    ui::Label* m_musicTitle = nullptr;
    ui::View* m_buffer = nullptr;
    ui::Label* m_bufferMessage = nullptr;
    ui::View* m_playTime = nullptr;
    ui::Label* m_curTime = nullptr;
    ui::Label* m_musicTime = nullptr;
    ui::Button* m_playmode = nullptr;
    ui::Button* m_playListBtn = nullptr;
    ui::Button* m_playOrPause = nullptr;
    ui::Button* m_preBtn = nullptr;
    ui::Button* m_nextBtn = nullptr;
    ui::Button* m_voiceBtn = nullptr;
    PlaySlider* m_voiceSlider = nullptr;
    PlaySlider* m_progressView = nullptr;
    PlaySlider* m_progressSlider = nullptr;

    PlayBarViewHDDelegate* m_barDelegate = nullptr;
    std::shared_ptr<SongImageLogicThread> m_songImageThread;
    // Counts the singer pictures set or asked for: a decode that comes back after a newer one is
    // dropped.
    quint64 m_singerImageTicket = 0;
    // The song whose found picture the bar shows; null for the default head.
    std::shared_ptr<SongInfo> m_pictureSong;
    // The play-mode tip while it is shown.
    std::unique_ptr<HDtipsViewController> m_tips;
    int m_modeIndex = 0;
    bool m_isDragProgressSlider = false;
    bool m_isDragRelease = false;
    int m_currentplaytime = 0;
    int m_lasttime = 0;
};
