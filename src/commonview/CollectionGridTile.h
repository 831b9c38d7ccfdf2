#pragma once

#include "ui/View.h"

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// One tile of a list grid (the local play lists, the cloud lists): a 150 x 150 cover button
// carrying the list's name and song count on a dark band, a picture under the cover, and a
// delete badge centred on the cover's top-left corner. The grids differ only in the Look.
class CollectionGridTile : public ui::View {
    Q_OBJECT
public:
    struct Look {
        QImage underlay;                     // the picture under the cover
        QSizeF underlaySize{150, 150};       // from the cover's top-left corner
        qreal bandTop = 105;                 // the band runs from here to the cover's bottom
        QColor coverColor = Qt::transparent; // shows where the cover button has no picture
    };

    CollectionGridTile(const QRectF& frame, const Look& look);
    // The cover's rectangle in the tile: lower tiles (portrait rows) sit closer to the corner.
    QRectF coverRect() const;

    ui::ImageView* itemBottomBgImageView() const { return m_underlay; }
    ui::Button* itemBtnOne() const { return m_cover; }
    ui::Button* itemBtnTwo() const { return m_delete; }
    ui::Label* collectionLabel() const { return m_name; }
    ui::Label* collectionsongsCountLabel() const { return m_count; }

private:
    ui::ImageView* m_underlay = nullptr;
    ui::Button* m_cover = nullptr;
    ui::Button* m_delete = nullptr;
    ui::Label* m_name = nullptr;
    ui::Label* m_count = nullptr;
};
