#pragma once

#include "ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A row of a share panel's list: a title with the skin's arrow image on the right, on white
// whether selected or not.
class MXWeixinCell : public ui::TableViewCell {
    Q_OBJECT
public:
    MXWeixinCell(ui::TableViewCell::Style style, const QString& reuseIdentifier);

    ui::Label* TitleLabel() const { return m_titleLabel; }
    // The cell's own arrow view, apart from the standard accessory view.
    ui::ImageView* accessoryImageView() const { return m_accessoryImageView; }

private:
    ui::Label* m_titleLabel = nullptr;
    ui::ImageView* m_accessoryImageView = nullptr;
};
