#pragma once

#include "commonview/HDdelectAlertViewDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QObject>
#include <QPointer>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The modal delete confirmation: a dim sheet over the whole root screen and a framed panel that
// drops in from above with a slight bounce, asking "确定删除“name”列表？" under "删除提示". The
// answer goes to the delegate, which acts and calls hideHdDelectAlerView; the dialog never
// dismisses itself. Screens reuse it as a general one- or two-button prompt by replacing the
// texts and hiding Cancel.
class HDdelectAlertView : public QObject {
    Q_OBJECT
    Q_PROPERTY(ui::View* view READ view)
public:
    explicit HDdelectAlertView(const QString& title);
    ~HDdelectAlertView() override;

    // Replaces the whole question, not only the name in it.
    void setDelectAlertTitle(const QString& text);
    void setHeadLableStr(const QString& text);
    void sethideCancelBtn();
    void showHdDelectAlerView();
    void hideHdDelectAlerView();
    void clickAlertBtn(ui::Button* sender);

    ui::View* view() const { return m_view; }
    ui::ImageView* bodyImageView() const { return m_body; }
    ui::Label* headLable() const { return m_headLable; }
    ui::ImageView* headTagImageView() const { return m_headTag; }
    ui::Button* CancelButton() const { return m_cancelButton; }
    ui::Button* OkButton() const { return m_okButton; }
    ui::View* blackBgView() const { return m_blackBg; }
    QString titleStr() const { return m_titleStr; }
    ui::Label* MessageLabel() const { return m_messageLabel; }
    HDdelectAlertViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(HDdelectAlertViewDelegate* delegate) { m_delegate.set(delegate); }

private:
    void buildPanel();
    ui::Button* addButton(const QRectF& frame, const char* normal, const char* highlighted, int tag);

    QPointer<ui::View> m_view;
    ui::View* m_blackBg = nullptr;
    ui::ImageView* m_body = nullptr;
    ui::Label* m_headLable = nullptr;
    ui::ImageView* m_headTag = nullptr;
    ui::Button* m_okButton = nullptr;
    ui::Button* m_cancelButton = nullptr;
    ui::Label* m_messageLabel = nullptr;
    QString m_titleStr;
    ui::WeakDelegate<HDdelectAlertViewDelegate> m_delegate;
};
