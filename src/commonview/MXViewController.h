#pragma once

#include "ui/View.h"

#include <QObject>
#include <QPointer>

class NavigationItem;

// A titled base page for a navigation stack: its navigation item shows the title label of the
// bars' style, its view is white, and it allows the portrait orientation only. Its view is made
// on first use; the page owns it until something else takes it as a subview.
class MXViewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(ui::View* view READ view)
public:
    enum Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

    // A page with a white view and no title.
    MXViewController();
    explicit MXViewController(const QString& title);
    ~MXViewController() override;
    // The plain page: no title, no background.
    static MXViewController* initWithNothing();

    ui::View* view();
    QString title() const { return m_title; }
    NavigationItem* navigationItem() const { return m_navigationItem; }
    void SetMXTitle(const QString& title);
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == Portrait; }

private:
    struct Plain {};
    explicit MXViewController(Plain);

    QPointer<ui::View> m_view;
    QString m_title;
    NavigationItem* m_navigationItem;
};
