#pragma once

#include "ui/View.h"

// Thin line views: white or grey at alpha 0.2, 320 x 1 unless a frame is given.
class LLLineView : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;

    static LLLineView* viewWithFrame(const QRectF& frame, const QColor& colour);
    static LLLineView* whiteLineView();
    static LLLineView* grayLineView();
    static LLLineView* grayLineView(const QRectF& frame);
};
