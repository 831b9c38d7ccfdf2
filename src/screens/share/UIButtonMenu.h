#pragma once

#include "ui/View.h"

namespace ui {
class Button;
class Label;
}

// One share target of the share menu: a square button with the label below it. The frame lays
// both out: the button (5, 5, w - 10, w - 10), the label under it to the bottom.
class UIButtonMenu : public ui::View {
    Q_OBJECT
public:
    explicit UIButtonMenu(const QRectF& frame);

    ui::Button* btn();
    ui::Label* label();
    void layoutParts();

private:
    ui::Button* m_btn = nullptr;
    ui::Label* m_label = nullptr;
};
