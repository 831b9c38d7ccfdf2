#pragma once

#include "ui/View.h"

#include <QSize>

namespace ui {
class Button;
class ImageView;
class Label;
}

// One tile of a music-video grid: the frame picture, the thumbnail button on top of it, the
// title and a second line. The search layout moves the thumbnail to x 60 in narrow tiles.
class MVListTableViewCellItem : public ui::View {
    Q_OBJECT
public:
    enum class Layout { List, Search };

    MVListTableViewCellItem(const QRectF& frame, Layout layout);

    ui::Button* itemBtnOne() const { return m_itemBtnOne; }
    ui::ImageView* itemBottomBgImageView() const { return m_itemBottomBgImageView; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::Label* introduceLabel() const { return m_introduceLabel; }

    // The thumbnail's left edge for a tile of the width.
    static qreal thumbnailX(qreal width, Layout layout);
    // The size a video's thumbnail is shown at: thumbnails are decoded at it.
    static QSize thumbnailSize() { return {153, 86}; }

private:
    ui::Button* m_itemBtnOne = nullptr;
    ui::ImageView* m_itemBottomBgImageView = nullptr;
    ui::Label* m_titleLabel = nullptr;
    ui::Label* m_introduceLabel = nullptr;
};
