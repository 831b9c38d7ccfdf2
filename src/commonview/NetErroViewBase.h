#pragma once

#include "commonview/NetErrViewDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// An in-place error view over a screen's content area: a picture, a one-line error text and a
// two-line hint. The factory picks the kind from the error text of the failed request.
class NetErroViewBase : public ui::View {
    Q_OBJECT
public:
    // The error text of an HTTP job refused outside the service region.
    static const QString kRegionRefused;

    // "境外IP受限" exactly gives the region-limit view with that text; anything else (also no
    // text) the network-error view saying "内容获取失败". The caller owns the view.
    static NetErroViewBase* CreateTipView(const QRectF& frame, const QString& errString);

    NetErrViewDelegate* m_delegate() const { return m_errDelegate.get(); }
    void setDelegate(NetErrViewDelegate* delegate) { m_errDelegate.set(delegate); }
    void setM_delegate(NetErrViewDelegate* delegate) { m_errDelegate.set(delegate); }

    void setTipText(const QString& text);

    ui::ImageView* errpic() const { return m_errpic; }
    ui::Label* RefreshTips() const { return m_refreshTips; }
    ui::Label* errLabel() const { return m_errLabel; }

protected:
    explicit NetErroViewBase(const QRectF& frame);
    // Builds picture, hint and error text; the labels start errorTop and hintTop below the
    // picture's top edge's height (170), as the two kinds place them.
    void build(const QString& errString, qreal errorTop, qreal hintTop, const QString& hint);

private:
    ui::WeakDelegate<NetErrViewDelegate> m_errDelegate;
    ui::ImageView* m_errpic = nullptr;
    ui::Label* m_refreshTips = nullptr;
    ui::Label* m_errLabel = nullptr;
};
