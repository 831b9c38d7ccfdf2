/*
 * Builds the views of one song row at construction and leaves them for the table to fill. The
 * frames are worked out from the cell's width at that moment, and the cell style picks between an
 * edit layout with a check image and a normal layout with two buttons. The labels, flags and
 * separator are made whatever the style, with rowLabel and makeRowButton holding the setup that
 * labels and buttons have in common.
 */
#include "commonview/HDSimpleTableViewCell.h"

#include "commonview/SongRowArtwork.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cmath>

namespace {

ui::Label* rowLabel(const QRectF& frame, qreal fontSize)
{
    auto* label = new ui::Label(frame);
    label->setFont(UIFontMXFont::MXFontWithSize(fontSize));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignLeft);
    return label;
}

} // namespace

HDSimpleTableViewCell::HDSimpleTableViewCell(ui::TableViewCell::Style style, const QString& reuseIdentifier,
                                             int cellStyle)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const qreal W = width();
    setSelectedBackgroundView(new ui::View(frame()));
    setBackgroundView(new ui::View(frame()));

    m_sequenceLabel = rowLabel(QRectF(30, 0, 30, 50), 14);
    m_titleLabel = rowLabel(QRectF(60, 0, W - 180, 50), 16);

    // The title starts 30 pt further right and is 30 pt narrower in an edit row, so its right edge
    // stays at W - 120: with W = 320 it runs from 60 to 200 in a normal row and from 90 to 200
    // here.
    if (cellStyle == EditRow) {
        m_checkView = new ui::ImageView(QRectF(30, 0, 19, 19));
        // Only y changes: 39.5 is already the centre of a 19 pt image placed at 30, and 25 is the
        // middle of the 50 pt row.
        m_checkView->setCenter(QPointF(39.5, 25));
        contentView()->addSubview(m_checkView);
        m_sequenceLabel->setFrame(60, 0, 30, 50);
        m_titleLabel->setFrame(90, 0, W - 210, 50);
    } else if (cellStyle == NormalRow) {
        m_cueButton = makeRowButton(QRectF(W - 40, 0, 50, 50), QStringLiteral("hd_cuebutton.png"), QString());
        m_downloadBtn = makeRowButton(QRectF(W - 80, 0, 50, 50), QStringLiteral("hd_download.png"),
                                      QStringLiteral("hd_download_press.png"));
    }

    // Both flags take the HQ image's size, cut to whole points.
    const QImage hq = SongRowArtwork::named(QStringLiteral("hd_hqflag.png"));
    const QSizeF hqSize = ui::ImageView::pointSize(hq);
    const QRectF flagFrame(260, 19, std::trunc(hqSize.width()), std::trunc(hqSize.height()));
    m_hdFlagImageView = new ui::ImageView(hq);
    m_hdFlagImageView->setFrame(flagFrame);
    m_hdFlagImageView->setHidden(true);
    m_newFlagImageView = new ui::ImageView(SongRowArtwork::named(QStringLiteral("hd_newflag.png")));
    m_newFlagImageView->setFrame(flagFrame);
    m_newFlagImageView->setHidden(true);

    m_separatorView = new ui::ImageView(SongRowArtwork::named(QStringLiteral("simpleTableViewSeparator.png")));
    // Starting at 49 with a height of 2, the line reaches 1 pt below a 50 pt row, and it overhangs
    // the cell by 10 pt on both sides.
    m_separatorView->setFrame(-10, 49, W + 20, 2);
    m_separatorView->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin);
    addSubview(m_separatorView);

    setSelectionStyle(SelectionStyle::None);
    for (ui::View* view : {static_cast<ui::View*>(m_sequenceLabel), static_cast<ui::View*>(m_titleLabel),
                           static_cast<ui::View*>(m_hdFlagImageView), static_cast<ui::View*>(m_newFlagImageView)})
        contentView()->addSubview(view);
}

ui::Button* HDSimpleTableViewCell::makeRowButton(const QRectF& frame, const QString& image, const QString& pressedImage)
{
    auto* button = new ui::Button(frame);
    // Leaves 50 - 2 * 15.5 = 19 pt each way for the image, while the whole 50 pt square is the
    // button's frame.
    button->setImageEdgeInsets(ui::EdgeInsets{15.5, 15.5, 15.5, 15.5});
    button->setImage(SongRowArtwork::named(image));
    if (!pressedImage.isEmpty())
        button->setImage(SongRowArtwork::named(pressedImage), ui::Control::Highlighted);
    contentView()->addSubview(button);
    return button;
}
