#pragma once

#include "ui/Control.h"

namespace ui {
class ImageView;
}

// An on/off switch drawn from four images: an on track, an off track, a knob and a mask over
// everything, clipped to a pill. A tap toggles it; a drag moves the knob and the switch snaps to
// the nearer end when the finger lifts. A change the user makes is sent as ValueChanged.
class MXUISwitch : public ui::Control {
    Q_OBJECT
public:
    explicit MXUISwitch(const QRectF& frame);

    // The offline switch, 62 x 22 at (100, 100), on.
    static MXUISwitch* MakeSwitchWithOffLine();

    bool isOn() const { return m_on; }
    // Sends no event.
    void setOn(bool on, bool animated);
    void setOn(bool on, bool animated, bool sendEvent);
    // Places the tracks and the knob for the state without changing it.
    void SetSubFrame(bool on);
    // Moves the tracks and the knob by the horizontal distance, the knob kept inside.
    void MovePoint(const QPointF& oldPoint, const QPointF& newPoint);

    QImage onImage() const;
    void setOnImage(const QImage& image);
    QImage offImage() const;
    void setOffImage(const QImage& image);
    QImage centerImage() const;
    void setCenterImage(const QImage& image);
    QImage maskImage() const;
    void setMaskImage(const QImage& image);

    ui::ImageView* onImageView() const { return m_onImageView; }
    ui::ImageView* offImageView() const { return m_offImageView; }
    ui::ImageView* centerImageView() const { return m_centerImageView; }
    ui::ImageView* maskImageView() const { return m_maskImageView; }

    void touchesBegan(const ui::Touch& touch) override;
    void touchesMoved(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;
    void touchesCancelled(const ui::Touch& touch) override;

    // The pill the switch clips to.
    QPainterPath shape() const override;

private:
    void MyInit();
    void settleByKnob();

    ui::ImageView* m_onImageView = nullptr;
    ui::ImageView* m_offImageView = nullptr;
    ui::ImageView* m_centerImageView = nullptr;
    ui::ImageView* m_maskImageView = nullptr;
    QPointF m_upPoint;
    bool m_isMove = false;
    bool m_on = false;
};
