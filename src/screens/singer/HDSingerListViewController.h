#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <array>
#include <memory>

class HDSingerTableView;

// The content page of the singer tab: one singer table per singer category, made the first
// time its category is shown and kept, one shown at a time. Owns the singer tap gate.
class HDSingerListViewController : public MubixHDViewController {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 10;
    // YES: a singer tap may open a singer's page. Main thread.
    static bool SingerCanClick;

    explicit HDSingerListViewController(const QString& title = QStringLiteral("华语"));
    ~HDSingerListViewController() override;

    // Shows the category of slot 0 to 9; other slots do nothing.
    void setSingerListView(int slot);
    void relayoutPortrait() override;
    void relayoutLanscape() override;
    void topViewWillAppear() override;

    HDSingerTableView* tableAt(int slot) const;
    // The table title and class id of a slot.
    static QString slotTitle(int slot);
    static int slotClassId(int slot);
    // The slot of a tab index of the singer tab (tab index i shows class id i + 1).
    static int slotForTab(int tabIndex);

protected:
    void viewDidLoad() override;

private:
    void relayout(bool portrait);

    std::array<std::shared_ptr<HDSingerTableView>, kSlotCount> m_tables;
};
