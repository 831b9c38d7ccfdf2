#pragma once

#include "commonview/MXNavigationBarDelegate.h"
#include "commonview/NavigationBar.h"
#include "ui/WeakDelegate.h"

#include <QPointer>

class QPainter;
namespace ui {
class Button;
class Label;
} // namespace ui

// A navigation bar that draws the skin's bar image over its whole frame, shows its own centred
// title label and takes its left and right buttons from a fixed set of typed buttons: 1 back,
// 3 "取消", 4 "完成", 5 "全选", 6 untitled, 7 "反选", 8 "发送", 9 "返回"; 2 and 10 an empty
// view; 0, 11 and above, and negative types none. Taps go to the delegate.
class MXNavigationBar : public NavigationBar {
    Q_OBJECT
public:
    explicit MXNavigationBar(const QRectF& frame);
    MXNavigationBar(const QRectF& frame, const QString& title, int rightType, int leftType);

    // The container of a typed button, owned by the caller; null for types without a view.
    ui::View* NarBarBtn(int type, bool left);
    void setLeftType(int type);
    void setRightType(int type);
    // The bar image again, and the "取消" button on the right.
    void setSkin();
    void TouchUpLeft(ui::Button* sender);
    void TouchUpRight(ui::Button* sender);

    // The centre of a button of the frame's width 5 pt inside an end of a 320-pt bar.
    static QPointF BtnCGRectMack(bool left, const QRectF& frame);
    // Fills the piece between the point and a quarter circle of the radius, transformed.
    static void drawLeftRoundedCornerAtPoint(QPainter* painter, const QPointF& p, qreal radius,
                                             const QTransform& transformation);

    MXNavigationBarDelegate* mxdelegate() const { return m_delegate.get(); }
    void setMxdelegate(MXNavigationBarDelegate* delegate) { m_delegate.set(delegate); }
    ui::Label* titleLabel() const { return m_titleLabel; }
    int lType() const { return m_lType; }
    int rType() const { return m_rType; }
    NavigationItem* item() const { return m_item; }
    float roundedCornerRadius() const { return m_roundedCornerRadius; }
    void setRoundedCornerRadius(float radius) { m_roundedCornerRadius = radius; }

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    ui::Button* typedButton(int type);

    ui::WeakDelegate<MXNavigationBarDelegate> m_delegate;
    ui::Label* m_titleLabel = nullptr;
    int m_lType = 0;
    int m_rType = 0;
    QPointer<NavigationItem> m_item;
    float m_roundedCornerRadius = 0;
};
