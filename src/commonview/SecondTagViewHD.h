#pragma once

#include "commonview/SecondTagViewHDDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QList>
#include <functional>

namespace ui {
class ImageView;
class ScrollView;
} // namespace ui
class SecondTagViewHDCell;
class TiledImageView;

// The vertical tab strip of a hub screen's left panel: a column of 180 x 60 tabs, exactly one
// selected once the host has chosen, the selected one untouchable. Selecting tells the host; in
// the Mine hub, choosing the cloud-list tab while nobody is logged in then asks for the login
// page ("hd_to_login_page").
class SecondTagViewHD : public ui::View {
    Q_OBJECT
public:
    static constexpr int kCloudListTab = 4;

    explicit SecondTagViewHD(const QRectF& frame);

    SecondTagViewHDCell* AddCellWithTitle(const QString& title);
    // An index equal to the current selection does nothing; any other must be a tab's.
    void SetSelectedIndex(int index);
    void setCellType(int type);
    SecondTagViewHDCell* cellOnIndex(int index) const;
    void RemoveAllCells();
    void CellSelectEvent(SecondTagViewHDCell* cell);

    const QList<SecondTagViewHDCell*>& cells() const { return m_cells; }
    int cellType() const { return m_cellType; }
    int selectedIndex() const { return m_selectedOil; }
    SecondTagViewHDDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(SecondTagViewHDDelegate* delegate) { m_delegate.set(delegate); }
    TiledImageView* backView() const { return m_backView; }
    ui::ImageView* rightShadow() const { return m_rightShadow; }
    ui::ScrollView* scrollView() const { return m_scrollView; }

    // Whether a user is logged in; the account layer installs its answer at start-up. Without
    // one nobody is.
    static void setLoginStateSource(std::function<bool()> source);

private:
    TiledImageView* m_backView = nullptr;
    ui::ImageView* m_rightShadow = nullptr;
    ui::ScrollView* m_scrollView = nullptr;
    QList<SecondTagViewHDCell*> m_cells;
    int m_selectedOil = -1;
    int m_cellType = 0;
    ui::WeakDelegate<SecondTagViewHDDelegate> m_delegate;
};
