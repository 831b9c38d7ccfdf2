#pragma once

#include "ui/TextField.h"

namespace ui {

// Several lines of editable text: the text wraps at word breaks from the top of the view, and
// Return types a line feed (asked of the delegate like any other change) instead of ending the
// editing.
class TextView : public TextField {
    Q_OBJECT
public:
    explicit TextView(const QRectF& frame = QRectF());

    void keyPressed(QKeyEvent* event) override;

protected:
    void drawText(QPainter* painter, const QRectF& area) override;
    bool acceptsLineBreaks() const override { return true; }
};

} // namespace ui
