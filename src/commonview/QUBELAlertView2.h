#pragma once

#include "commonview/QUBELAlertView2Delegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QImage>
#include <QStringList>

namespace ui {
class Button;
class Label;
} // namespace ui

// A general popup dialog: a dimming cover over the view it is shown in and, in its middle, a panel
// with a title, a message of any number of lines, a line under the title in the skin's colour and
// a row of up to three buttons. A delegate may change the measures, supply the message view and
// the button images, and hears which button was tapped; the dialog then removes and deletes
// itself. The content is built once, when the dialog is shown.
class QUBELAlertView2 : public ui::View {
    Q_OBJECT
public:
    QUBELAlertView2();
    QUBELAlertView2(const QString& title, const QString& message, QUBELAlertView2Delegate* delegate,
                    const QStringList& buttonTitles);
    ~QUBELAlertView2() override;

    // The index of the first caption equal to the title (the new one's unless one came before).
    unsigned addBtnTitle(const QString& title);
    // Every caption, also those past the third, which get no button.
    int numberOfBtns() const { return int(m_buttonCaption.size()); }

    // Over the whole key window; false when there is none.
    bool show();
    void showInView(ui::View* view);

    QSizeF titleSize() const;
    qreal messageWidth() const;
    qreal alerViewWidth() const;
    qreal viewDistanceWithViewIndex(unsigned index) const;
    qreal btnViewWidth() const;
    QImage btnImage(unsigned index) const;
    static qreal bottomsDistance() { return 20; }

    ui::View* createTitleView(qreal y);
    ui::View* createMessageViewWithQUBELAlertView(QUBELAlertView2* dialog);
    ui::View* createButtonsView(qreal y);
    ui::View* createLineView();
    void btnClick(ui::Button* sender);

    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::Label* messageLabel() const { return m_messageLabel; }
    QImage backGroupImg() const { return m_backGroupImg; }
    void setBackGroupImg(const QImage& image) { m_backGroupImg = image; }
    QUBELAlertView2Delegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QUBELAlertView2Delegate* delegate) { m_delegate.set(delegate); }
    // The panel once shown, for tests and hosts.
    ui::View* panel() const { return m_panel; }
    ui::View* buttonRow() const { return m_buttonRow; }

private:
    void buildContent();

    QStringList m_buttonCaption;
    ui::Label* m_titleLabel = nullptr;
    ui::Label* m_messageLabel = nullptr;
    QImage m_backGroupImg;
    ui::WeakDelegate<QUBELAlertView2Delegate> m_delegate;
    ui::View* m_panel = nullptr;
    ui::View* m_buttonRow = nullptr;
};
