#pragma once

#include "commonview/PageHeadViewDelegate.h"
#include "ui/Button.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QList>
#include <QPointer>

// The strip of buttons at the top of a list page. Items are laid out from the left edge (the
// first leftmost) and from the right edge (the first rightmost), vertically centred, each
// keeping its size. Buttons made by type carry fixed images and sizes; taps go to the delegate.
// The bar never changes a button's state itself.
class PageHeadView : public ui::View {
    Q_OBJECT
public:
    // Bars follow every change of their superview's size.
    static constexpr int kFlexibleAll = FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleTopMargin
        | FlexibleHeight | FlexibleBottomMargin;

    explicit PageHeadView(const QRectF& frame = QRectF(0, 0, 768, 50));

    // 0: 18 / 22 / 23, 1: 18 / 18 / 10, 2: 10 / 18 / 10 (left / centre / right spacing); any
    // other style keeps the spacing. Lays the items out again either way.
    void SetSpaceStyle(int style);
    void ReLayoutSubView();
    // Animated over 0.25 s when asked.
    void ReLayoutSubViewAnimation(bool animated);

    // A null view is ignored. The bar takes the view as a subview.
    void AddLeftItem(ui::View* view);
    void AddRightItem(ui::View* view);
    // The same, with the button's taps reported to the delegate.
    void AddLeftButton(ui::Button* button);
    void AddRightButton(ui::Button* button);
    // A new typed button (types 0 to 17) added on that side; null for any other type.
    ui::Button* AddLeftButtonWithType(int type);
    ui::Button* AddRightButtonWithType(int type);

    void LeftBtUpInSide(ui::Button* button);
    void RightBtUpInside(ui::Button* button);

    // The first button added with the type; null when the bar has none.
    ui::Button* getButtonWithType(int type) const;

    // A new button of the type, owned by the caller; null for a type outside 0 to 17.
    static ui::Button* ButtonWithType(int type);
    // The image "PageHeadView.bundle/<name>", never skin-tinted; drawn here when not shipped.
    static QImage PageHeadViewResImage(const QString& name);

    QList<ui::View*> leftViews() const;
    QList<ui::View*> rightViews() const;
    PageHeadViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PageHeadViewDelegate* delegate) { m_delegate.set(delegate); }

    // Setting a spacing does not lay out; call ReLayoutSubView afterwards.
    qreal centerSpace() const { return m_centerSpace; }
    void setCenterSpace(qreal space) { m_centerSpace = space; }
    qreal leftSpace() const { return m_leftSpace; }
    void setLeftSpace(qreal space) { m_leftSpace = space; }
    qreal rightSpace() const { return m_rightSpace; }
    void setRightSpace(qreal space) { m_rightSpace = space; }

private:
    void layoutItems();
    void addTypedButton(ui::Button* button, int type);
    int typeOf(const ui::Button* button) const;

    // Items may be taken out and deleted by their screen; the lists then skip them.
    QList<QPointer<ui::View>> m_leftViews;
    QList<QPointer<ui::View>> m_rightViews;
    QList<QPointer<ui::Button>> m_typeButton;
    QList<int> m_typeButtonType;
    ui::WeakDelegate<PageHeadViewDelegate> m_delegate;
    qreal m_centerSpace = 0;
    qreal m_leftSpace = 0;
    qreal m_rightSpace = 0;
};
