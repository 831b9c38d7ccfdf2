/*
 * Sets up a clear grid row whose separator belongs to the cell itself, not the content view, so
 * clearing the tiles leaves it in place.
 */
#include "screens/mv/MVListTableViewCell.h"

#include "screens/mv/MVArtwork.h"
#include "ui/ImageView.h"

MVListTableViewCell::MVListTableViewCell(const QString& reuseIdentifier, qreal separatorY)
    : ui::TableViewCell(Style::Default, reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    auto* separator = new ui::ImageView(QRectF(-15, separatorY, 800, 2));
    separator->setImage(MVArtwork::image(QStringLiteral("simpleTableViewSeparator.png")));
    separator->setAutoresizingMask(FlexibleWidth);
    addSubview(separator);
}

void MVListTableViewCell::clearTiles()
{
    // The list is held by value, so removing tiles does not disturb the loop.
    const QList<ui::View*> tiles = contentView()->subviews();
    for (ui::View* tile : tiles) {
        tile->removeFromSuperview();
        tile->deleteLater();
    }
}
