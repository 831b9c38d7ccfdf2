#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

// The time bubble of a lyric drag: a line picture with the chosen time at both ends. A plain
// object owning its views; the host adds showImageView() to its own views.
class UILyricProgressHD {
public:
    UILyricProgressHD(const QImage& image, int width);
    ~UILyricProgressHD();
    UILyricProgressHD(const UILyricProgressHD&) = delete;
    UILyricProgressHD& operator=(const UILyricProgressHD&) = delete;

    void setProgress(int seconds);
    int progress() const { return m_lyricProgress; }
    void showLyricProgress(bool shown);
    void setTimeLabelColor(const QColor& color);
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    ui::View* showImageView() const { return m_showView; }
    ui::Label* leftLabel() const { return m_leftLabel; }
    ui::Label* rightLabel() const { return m_rightLabel; }

    // The line picture drawn when the application has none named "HD_drag_lyric_bg".
    static QImage defaultImage();

private:
    ui::View* m_showView;
    ui::ImageView* m_showImageView;
    ui::Label* m_leftLabel;
    ui::Label* m_rightLabel;
    int m_lyricProgress = 0;
};
