#pragma once

#include "ui/Button.h"

// A button with a 1-pt line under its title label, at the text's baseline, moved down by the
// title's shadow offset, in the title's colour.
class UIUnderlinedButton : public ui::Button {
    Q_OBJECT
public:
    using ui::Button::Button;

    static UIUnderlinedButton* underlinedButton();
    // Where the line runs, in the button's coordinates.
    QLineF underline() const;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;
};
