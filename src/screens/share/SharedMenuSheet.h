#pragma once

#include "screens/share/MenuItem.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QFont>
#include <QList>

class SharedMenuSheetDelegate;
namespace ui {
class Button;
}

// The share menu: a full-screen layer over the key window with a panel that slides up from the
// bottom, holding a grid of share targets (three a row) and a cancel button. A tap on a target,
// on cancel or outside the panel slides it down; after a target tap the delegate learns its
// index. The sheet removes and deletes itself at the end of the closing slide. Main thread.
class SharedMenuSheet : public ui::View {
    Q_OBJECT
public:
    static constexpr quint32 kCancelled = 0xFFFFFFFFu;
    static constexpr qreal kSlideSeconds = 0.15;

    SharedMenuSheet();

    void addMenuImg(const QImage& image, const QString& title);
    void setDelegate(SharedMenuSheetDelegate* delegate) { m_delegate.set(delegate); }
    void setMenuTextFont(const QFont& font) { m_menuTextFont = font; }
    QFont menuTextFont() const { return m_menuTextFont; }

    // Lays the sheet over the key window and slides the panel up; false without a window.
    bool show();
    void close();
    void menuBtnAction(int index);
    void cancelAction();

    ui::View* menuMainView() const { return m_menuMainView; }
    ui::Button* cancelButton() const { return m_cancelButton; }
    const QList<MenuItem>& menus() const { return m_menus; }
    quint32 selectIndex() const { return m_selectIndex; }

private:
    ui::View* meunMainView(const QRectF& rect);
    ui::Button* makeCancelBtn();
    void didClose();

    QList<MenuItem> m_menus;
    ui::View* m_menuMainView = nullptr;
    ui::Button* m_cancelButton = nullptr;
    QFont m_menuTextFont;
    ui::WeakDelegate<SharedMenuSheetDelegate> m_delegate;
    bool m_isClose = false;
    quint32 m_selectIndex = 0;
};
