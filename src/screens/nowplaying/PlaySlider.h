#pragma once

#include "ui/Control.h"

#include <QColor>

// A horizontal slider from 0 to 1: a track filled up to the value and a round thumb. A touch
// moves the thumb to the finger and sends ValueChanged while it moves; touch down, drags and the
// release are sent as for any control.
class PlaySlider : public ui::Control {
    Q_OBJECT
public:
    explicit PlaySlider(const QRectF& frame = QRectF());

    float value() const { return m_value; }
    void setValue(float value);
    // Without a thumb the slider is a plain progress bar.
    void setShowsThumb(bool shows) { m_showsThumb = shows; update(); }
    void setMinimumTrackColor(const QColor& color) { m_minimumTrack = color; update(); }
    // A transparent maximum track lets what lies below show through.
    void setMaximumTrackColor(const QColor& color) { m_maximumTrack = color; update(); }

    void touchesBegan(const ui::Touch& touch) override;
    void touchesMoved(const ui::Touch& touch) override;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    void follow(const ui::Touch& touch);

    float m_value = 0;
    bool m_showsThumb = true;
    QColor m_minimumTrack = QColor(0x0e, 0xa9, 0xe4);
    QColor m_maximumTrack = QColor(255, 255, 255, 60);
};
