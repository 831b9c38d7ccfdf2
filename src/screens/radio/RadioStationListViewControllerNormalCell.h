#pragma once

#include "ui/Button.h"

#include <memory>

class NowPlayIconWaveView;
struct RadioInfo;
namespace ui {
class Label;
}

// A station tile of the radio tab: the station's icon as the picture, its name on a dark strip
// (normal, 150 x 150) or below a round icon (recommended, 150 x 195), and the wave while its
// radio queue plays. Watches "play_queue_content_changed" for the mark.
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

private:
    void checkPlaying();

    ui::Label* m_labelText = nullptr;
    NowPlayIconWaveView* m_iconOnPlay = nullptr;
    std::shared_ptr<RadioInfo> m_radioInfo;
    bool m_recommended;
    bool m_isOnPlay = false;
};
