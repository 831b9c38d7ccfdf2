#pragma once

#include "commonview/HDTipsView.h"
#include "ui/View.h"

#include <QObject>
#include <QPointer>

// A tip box centred on a transparent sheet the size of the root screen. The caller fills it,
// shows it over a view or a view controller (an object with a "view" property holding a
// ui::View*) and removes it; the sheet takes every touch on the area it covers meanwhile.
// Deleting the overlay does not take a shown sheet off the screen: only removeTipView does.
class HDtipsViewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(ui::View* view READ view)
public:
    // The sheet takes the bounds of the root screen's view.
    HDtipsViewController();
    explicit HDtipsViewController(const QRectF& frame);
    ~HDtipsViewController() override;

    ui::View* view() const { return m_view; }
    HDTipsView* _tipLayer() const { return m_tipLayer; }
    void set_tipLayer(HDTipsView* tipLayer);

    void setTipNormalTypeAndContent(const QString& content);
    void setTipIndicatorTypeAndContent(const QString& content);
    // Frame (left, 0, width - left, height - 95) of the sheet's present frame.
    void setTipViewControllerFrame(int left);
    // On top of a view, or of a view controller's view; anything else is ignored.
    void showTipView(QObject* target);
    void removeTipView();
    // Whether the view is the sheet of a tip overlay.
    static bool isTipSheet(const ui::View* view);

private:
    void buildView(const QRectF& frame);
    void addTipsView();

    QPointer<ui::View> m_view;
    QPointer<HDTipsView> m_tipLayer;
};

// The view of a view controller: its "view" property when it holds a ui::View*, else null.
ui::View* viewOfController(QObject* controller);
