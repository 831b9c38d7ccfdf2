#pragma once

#include "commonview/MXButton.h"
#include "ui/View.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// One tile of the singer tables and the album grid. Small: a text button with the singer's
// name and song count. Large (hot singers): a 150 x 150 picture button over a placeholder with
// the name on a dark strip. Album: the large form placed at (35, 25). The screens bind the
// button's tap themselves; a sectioned table puts the row's section on the button beside its tag.
class SingerListTableViewCellItem : public ui::View {
    Q_OBJECT
public:
    static SingerListTableViewCellItem* initTableViewCellItem(const QRectF& frame);
    static SingerListTableViewCellItem* initHotTableViewCellItem(const QRectF& frame);
    static SingerListTableViewCellItem* initAlbumTableViewCellItem(const QRectF& frame);

    MXButton* itemBtnOne() const { return m_itemBtnOne; }
    ui::ImageView* itemBottomBgImageView() const { return m_itemBottomBgImageView; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::Label* introduceLabel() const { return m_introduceLabel; }

private:
    explicit SingerListTableViewCellItem(const QRectF& frame);
    void buildSmall();
    void buildPicture(const QPointF& at);

    MXButton* m_itemBtnOne = nullptr;
    ui::ImageView* m_itemBottomBgImageView = nullptr;
    ui::Label* m_titleLabel = nullptr;
    ui::Label* m_introduceLabel = nullptr;
};
