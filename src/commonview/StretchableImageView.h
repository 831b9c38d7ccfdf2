#pragma once

#include "ui/ImageView.h"

// An image view whose image stretches like a stretchable image of the tablet: the left cap
// (leftCapWidth points) and the right cap (what is left after the cap and one more point) keep
// their width, and only the point column between them stretches; the same for the top cap and
// the rows. A cap of 0 stretches the whole image in that direction.
class StretchableImageView : public ui::ImageView {
    Q_OBJECT
public:
    StretchableImageView(const QRectF& frame, const QImage& image, int leftCapWidth, int topCapHeight);

    int leftCapWidth() const { return m_leftCap; }
    int topCapHeight() const { return m_topCap; }

    // Draws the image stretched so into the rectangle.
    static void drawStretched(QPainter* painter, const QImage& image, const QRectF& target, int leftCapWidth,
                              int topCapHeight);

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    int m_leftCap;
    int m_topCap;
};
