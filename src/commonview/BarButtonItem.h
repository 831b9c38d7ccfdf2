#pragma once

#include "ui/View.h"

#include <QObject>
#include <QPointer>

// An item of a navigation bar that shows a custom view. The item owns the view; a bar shows it
// while the item is on its top navigation item.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    // The item takes the view; null makes an item without a view, which shows nothing.
    explicit BarButtonItem(ui::View* customView);
    ~BarButtonItem() override;

    ui::View* customView() const { return m_customView; }

private:
    QPointer<ui::View> m_customView;
};
