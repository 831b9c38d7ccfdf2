#pragma once

#include "ui/TableViewCell.h"

namespace ui {
class Label;
class View;
}

// A row of the history or suggestion list; with a separator line on top it is the history's
// last row, which clears the history.
class SearchResultCell : public ui::TableViewCell {
    Q_OBJECT
public:
    SearchResultCell(const QString& reuseIdentifier, bool withSeparator);

    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::View* separateView() const { return m_separateView; }

private:
    ui::Label* m_titleLabel = nullptr;
    ui::View* m_separateView = nullptr;
};
