#pragma once

#include "ui/View.h"

#include <QPointer>

class QWidget;

namespace ui {

class Window;

// A view that keeps a native widget (a web page) over its frame in the window: the widget is a
// child of the window's viewport, moves and resizes with the view, and shows only while the view
// shows in a window and nothing in the window's overlay (an alert, a sheet) takes touches. Native
// widgets lie above everything the scene draws. The host does not own the widget.
class NativeViewHost : public View {
    Q_OBJECT
public:
    explicit NativeViewHost(const QRectF& frame = QRectF());
    ~NativeViewHost() override;

    void setWidget(QWidget* widget);
    QWidget* widget() const;
    // The widget's place in its viewport now; empty while it does not show.
    QRect widgetGeometry() const;
    // The widget a native widget for a view of this window is made in: the key window's viewport.
    static QWidget* nativeParent();

    void layoutSubviews() override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void watchWindow();
    static bool overlayTakesTouches(const Window* window);

    QPointer<QWidget> m_widget;
    QPointer<QObject> m_watched;
    QMetaObject::Connection m_overlayWatch;
};

} // namespace ui
