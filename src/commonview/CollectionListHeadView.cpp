/*
 * Builds the ground, the title and the size label, each of which follows the bar's width by its
 * own route. The ground has an autoresizing mask, the title is reframed in
 * setCollectionListHeadViewFrame(), and the size label in layoutSubviews(). A plain setFrame() on
 * the bar therefore does not reframe the title.
 */
#include "commonview/CollectionListHeadView.h"

#include "commonview/StretchableImageView.h"
#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Label.h"

CollectionListHeadView::CollectionListHeadView(const QRectF& frame)
    : ui::View(frame)
{
    auto* ground = new StretchableImageView(QRectF(0, 0, width(), height()),
                                            WidgetArtwork::named(QStringLiteral("collectionHeadBgImage.png")), 5, 5);
    ground->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleHeight);
    addSubview(ground);

    m_title = new ui::Label(QRectF(24, 10, width(), 45));
    m_title->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#0ea9e4")));
    m_title->setFont(UIFontMXFont::MXFontWithSize(25));
    m_title->setTextAlignment(Qt::AlignLeft);
    addSubview(m_title);

    m_size = new ui::Label(QRectF(80, 20, width() - 100, 30));
    m_size->setTextColor(Qt::black);
    m_size->setFont(UIFontMXFont::MXFontWithSize(20));
    m_size->setTextAlignment(Qt::AlignRight);
    addSubview(m_size);
}

void CollectionListHeadView::setCollectionListHeadViewFrame(const QRectF& frame)
{
    setFrame(frame);
    // The setters can replace either label, even with null, hence the tests here and in
    // layoutSubviews().
    if (m_title)
        m_title->setFrame(24, 15, width(), 45);
}

void CollectionListHeadView::layoutSubviews()
{
    // Every orientation of this window is one of the four device orientations.
    if (m_size)
        m_size->setFrame(80, 20, width() - 100, 30);
}
