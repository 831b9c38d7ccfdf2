#pragma once

#include "ui/EdgeInsets.h"
#include "ui/View.h"

#include <QImage>

// Draws one image over the whole view laid out like a nine-part image, but with nothing
// stretched: the corners once, the edge strips repeated along their edges and the middle part
// repeated over the middle, all at the image's natural size. Setting the image or the insets does
// not redraw by itself; the view shows them the next time it is drawn.
class TiledImageView : public ui::View {
    Q_OBJECT
public:
    explicit TiledImageView(const QRectF& frame = QRectF());

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    ui::EdgeInsets capInsets() const { return m_capInsets; }
    void setCapInsets(const ui::EdgeInsets& insets);

protected:
    // Draws into a W x H area at the view's top left; the origin of rect is not used.
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    // The repeated parts of the image, cut once for every paint that follows.
    void cutParts();

    QImage m_image;
    ui::EdgeInsets m_capInsets;
    QImage m_middle, m_top, m_bottom, m_left, m_right;
};
