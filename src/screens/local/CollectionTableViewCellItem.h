#pragma once

#include "ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// One tile of the play-list grid: a framed cover button with the list's name and song count on
// a dark band, and a delete badge on its top-left corner.
class CollectionTableViewCellItem : public ui::View {
    Q_OBJECT
public:
    explicit CollectionTableViewCellItem(const QRectF& frame);

    ui::ImageView* itemBottomBgImageView() const { return m_frameImage; }
    ui::Button* itemBtnOne() const { return m_cover; }
    ui::Button* itemBtnTwo() const { return m_delete; }
    ui::Label* collectionLabel() const { return m_name; }
    ui::Label* collectionsongsCountLabel() const { return m_count; }

private:
    ui::ImageView* m_frameImage = nullptr;
    ui::Button* m_cover = nullptr;
    ui::Button* m_delete = nullptr;
    ui::Label* m_name = nullptr;
    ui::Label* m_count = nullptr;
};
