/*
 * Runs a vertical strip of tabs of which at most one is selected. Taps and calls from the host
 * meet in SetSelectedIndex, which moves the selection, tells the delegate and may ask for the
 * login page. The cell list and the selected index belong together and are reset together. The
 * login check is one function shared by all strips.
 */
#include "commonview/SecondTagViewHD.h"

#include "commonview/CommonViewLog.h"
#include "commonview/SecondTagViewHDCell.h"
#include "commonview/TiledImageView.h"
#include "commonview/WidgetArtwork.h"
#include "platform/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

namespace {
constexpr int kAllFlexible = ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth | ui::View::FlexibleRightMargin
    | ui::View::FlexibleTopMargin | ui::View::FlexibleHeight | ui::View::FlexibleBottomMargin;

std::function<bool()>& loginSource()
{
    static std::function<bool()> source;
    return source;
}

// Without an installed source the user counts as not logged in.
bool isLoginSucceed() { return loginSource() && loginSource()(); }
} // namespace

void SecondTagViewHD::setLoginStateSource(std::function<bool()> source) { loginSource() = std::move(source); }

SecondTagViewHD::SecondTagViewHD(const QRectF& frame)
    : ui::View(frame)
{
    const QRectF all(QPointF(0, 0), frame.size());
    m_backView = new TiledImageView(all);
    m_backView->setImage(WidgetArtwork::named(QStringLiteral("secondary.png")));
    m_backView->setCapInsets({0, 0, 0, 4});
    m_backView->setAutoresizingMask(kAllFlexible);
    addSubview(m_backView);

    m_scrollView = new ui::ScrollView(all);
    m_scrollView->setScrollEnabled(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setAutoresizingMask(kAllFlexible);
    addSubview(m_scrollView);

    const QImage shadow = WidgetArtwork::named(QStringLiteral("secondaryRight"));
    const qreal shadowWidth = ui::ImageView::pointSize(shadow).width();
    // Flush with the right edge, and added last so that it lies over the tabs.
    m_rightShadow = new ui::ImageView(QRectF(all.width() - shadowWidth, 0, shadowWidth, all.height()));
    m_rightShadow->setImage(shadow);
    m_rightShadow->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin | FlexibleHeight);
    addSubview(m_rightShadow);
}

SecondTagViewHDCell* SecondTagViewHD::AddCellWithTitle(const QString& title)
{
    auto* cell = new SecondTagViewHDCell(title);
    cell->setBackgroundImage(QImage(), WidgetArtwork::named(QStringLiteral("secondarySelectedbg.png")));
    // A new tab takes the type last set, so it matches those added before it.
    cell->setCellType(m_cellType);
    cell->addTarget(
        ui::Control::TouchUpInside, [this, cell] { CellSelectEvent(cell); }, this);
    // The list does not hold the new cell yet, so its size is the new index: the third tab sits at
    // 2 * kHeight. Appending first would leave a gap of one tab.
    cell->setFrame(0, SecondTagViewHDCell::kHeight * m_cells.size(), cell->width(), cell->height());
    cell->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleBottomMargin);
    m_scrollView->addSubview(cell);
    m_cells.append(cell);
    return cell;
}

void SecondTagViewHD::SetSelectedIndex(int index)
{
    // Selecting the current tab again does not call the host. This also lets -1 pass silently
    // while nothing is selected; with a tab selected, -1 is refused below and the selection stays.
    if (index == m_selectedOil)
        return;
    if (index < 0 || index >= m_cells.size()) {
        // Hosts clamp their remembered index; anything else is a fault of the caller.
        qCWarning(lcCommonView) << "tab strip: no tab" << index << "of" << m_cells.size();
        return;
    }
    if (m_selectedOil >= 0 && m_selectedOil < m_cells.size()) {
        m_cells[m_selectedOil]->setSelected(false);
        // The selected tab ignores taps, so it must be switched on again when it loses the
        // selection, or it could never be tapped again.
        m_cells[m_selectedOil]->setUserInteractionEnabled(true);
    }
    SecondTagViewHDCell* cell = m_cells[index];
    cell->setSelected(true);
    cell->setUserInteractionEnabled(false);
    // Stored before the host is called, so that a host selecting another tab from inside the
    // callback deselects the right one.
    m_selectedOil = index;
    if (SecondTagViewHDDelegate* host = delegate())
        host->SecondTagViewHD_cellDidSelected(this, cell, index);
    // The host has switched to the tab; the login page comes over it.
    SecondTagViewHDDelegate* host = delegate();
    // The delegate was fetched again because the callback may have changed it.
    if (host && host->isMineHub() && index == kCloudListTab && !isLoginSucceed())
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("hd_to_login_page"));
}

void SecondTagViewHD::setCellType(int type)
{
    for (SecondTagViewHDCell* cell : std::as_const(m_cells))
        cell->setCellType(type);
    // Remembered for the tabs that AddCellWithTitle makes later.
    m_cellType = type;
}

SecondTagViewHDCell* SecondTagViewHD::cellOnIndex(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index] : nullptr;
}

void SecondTagViewHD::RemoveAllCells()
{
    for (SecondTagViewHDCell* cell : std::as_const(m_cells)) {
        // A host may rebuild its tabs from inside a tab's own tap: delete once that has returned.
        cell->removeFromSuperview();
        cell->deleteLater();
    }
    m_cells.clear();
    // If the old index stayed, say 0, SetSelectedIndex(0) after a rebuild would return early and
    // leave the new first tab unselected.
    m_selectedOil = -1;
}

void SecondTagViewHD::CellSelectEvent(SecondTagViewHDCell* cell)
{
    // The position is looked up at the tap, not stored in the cell. A cell already taken out by
    // RemoveAllCells but not yet deleted gives -1 and is ignored.
    const int index = int(m_cells.indexOf(cell));
    if (index >= 0)
        SetSelectedIndex(index);
}
