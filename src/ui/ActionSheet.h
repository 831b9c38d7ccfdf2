#pragma once

#include "ui/ActionSheetDelegate.h"
#include "ui/PopupView.h"
#include "ui/WeakDelegate.h"

namespace ui {

// A choice among actions, stacked in a box over the key window. The destructive button (red)
// comes first, then the others, then cancel. As on the tablet the cancel button is not drawn: a
// tap beside the box stands for it. The sheet deletes itself once dismissed.
class ActionSheet : public PopupView {
    Q_OBJECT
public:
    ActionSheet(const QString& title, ActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                const QString& destructiveButtonTitle, const QStringList& otherButtonTitles = {});

    ActionSheetDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ActionSheetDelegate* delegate) { m_delegate.set(delegate); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    int firstOtherButtonIndex() const { return m_destructiveIndex == 0 ? 1 : 0; }

    // Shows it over the window of the view (else the key window); false when there is none.
    bool showInView(View* view);

protected:
    int backdropIndex() const override { return m_cancelIndex; }
    bool stacksButtons() const override { return true; }
    bool isDestructive(int index) const override { return index == m_destructiveIndex; }
    bool isButtonShown(int index) const override { return index != m_cancelIndex; }
    void clickedButton(int index) override;
    void didDismiss(int index) override;

private:
    WeakDelegate<ActionSheetDelegate> m_delegate;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
};

} // namespace ui
