#pragma once

#include "ui/TableViewCell.h"

class HotCellDelegate;
namespace ui {
class Button;
class Label;
}

// One row of the hot keyword grid: three keyword buttons side by side; a tap goes to the
// delegate with the tapped button, whose tag names the keyword.
class SearchViewCellHD : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit SearchViewCellHD(const QString& reuseIdentifier);

    ui::Button* button(int i) const { return m_buttons[i]; }
    ui::Label* label(int i) const { return m_labels[i]; }
    void setHotCellDelegate(HotCellDelegate* delegate) { m_hotCellDelegate = delegate; }

private:
    ui::Button* m_buttons[3] = {};
    ui::Label* m_labels[3] = {};
    HotCellDelegate* m_hotCellDelegate = nullptr;
};
