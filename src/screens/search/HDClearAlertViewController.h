#pragma once

#include <QObject>
#include <QPointer>

class HDAlertViewdelegate;
namespace ui {
class Button;
class Label;
class View;
}

// The confirmation before the search history is cleared: a dimmed layer over the root screen
// with a titled panel, OK (tag 1) and Cancel (tag 2). Each button only tells the delegate; the
// dialog never removes itself.
class HDClearAlertViewController : public QObject {
    Q_OBJECT
public:
    HDClearAlertViewController();
    ~HDClearAlertViewController() override;

    void setAlertdelegate(HDAlertViewdelegate* delegate) { m_alertdelegate = delegate; }
    // Adds the dialog on top of the root screen's view.
    void showAlertView();
    void clickAlertBtn(ui::Button* button);

    ui::View* view() const { return m_view; }
    ui::Button* OkButton() const { return m_okButton; }
    ui::Button* CancelButton() const { return m_cancelButton; }
    ui::Label* headLable() const { return m_headLable; }
    ui::Label* MessageLabel() const { return m_messageLabel; }

private:
    QPointer<ui::View> m_view;
    ui::Button* m_okButton = nullptr;
    ui::Button* m_cancelButton = nullptr;
    ui::Label* m_headLable = nullptr;
    ui::Label* m_messageLabel = nullptr;
    HDAlertViewdelegate* m_alertdelegate = nullptr;
};
