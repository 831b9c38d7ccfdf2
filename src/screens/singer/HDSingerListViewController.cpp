/*
 * Keeps up to ten singer tables inside one page view and switches between them by hiding all but
 * one. A tab index becomes a slot through slotForTab, and setSingerListView points the shared list
 * source at that slot's class before it makes or revives the table. Tables already made keep their
 * lists, so going back to a category asks the source again only if its list never arrived. The
 * static tap flag is raised here and lowered by HDSingerTableView when a singer's page opens.
 */
#include "screens/singer/HDSingerListViewController.h"

#include "foundation/MXCommonTools.h"
#include "onlinelist/HDSingerListData.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/singer/HDSingerTableView.h"
#include "settings/ConfigProtocol.h"
#include "ui/View.h"

bool HDSingerListViewController::SingerCanClick = false;

namespace {

struct Slot {
    const char* title; // UTF-8
    int classId;
    int tabIndex;
};

// Slot order is not tab order: the 欧美 rows take slots 3 to 5 but tabs 6 to 8, and the 日韩 rows the
// reverse. Tab 3, for example, is slot 6 with class id 4.
const Slot kSlots[HDSingerListViewController::kSlotCount] = {
    {"华语男歌手", 1, 0}, {"华语女歌手", 2, 1}, {"华语组合", 3, 2},   {"欧美男歌手", 7, 6}, {"欧美女歌手", 8, 7},
    {"欧美组合", 9, 8},   {"日韩男歌手", 4, 3}, {"日韩女歌手", 5, 4}, {"日韩组合", 6, 5},   {"其他歌手", 10, 9},
};

} // namespace

HDSingerListViewController::HDSingerListViewController(const QString& title)
    : MubixHDViewController(title)
{
}

HDSingerListViewController::~HDSingerListViewController() = default;

QString HDSingerListViewController::slotTitle(int slot) { return QString::fromUtf8(kSlots[slot].title); }

int HDSingerListViewController::slotClassId(int slot) { return kSlots[slot].classId; }

int HDSingerListViewController::slotForTab(int tabIndex)
{
    for (int s = 0; s < kSlotCount; ++s) {
        if (kSlots[s].tabIndex == tabIndex)
            return s;
    }
    return -1;
}

HDSingerTableView* HDSingerListViewController::tableAt(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_tables[size_t(slot)].get() : nullptr;
}

void HDSingerListViewController::viewDidLoad()
{
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    SingerCanClick = true;
}

void HDSingerListViewController::setSingerListView(int slot)
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    // The cast turns a negative slot into a huge number, so one comparison rejects both ends of
    // the range.
    if (unsigned(slot) >= unsigned(kSlotCount))
        return;
    // A new table reads, and an existing one asks again for, the source's current class.
    HDSingerListData::initNewSingerListsData()->setCurrentClassIdStr(QString::number(kSlots[slot].classId));
    auto& table = m_tables[size_t(slot)];
    if (!table) {
        table = HDSingerTableView::make(slotTitle(slot), kSlots[slot].classId);
        table->view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        const QRectF frame = portrait ? QRectF(0, 0, 768 - 75, 1024 - 95) : QRectF(0, 0, 1024 - 75, 768 - 95);
        view()->setFrame(frame.translated(75, 0));
        table->setMXFrame(frame);
        // The table's viewDidLoad sets three tiles per row, so the landscape count of four has to
        // be set after its view has loaded.
        table->setRowItemNumber(portrait ? 3 : 4);
        view()->addSubview(table->view());
    } else {
        table->requestDataAgainIfNeed();
        table->setRowItemNumber(portrait ? 3 : 4);
        table->refreshNow();
    }
    for (int s = 0; s < kSlotCount; ++s) {
        if (m_tables[size_t(s)])
            m_tables[size_t(s)]->view()->setHidden(s != slot);
    }
}

void HDSingerListViewController::relayoutPortrait() { relayout(true); }
void HDSingerListViewController::relayoutLanscape() { relayout(false); }

void HDSingerListViewController::relayout(bool portrait)
{
    // Only the table of the saved tab index is laid out again; the hidden ones get their new tile
    // count from setSingerListView when they are next shown.
    const int slot = slotForTab(ConfigProtocol::getSingerIndex());
    HDSingerTableView* table = tableAt(slot);
    if (!table)
        return;
    table->setRowItemNumber(portrait ? 3 : 4);
    table->refreshNow();
}

void HDSingerListViewController::topViewWillAppear() { SingerCanClick = true; }
