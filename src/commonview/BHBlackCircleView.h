#pragma once

#include "ui/View.h"

// A filled black circle: the ellipse in (1, 1, width - 1, height - 1), so it keeps 1 pt off the
// left and top edges and reaches the right and bottom ones.
class BHBlackCircleView : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;

    QRectF circleRect() const { return QRectF(1, 1, width() - 1, height() - 1); }

protected:
    void draw(QPainter* painter, const QRectF& rect) override;
};
