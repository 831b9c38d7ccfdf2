/*
 * Builds the placeholder once from its style: kPictures gives the picture, its height and its
 * vertical centre, and the add-music style also gets a background colour and a button. A tap on
 * the button runs ClickAddMusicBtn(), which passes it to the delegate. Horizontal places come from
 * the width at construction, so the frame should have its final width by then; later changes are
 * left to the autoresizing masks.
 */
#include "commonview/HDLocalPlayListNoMusicView.h"

#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

#include <iterator>

namespace {

// One style's picture; centerY is the middle of the box, so height 326 at 323 covers y 160 to 486.
struct Picture {
    const char* image;
    qreal height;
    qreal centerY;
    bool keepsTopCentre;
};

// By style; the box is always 400 wide and centred on the placeholder's width at build time.
constexpr Picture kPictures[] = {
    {"hdList_noListImageView.png", 326, 323, false},    {"hdlistContend_noMusicImage.png", 244, 282, true},
    {"hdMyloveView_noMusicImage.png", 326, 273, false}, {"hdRecentlyView_noMusicImage.png", 326, 303, false},
    {"hdList_noListImageView.png", 326, 282, true},
};
// Also an index into kPictures, so the order of that table matters.
constexpr int kAddMusicStyle = 1;
// Leaves the sides and the bottom flexible, which keeps the size and the distance from the top.
constexpr int kTopCentre =
    ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin | ui::View::FlexibleBottomMargin;

} // namespace

HDLocalPlayListNoMusicView::HDLocalPlayListNoMusicView(const QRectF& frame, int style)
    : ui::View(frame)
{
    initNoMusicView(style);
}

QRectF HDLocalPlayListNoMusicView::frameOnPage(const QRectF& frame, const ui::View* page)
{
    // Only the width is taken from the page, which must not be null.
    return QRectF(frame.x(), frame.y(), page->width(), frame.height());
}

void HDLocalPlayListNoMusicView::initNoMusicView(int style)
{
    setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleHeight
                        | FlexibleBottomMargin);
    m_picture = new ui::ImageView;
    // For a style outside the table, such as -1 or 5, the picture view is still added, without
    // image or frame, so pictureView() is not null.
    if (style >= 0 && style < int(std::size(kPictures))) {
        const Picture& picture = kPictures[style];
        m_picture->setImage(WidgetArtwork::named(QString::fromLatin1(picture.image)));
        m_picture->setFrame(0, 0, 400, picture.height);
        m_picture->setCenter(QPointF(width() / 2, picture.centerY));
        if (picture.keepsTopCentre)
            m_picture->setAutoresizingMask(kTopCentre);
    }
    addSubview(m_picture);
    if (style == kAddMusicStyle) {
        setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
        buildAddMusicButton();
    }
}

void HDLocalPlayListNoMusicView::buildAddMusicButton()
{
    m_addMusicBtn = new ui::Button(QRectF(0, 0, 150, 40));
    // The button covers y 434 to 474, 30 pt below its style's picture, which ends at 404, and sits
    // 10 pt right of the middle.
    m_addMusicBtn->setCenter(QPointF(width() / 2 + 10, 454));
    m_addMusicBtn->setImage(WidgetArtwork::named(QStringLiteral("hdListContent_NomusicAddMusic_nomal.png")));
    m_addMusicBtn->setImage(WidgetArtwork::named(QStringLiteral("hdListContent_NomusicAddMusic_Click")),
                            ui::Control::Highlighted);
    m_addMusicBtn->addTarget(
        ui::Control::TouchUpInside, [this] { ClickAddMusicBtn(); }, this);
    m_addMusicBtn->setAutoresizingMask(kTopCentre);
    addSubview(m_addMusicBtn);
}

void HDLocalPlayListNoMusicView::ClickAddMusicBtn()
{
    // Without a delegate the tap does nothing.
    if (HDLocalPlayListNoMusicViewDelegate* host = delegate())
        host->doAddMusics();
}
