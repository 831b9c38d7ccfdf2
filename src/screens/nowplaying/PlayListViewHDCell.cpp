/*
 * Draws one row of the queue list and switches its look between plain, playing and play-next. The
 * constructor creates all the pieces once; the setters then change only text, colour and alpha, so
 * a cell can be reused for another row. The setters do not depend on each other, and whoever
 * reuses a cell has to call all four, as none of them resets what another has set.
 */
#include "screens/nowplaying/PlayListViewHDCell.h"

#include "commonview/SongRowArtwork.h"
#include "foundation/UIColorColorEx.h"
#include "screens/nowplaying/PlayViewImage.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

PlayListViewHDCell::PlayListViewHDCell(const QString& identifier, qreal width, qreal height)
    : ui::TableViewCell(Style::Default, identifier)
{
    setFrame(0, 0, width, height);
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    m_imgBackView = new ui::ImageView(QRectF(0, 0, width, height));
    m_imgBackView->setImage(PlayViewImage::named(QStringLiteral("playListCellBack.png")));
    m_imgBackView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Shares its left edge with the position label, so setIsInsertPlay shows one of the two at a
    // time. In a row 44 high its top is 11, level with the label.
    m_insertPlayIcon = new ui::ImageView(QRectF(20, (height - 22) / 2, 22, 22));
    m_insertPlayIcon->setImage(PlayViewImage::named(QStringLiteral("insertPlayIcon.png")));
    m_labelIndex = new ui::Label(QRectF(20, 11, 33, 22));
    m_labelIndex->setFont(ui::Font::systemFont(kIndexFontSize));
    // Ends 21 short of the row's right edge: at a width of 560 it runs from 57 to 539.
    m_labelText = new ui::Label(QRectF(57, 11, width - 78, 22));
    m_labelText->setFont(ui::Font::systemFont(17));
    m_labelText->setAutoresizingMask(FlexibleWidth);
    // The song lists' separator: a dark line over a light one, stretched to the row's width.
    auto* separator = new ui::ImageView(QRectF(0, height - 2, width, 2));
    separator->setImage(SongRowArtwork::named(QStringLiteral("simpleTableViewSeparator.png")));
    separator->setAutoresizingMask(FlexibleWidth);
    // The backdrop is added first so that the icon, the texts and the separator lie over it.
    for (ui::View* v : {static_cast<ui::View*>(m_imgBackView), static_cast<ui::View*>(m_insertPlayIcon), static_cast<ui::View*>(m_labelIndex),
                        static_cast<ui::View*>(m_labelText), static_cast<ui::View*>(separator)})
        contentView()->addSubview(v);
    // These give a new cell its colours and alphas, which are set nowhere above.
    setIsHeight(false);
    setIsInsertPlay(false);
}

void PlayListViewHDCell::setSong(const SongInfoPtr& song)
{
    m_song = song;
    // A null song blanks the title, so a reused cell does not keep the old one.
    m_labelText->setText(song ? song->musictitle() : QString());
}

// Takes the number to show, counted from 1. The text is set before the fitting, which measures it,
// and the fitting is repeated for each number because a reused cell may go from 1000 back to 5.
void PlayListViewHDCell::setRowIndex(int index)
{
    m_labelIndex->setText(QString::number(index));
    // The label is as wide as three digits: a position from 1000 up takes a smaller size that
    // shows it whole, instead of its first digits and an ellipsis.
    m_labelIndex->setFontFittingWidth(&ui::Font::systemFont, kIndexFontSize, kIndexFontMinimum);
}

void PlayListViewHDCell::setIsHeight(bool playing)
{
    m_isHeight = playing;
    const QColor accent = UIColorColorEx::colorWithHexString(QStringLiteral("#0EA9E4"));
    m_labelIndex->setTextColor(playing ? accent : UIColorColorEx::colorWithHexString(QStringLiteral("#CACACA")));
    m_labelText->setTextColor(playing ? accent : UIColorColorEx::colorWithHexString(QStringLiteral("#333333")));
    m_imgBackView->setAlpha(playing ? 1 : 0);
}

// The hidden label keeps its number, so it reappears without another setRowIndex.
void PlayListViewHDCell::setIsInsertPlay(bool insertPlay)
{
    m_insertPlayIcon->setAlpha(insertPlay ? 1 : 0);
    m_labelIndex->setAlpha(insertPlay ? 0 : 1);
}
