#pragma once

#include "ui/ScaledImageCache.h"
#include "ui/View.h"

#include <QImage>

namespace ui {

// Shows an image, by default stretched over the whole view. Takes no touches unless user
// interaction is switched on.
class ImageView : public View {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, TopLeft };

    explicit ImageView(const QRectF& frame = QRectF());
    explicit ImageView(const QImage& image);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const QImage& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // Where the image lands in a rectangle for a mode; an image's size is in points.
    static QRectF placeImage(const QSizeF& imageSize, const QRectF& rect, ContentMode mode);
    static QSizeF pointSize(const QImage& image);
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    QImage m_image;
    QImage m_highlightedImage;
    ContentMode m_mode = ContentMode::ScaleToFill;
    bool m_highlighted = false;
    ScaledImageCache m_scaledCache;
};

} // namespace ui
