/*
 * Builds one container view with a stretched line picture and a blue time label at either end,
 * both labels showing the same time. The views are made once in the constructor; hiding and moving
 * act on the container alone, so its children go with it.
 */
#include "lyrics/UILyricProgressHD.h"

#include "foundation/MXCommonTools.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QPainter>
#include <QPointer>

namespace {

ui::Label* timeLabel(const QRectF& frame, Qt::Alignment alignment)
{
    auto* label = new ui::Label(frame);
    label->setFont(ui::Font::boldSystemFont(14));
    label->setTextColor(Qt::blue);
    label->setBackgroundColor(Qt::transparent);
    label->setShadowColor(Qt::transparent);
    label->setTextAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

UILyricProgressHD::UILyricProgressHD(const QImage& image, int width)
{
    // The 20 extra units leave 10 above the picture for the labels and 10 below it: a picture 2
    // high gives a container 22 high.
    const int ih = image.height();
    m_showView = new ui::View(QRectF(0, 0, width, ih + 20));
    m_showImageView = new ui::ImageView(QRectF(0, 10, width, ih));
    m_showImageView->setImage(image);
    m_showImageView->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    m_leftLabel = timeLabel(QRectF(12, 0, 80, 10), Qt::AlignLeft);
    // 92 is the label's width of 80 plus the left label's margin of 12, so at width 320 it spans
    // 228 to 308.
    m_rightLabel = timeLabel(QRectF(width - 92, 0, 80, 10), Qt::AlignRight);
    m_showView->addSubview(m_showImageView);
    m_showView->addSubview(m_leftLabel);
    m_showView->addSubview(m_rightLabel);
}

UILyricProgressHD::~UILyricProgressHD()
{
    // The container may already have gone with the host's views.
    if (!m_showView->superview())
        delete m_showView;
}

void UILyricProgressHD::setProgress(int seconds)
{
    m_lyricProgress = seconds;
    const QString text = MXCommonTools::timeFormatString(seconds);
    m_leftLabel->setText(text);
    m_rightLabel->setText(text);
}

void UILyricProgressHD::showLyricProgress(bool shown) { m_showView->setHidden(!shown); }

void UILyricProgressHD::setTimeLabelColor(const QColor& color)
{
    // An invalid colour leaves the labels as they are.
    if (!color.isValid())
        return;
    m_leftLabel->setTextColor(color);
    m_rightLabel->setTextColor(color);
}

QRectF UILyricProgressHD::frame() const { return QRectF(0, 0, m_showView->width(), m_showView->height()); }

void UILyricProgressHD::setFrame(const QRectF& frame) { m_showView->setFrame(frame); }

QImage UILyricProgressHD::defaultImage()
{
    QImage image(64, 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels and the translucent colour is blended over them, so
    // the picture is cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 64, 2), QColor(0x4a, 0xd7, 0xff, 180));
    return image;
}
