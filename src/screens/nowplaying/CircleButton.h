#pragma once

#include "ui/Button.h"

// A button that shows only the circle its frame holds, images and all (the play bar's singer
// picture): the corners of its square let what lies below show through.
class CircleButton : public ui::Button {
    Q_OBJECT
public:
    explicit CircleButton(const QRectF& frame);

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};
