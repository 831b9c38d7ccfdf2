#pragma once

#include "ui/AlertViewDelegate.h"
#include "ui/PopupView.h"
#include "ui/WeakDelegate.h"

namespace ui {

// A modal message with buttons, shown over the key window. The cancel button, when given, has
// index 0 and the other buttons follow in order. Two buttons sit side by side (cancel on the
// left); any other number is stacked. The alert deletes itself once dismissed.
class AlertView : public PopupView {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});

    AlertViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlertViewDelegate* delegate) { m_delegate.set(delegate); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    int firstOtherButtonIndex() const { return m_cancelIndex == 0 ? 1 : 0; }

    // Shows it over the key window; false when there is none.
    bool show();

protected:
    bool isBold(int index) const override { return index == m_cancelIndex; }
    int escapeIndex() const override { return m_cancelIndex; }
    void clickedButton(int index) override;
    void didDismiss(int index) override;

private:
    WeakDelegate<AlertViewDelegate> m_delegate;
    int m_cancelIndex = -1;
};

} // namespace ui
