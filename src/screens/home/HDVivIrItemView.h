#pragma once

#include "ui/View.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// A tile of the library home's grids: a picture button with a caption. The big tile (150 x 150)
// lays its caption over the bottom of the picture on a dark strip; the small tile (100 x 150)
// puts a square picture over a caption strip that its section colours. The sections fill
// caption and picture and listen to the button.
class HDVivIrItemView : public ui::View {
    Q_OBJECT
public:
    static HDVivIrItemView* initBigItemWithFrame(const QRectF& frame);
    static HDVivIrItemView* initSmallItemWithFrame(const QRectF& frame);

    ui::Button* itemBtn() const { return m_itemBtn; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    // The caption strip of a small tile; nullptr on a big tile.
    ui::View* backgroundView() const { return m_backgroundView; }

private:
    explicit HDVivIrItemView(const QRectF& frame);
    void build(bool big);

    ui::Button* m_itemBtn = nullptr;
    ui::Label* m_titleLabel = nullptr;
    ui::View* m_backgroundView = nullptr;
};
