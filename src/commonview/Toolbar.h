#pragma once

#include "ui/View.h"

// A toolbar whose background is "toolbar_bg_icon.png" stretched from a 9-pt left cap over the
// whole bar.
class Toolbar : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;
};
