#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace ui {
class View;
}

// The base of every page a tab shows or a page stack slides in: a title given at creation, a
// view built on first use (viewDidLoad), and the hooks the page stack and the root screen call
// on rotation, on re-layout and when the page becomes or stops being the visible top. Every
// hook does nothing here; pages override what they need. Main thread only.
class MubixHDViewController : public QObject {
    Q_OBJECT
public:
    explicit MubixHDViewController(const QString& title = QString());
    ~MubixHDViewController() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // The page's view, built (and viewDidLoad run) on the first call. The view belongs to its
    // superview once added; the page deletes it when it goes while the view is still alive.
    ui::View* view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    virtual int indentLengthPortrait() const { return 0; }
    virtual int indentLengthLanscape() const { return 0; }
    virtual void relayoutPortrait() {}
    virtual void relayoutLanscape() {}
    virtual void relayoutPortrait(bool animated) { Q_UNUSED(animated); }
    virtual void relayoutLanscape(bool animated) { Q_UNUSED(animated); }
    virtual void topViewWillAppear() {}
    virtual void topViewWillSwitch() {}
    // The online list page answers true: a stack tells it of a tab switch also when it lies
    // directly below the top page.
    virtual bool isOnlineListPage() const { return false; }

protected:
    // The view before viewDidLoad; a plain view by default.
    virtual ui::View* loadView();
    virtual void viewDidLoad() {}

private:
    QString m_title;
    QPointer<ui::View> m_view;
};
