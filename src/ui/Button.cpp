/*
 * Keeps titles, colours, images and backgrounds per control state and shows those of the current
 * state. Setters for these store the value and call refresh, as does a change of state; refresh
 * fills the label and image view and lays them out. The background is not a subview but is painted
 * in draw. Images may be given as functions that are run only when first needed.
 */
#include "ui/Button.h"

#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ui {

Button::Button(const QRectF& frame)
    : Control(frame)
    , m_titleLabel(new Label)
    , m_imageView(new ImageView)
{
    m_titleLabel->setFont(Font::boldSystemFont(15));
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColor(Qt::white);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    refresh();
}

// A state without an entry of its own takes the Normal one; without that either, the result is a
// default-constructed value.
template <typename T> T Button::lookup(const QHash<int, T>& values, int state)
{
    auto it = values.constFind(state);
    if (it != values.constEnd())
        return *it;
    return values.value(Normal);
}

void Button::setTitle(const QString& title, int state)
{
    m_titles.insert(state, title);
    refresh();
}

QString Button::titleForState(int state) const { return lookup(m_titles, state); }

void Button::setTitleColor(const QColor& color, int state)
{
    m_titleColors.insert(state, color);
    refresh();
}

QColor Button::titleColorForState(int state) const
{
    const QColor color = lookup(m_titleColors, state);
    // With no colour set for the state or for Normal, the lookup gives an invalid colour, and
    // white stands in.
    return color.isValid() ? color : QColor(Qt::white);
}

void Button::StateImages::set(int state, const QImage& image)
{
    // A state holds either an image or a source. A source left behind would win in value() and
    // overwrite the new image.
    m_sources.remove(state);
    m_images.insert(state, image);
}

void Button::StateImages::set(int state, ImageSource source)
{
    m_images.remove(state);
    m_sources.insert(state, std::move(source));
}

QImage Button::StateImages::value(int state)
{
    // Falling back before the source is looked up lets all states without an image share the one
    // made for Normal.
    if (!contains(state))
        state = Normal;
    auto source = m_sources.find(state);
    if (source != m_sources.end()) {
        // Taken out and erased before it is called, so it runs once and the iterator is not used
        // afterwards. An empty function stores a null image, and the state still counts as set.
        const ImageSource make = std::move(*source);
        m_sources.erase(source);
        m_images.insert(state, make ? make() : QImage());
    }
    return m_images.value(state);
}

void Button::setImage(const QImage& image, int state)
{
    m_images.set(state, image);
    refresh();
}

void Button::setImage(ImageSource source, int state)
{
    m_images.set(state, std::move(source));
    refresh();
}

QImage Button::imageForState(int state) const { return m_images.value(state); }

void Button::setBackgroundImage(const QImage& image, int state)
{
    m_backgrounds.set(state, image);
    refresh();
}

void Button::setBackgroundImage(ImageSource source, int state)
{
    m_backgrounds.set(state, std::move(source));
    refresh();
}

QImage Button::backgroundImageForState(int state) const { return m_backgrounds.value(state); }

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    // Insets affect placement only, so a new layout is enough and the content is not looked up
    // again.
    m_titleInsets = insets;
    layoutSubviews();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageInsets = insets;
    layoutSubviews();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts)
{
    m_adjustsImage = adjusts;
    update();
}

void Button::stateChanged() { refresh(); }

void Button::refresh()
{
    m_titleLabel->setText(currentTitle());
    m_titleLabel->setTextColor(titleColorForState(state()));
    QImage image = currentImage();
    // An image set for Highlighted is shown as it is; only a borrowed one is darkened.
    if (isHighlighted() && m_adjustsImage && !m_images.contains(Highlighted))
        image = darkened(image);
    m_imageView->setImage(image);
    // Has to follow the setText above, because the layout measures the label's text.
    layoutSubviews();
    update();
}

QSizeF Button::sizeThatFits(const QSizeF&) const
{
    const QSizeF image = ImageView::pointSize(currentImage());
    const QSizeF title = m_titleLabel->text().isEmpty() ? QSizeF() : m_titleLabel->sizeThatFits({});
    const QSizeF background = ImageView::pointSize(currentBackgroundImage());
    // An image of 20 by 20 and a title of 50 by 18 need 70 by 20; a background of 60 by 30 raises
    // that to 70 by 30. Insets are not counted.
    const QSizeF content(image.width() + title.width(), qMax(image.height(), title.height()));
    return content.expandedTo(background);
}

void Button::layoutSubviews()
{
    // Image and title side by side, centred together; each then moved by its insets.
    const QRectF area = bounds();
    const QSizeF imageSize = ImageView::pointSize(currentImage());
    QSizeF titleSize;
    if (!m_titleLabel->text().isEmpty()) {
        titleSize = m_titleLabel->sizeThatFits({});
        // The image keeps its width and the title gives way: in 100 points, a 30 point image
        // leaves 70 for a title of 90. If the image alone fills the area, the title gets width 0
        // and is hidden below.
        titleSize.setWidth(qMin(titleSize.width(), qMax<qreal>(0, area.width() - imageSize.width())));
    }
    const qreal total = imageSize.width() + titleSize.width();
    // In a width of 100, an image of 20 and a title of 40 start at 20, so the title runs from 40
    // to 80.
    const qreal left = area.left() + (area.width() - total) / 2;
    const QRectF imageRect(left, area.top() + (area.height() - imageSize.height()) / 2, imageSize.width(),
                           imageSize.height());
    const QRectF titleRect(left + imageSize.width(), area.top() + (area.height() - titleSize.height()) / 2,
                           titleSize.width(), titleSize.height());
    auto shift = [](const QRectF& r, const EdgeInsets& e) {
        // Moves by half the difference and never resizes: left 10 and right 0 shift by 5 to the
        // right.
        return r.translated((e.left - e.right) / 2, (e.top - e.bottom) / 2);
    };
    m_imageView->setFrame(shift(imageRect, m_imageInsets));
    m_titleLabel->setFrame(shift(titleRect, m_titleInsets));
    m_imageView->setHidden(imageSize.isEmpty());
    m_titleLabel->setHidden(titleSize.isEmpty());
}

QImage Button::darkened(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage dark = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&dark);
    // SourceAtop keeps the image's own alpha, so transparent pixels stay transparent. Black at
    // alpha 80 of 255 takes an opaque white from 255 to 175.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(dark.rect(), QColor(0, 0, 0, 80));
    return dark;
}

void Button::draw(QPainter* painter, const QRectF& rect)
{
    // Pressed without a pressed look of its own: darkened, as the tablet does.
    QImage background = currentBackgroundImage();
    // Darkened on a copy for this drawing only; the stored background stays unchanged.
    if (isHighlighted() && m_adjustsImage && !m_backgrounds.contains(Highlighted))
        background = darkened(background);
    if (!background.isNull())
        painter->drawImage(rect, background);
}

} // namespace ui
