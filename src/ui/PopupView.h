#pragma once

#include "ui/View.h"

#include <QStringList>

namespace ui {

class Button;
class Label;

// The common part of alerts and action sheets: a dimmed backdrop over the key window, a rounded
// box with a title, a message and a row or column of buttons. A tap on a button reports its index
// and dismisses the popup, which then deletes itself.
class PopupView : public View {
    Q_OBJECT
public:
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString message() const { return m_message; }
    void setMessage(const QString& message);

    int addButtonWithTitle(const QString& title);
    QString buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // The button at an index, once shown; for tests and custom looks.
    Button* buttonAtIndex(int index) const;
    View* box() const { return m_box; }

    bool isShown() const { return m_shown; }
    void dismissWithClickedButtonIndex(int index, bool animated);

    // A popup that is not modal leaves the window usable while it shows: its backdrop is clear
    // and a tap beside its box reaches what lies under it. Modal by default.
    void setModal(bool modal);
    bool isModal() const { return m_modal; }
    View* hitTest(const QPointF& point) override;

protected:
    PopupView();
    void present(View* host);
    // The button index a tap on the backdrop stands for; -1 ignores such taps.
    virtual int backdropIndex() const { return -1; }
    // The button index that Escape works while nothing covers the popup; -1 for none.
    virtual int escapeIndex() const { return -1; }
    virtual bool stacksButtons() const { return m_buttonTitles.size() != 2; }
    virtual bool isDestructive(int) const { return false; }
    virtual bool isBold(int) const { return false; }
    virtual bool isButtonShown(int) const { return true; }
    virtual void clickedButton(int index) = 0;
    virtual void didDismiss(int index) = 0;
    void touchesEnded(const Touch& touch) override;

private:
    void build();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    QList<Button*> m_buttons;
    View* m_box = nullptr;
    bool m_shown = false;
    bool m_dismissed = false;
    bool m_modal = true;
};

} // namespace ui
