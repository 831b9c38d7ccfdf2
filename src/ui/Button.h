#pragma once

#include "ui/Control.h"
#include "ui/EdgeInsets.h"

#include <QHash>
#include <QImage>

#include <functional>

namespace ui {

class ImageView;
class Label;

// A control with a title, a title colour, an image and a background image per state. A state
// without its own value shows the normal state's. The background image fills the button; the
// image and the title sit side by side in the middle, moved by their edge insets. An image may be
// given as a source that makes it when its state is first shown or asked for.
class Button : public Control {
    Q_OBJECT
public:
    using ImageSource = std::function<QImage()>;

    explicit Button(const QRectF& frame = QRectF());

    void setTitle(const QString& title, int state = Normal);
    QString titleForState(int state) const;
    void setTitleColor(const QColor& color, int state = Normal);
    QColor titleColorForState(int state) const;
    void setImage(const QImage& image, int state = Normal);
    void setImage(ImageSource source, int state);
    QImage imageForState(int state) const;
    void setBackgroundImage(const QImage& image, int state = Normal);
    void setBackgroundImage(ImageSource source, int state);
    QImage backgroundImageForState(int state) const;

    QString currentTitle() const { return titleForState(state()); }
    QImage currentImage() const { return imageForState(state()); }
    QImage currentBackgroundImage() const { return backgroundImageForState(state()); }

    Label* titleLabel() const { return m_titleLabel; }
    ImageView* imageView() const { return m_imageView; }
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    // Whether the image darkens while pressed when no highlighted image is given.
    bool adjustsImageWhenHighlighted() const { return m_adjustsImage; }
    void setAdjustsImageWhenHighlighted(bool adjusts);

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void stateChanged() override;
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    // The images of the states, each given or made by its source at its first use: the pressed
    // and selected looks of a screen's buttons are mostly never seen, and decoding or drawing
    // them all with the screen held up its first paint.
    class StateImages {
    public:
        void set(int state, const QImage& image);
        void set(int state, ImageSource source);
        bool contains(int state) const { return m_images.contains(state) || m_sources.contains(state); }
        // The state's own image, else the normal state's.
        QImage value(int state);

    private:
        QHash<int, QImage> m_images;
        QHash<int, ImageSource> m_sources;
    };

    template <typename T> static T lookup(const QHash<int, T>& values, int state);
    void refresh();
    static QImage darkened(const QImage& image);

    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    mutable StateImages m_images;
    mutable StateImages m_backgrounds;
    Label* m_titleLabel;
    ImageView* m_imageView;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    bool m_adjustsImage = true;
};

} // namespace ui
