#pragma once

#include "ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// One tile of the cloud list grid: a 150 x 150 cover button with a dark band carrying the list's
// name and song count, and a delete button on the cover's top-left corner.
class NetCollectionTableViewCellItem : public ui::View {
    Q_OBJECT
public:
    explicit NetCollectionTableViewCellItem(const QRectF& frame);
    // The cover's rectangle in the tile.
    QRectF coverRect() const;

    ui::ImageView* itemBottomBgImageView() const { return m_bottom; }
    ui::Button* itemBtnOne() const { return m_cover; }
    ui::Button* itemBtnTwo() const { return m_delete; }
    ui::Label* collectionLabel() const { return m_name; }
    ui::Label* collectionsongsCountLabel() const { return m_count; }

private:
    ui::ImageView* m_bottom = nullptr;
    ui::Button* m_cover = nullptr;
    ui::Button* m_delete = nullptr;
    ui::Label* m_name = nullptr;
    ui::Label* m_count = nullptr;
};
