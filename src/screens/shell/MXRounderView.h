#pragma once

#include "ui/View.h"

#include <QList>
#include <functional>

namespace ui {
class ImageView;
}

// The sleep timer's dial: a disk in the colour of the current turn with a sector, clockwise from
// 12 o'clock, in the next turn's colour for the angle within the turn, under a centre image. The
// panel hears the dial's touches through the touch handler.
class MXRounderView : public ui::View {
    Q_OBJECT
public:
    explicit MXRounderView(const QRectF& frame);

    void addColors(const QList<QColor>& colors);
    void setBigRadius(float radius);
    void setMiddleRadius(float radius);
    float getMiddleRadius() const { return m_middleRadius; }
    void setTimerAngle(float angle);
    float timerAngle() const { return m_angle; }
    // The colours of the last drawing: the disk's, then the sector's.
    QColor startColor() const { return m_startColor; }
    QColor fontColor() const { return m_fontColor; }

    void setTouchHandler(std::function<void(const ui::Touch&)> handler) { m_touchHandler = std::move(handler); }
    void touchesBegan(const ui::Touch& touch) override;
    void touchesMoved(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    float m_bigRadius = 100;
    float m_middleRadius = 85;
    float m_angle = 0;
    QList<QColor> m_colorArray;
    QColor m_startColor;
    QColor m_fontColor;
    ui::ImageView* m_middleCircle;
    std::function<void(const ui::Touch&)> m_touchHandler;
};
