#pragma once

#include "ui/Button.h"

#include <memory>

class NowPlayIconWaveView;
struct RadioInfo;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// A station tile of the radio tab: the station's icon as the picture with its name on a dark
// strip (normal, 150 x 150), or a round icon on a backdrop with the name below (recommended,
// 150 x 195, where only the round icon takes taps), and the wave while its radio queue plays.
// Watches "play_queue_content_changed" for the mark.
class RadioStationListViewControllerNormalCell : public ui::Button {
    Q_OBJECT
public:
    RadioStationListViewControllerNormalCell(const QRectF& frame, bool recommended);
    ~RadioStationListViewControllerNormalCell() override;

    void setRadioInfo(const std::shared_ptr<RadioInfo>& radio);
    std::shared_ptr<RadioInfo> radioInfo() const { return m_radioInfo; }
    void setStationImage(const QImage& image);
    void setIsOnPlay(bool onPlay);
    bool isOnPlay() const { return m_isOnPlay; }
    ui::Label* labelText() const { return m_labelText; }
    // The control whose taps start the station: the round icon of a recommended tile, else the
    // tile itself.
    ui::Button* tapTarget();
    // The picture shown, as it is drawn (cut to a circle on a recommended tile).
    QImage stationImage() const;

private:
    void buildRecommendedLook();
    void checkPlaying();

    ui::Label* m_labelText = nullptr;
    ui::ImageView* m_iconBackImgView = nullptr;
    ui::Button* m_imageButton = nullptr;
    NowPlayIconWaveView* m_iconOnPlay = nullptr;
    std::shared_ptr<RadioInfo> m_radioInfo;
    bool m_recommended;
    bool m_isOnPlay = false;
};
