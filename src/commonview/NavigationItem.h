#pragma once

#include <QObject>
#include <QPointer>

class BarButtonItem;
namespace ui {
class View;
}

// What a navigation bar shows for one page: a title (or a title view) and a left and a right
// item. The navigation item owns its bar button items and its title view.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(const QString& title = {});
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    ui::View* titleView() const { return m_titleView; }
    void setTitleView(ui::View* view);
    BarButtonItem* leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(BarButtonItem* item);
    BarButtonItem* rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(BarButtonItem* item);

signals:
    void changed();

private:
    QString m_title;
    QPointer<ui::View> m_titleView;
    BarButtonItem* m_left = nullptr;
    BarButtonItem* m_right = nullptr;
};
