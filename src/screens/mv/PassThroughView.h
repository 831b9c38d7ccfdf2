#pragma once

#include "ui/View.h"

// A container whose own empty area takes no touches: they reach the views below it, while its
// subviews take theirs as usual.
class PassThroughView : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;

    ui::View* hitTest(const QPointF& point) override;
};
