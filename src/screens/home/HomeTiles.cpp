/*
 * Makes the building blocks of the home's sections, from title and tile strip to error strip,
 * loading tip and table, and tests whether a view can be seen. The functions keep no state, and
 * taps go back through the functions passed in. The tile strip and the section's error strip use
 * the same frame, so one covers the other exactly.
 */
#include "screens/home/HomeTiles.h"

#include "commonview/HDTipsView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/home/HDVivIrItemView.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace {

// Indexed by i % 3, so tiles 3, 4 and 5 take the first, second and third colour, and the array
// needs three entries.
const char* const kSmallColours[] = {"#7c7c7c", "#27bad0", "#f09325"};

} // namespace

bool HomeTiles::isOnScreen(const ui::View* view)
{
    const ui::Window* window = view ? view->viewWindow() : nullptr;
    if (!window)
        return false;
    // The visible part is carried up from view to view and cut to each superview's bounds; once it
    // is empty, as for a tile scrolled out of its strip, the answer is no.
    QRectF shown = view->bounds();
    const ui::View* v = view;
    // Not visible: hidden, or covered by a full-screen page presented over the root screen (the
    // now-playing screen), which leaves the views beneath it unpainted.
    for (; v->superview(); v = v->superview()) {
        if (!v->isVisible())
            return false;
        shown = v->convertRect(shown, v->superview()) & v->superview()->bounds();
        if (shown.isEmpty())
            return false;
    }
    // The climb must end at the window's root view, whose own visibility is checked here because
    // the loop stops before it.
    return v == window->rootView() && v->isVisible();
}

QRectF HomeTiles::sectionFrame()
{
    const qreal w = MubixHDRootViewController::isScreenPortrait() ? 768 : 1024;
    return QRectF(0, 0, w - 75, kSectionHeight);
}

ui::Label* HomeTiles::titleLabel(const QString& text)
{
    auto* label = new ui::Label(QRectF(25, 27, 100, 25));
    label->setText(text);
    label->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    label->setFont(UIFontMXFont::boldMXFontWithSize(23));
    return label;
}

ui::ScrollView* HomeTiles::strip(qreal sectionWidth, qreal contentWidth)
{
    // Starts 25 points in and runs to the section's right edge. The content is as high as the
    // strip, so it scrolls only sideways.
    auto* strip = new ui::ScrollView(QRectF(25, 60, sectionWidth - 25, 150));
    strip->setContentSize(QSizeF(contentWidth, 150));
    strip->setAutoresizingMask(ui::View::FlexibleWidth);
    strip->setShowsHorizontalScrollIndicator(false);
    return strip;
}

qreal HomeTiles::tileX(int i)
{
    // Groups of three alternate between steps of 157 (big) and 107 (small), which leaves a gap of
    // 7 after each tile. Tile 2 is at 314, tile 3 at 107 * 3 + 150 = 471, tile 5 at 685 and tile 6
    // at 157 * 6 - 150 = 792.
    const int g = i / 3;
    return g % 2 == 0 ? 157.0 * i - 150.0 * (g / 2) : 107.0 * i + 150.0 * ((g + 1) / 2);
}

QList<HDVivIrItemView*> HomeTiles::tiles(ui::ScrollView* strip, int count, std::function<void(int)> tapped)
{
    QList<HDVivIrItemView*> tiles;
    for (int i = 0; i < count; ++i) {
        const bool big = (i / 3) % 2 == 0;
        HDVivIrItemView* tile = big ? HDVivIrItemView::initBigItemWithFrame(QRectF(tileX(i), 0, 150, 150))
                                    : HDVivIrItemView::initSmallItemWithFrame(QRectF(tileX(i), 0, 100, 150));
        // On a big tile backgroundView() is null, so it must not be coloured.
        if (!big)
            tile->backgroundView()->setBackgroundColor(
                MXCommonTools::colorWithHexString(QString::fromLatin1(kSmallColours[i % 3])));
        tile->itemBtn()->setTag(i);
        tile->itemBtn()->addTarget(
            ui::Control::TouchUpInside, [tapped, i] { tapped(i); }, tile);
        strip->addSubview(tile);
        tiles.append(tile);
    }
    return tiles;
}

ui::View* HomeTiles::errorStrip(qreal sectionWidth, std::function<void()> retry)
{
    return errorStrip(QRectF(25, 60, sectionWidth - 25, 150), sectionWidth - 25, std::move(retry));
}

ui::View* HomeTiles::errorStrip(const QRectF& frame, qreal labelWidth, std::function<void()> retry)
{
    auto* strip = new ui::View(frame);
    strip->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#000000"), 0.6));
    strip->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    auto* label = new ui::Label(QRectF(0, 0, labelWidth, frame.height()));
    label->setText(QStringLiteral("当前网络不佳，请点击屏幕重试"));
    label->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#ffffff")));
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(UIFontMXFont::boldMXFontWithSize(20));
    label->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // Touches pass through the label to the strip, which carries the tap recognizer.
    label->setUserInteractionEnabled(false);
    strip->addSubview(label);
    auto* tap = new ui::TapGestureRecognizer(strip);
    tap->addTarget(std::move(retry));
    strip->addGestureRecognizer(tap);
    return strip;
}

HDTipsView* HomeTiles::loadingTip(const QSizeF& host)
{
    // A 693 x 909 host puts the tip at 246.5, 439.5; the flexible margins keep it centred when the
    // host is resized.
    auto* tip = new HDTipsView(QRectF((host.width() - 200) / 2, (host.height() - 30) / 2, 200, 30));
    tip->setTipContent(QStringLiteral("加载中..."), HDTipsView::Indicator);
    tip->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin | ui::View::FlexibleTopMargin
                             | ui::View::FlexibleBottomMargin);
    return tip;
}

ui::TableView* HomeTiles::gridTable(const QRectF& bounds, ui::TableViewDataSource* source,
                                    ui::TableViewDelegate* delegate)
{
    auto* table = new ui::TableView(bounds);
    table->setDataSource(source);
    table->setDelegate(delegate);
    table->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    table->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    return table;
}
