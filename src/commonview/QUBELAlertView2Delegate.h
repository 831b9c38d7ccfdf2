#pragma once

#include <QImage>
#include <QSizeF>

class QUBELAlertView2;
namespace ui {
class View;
}

// What a second popup dialog may ask its delegate; each answer has the default a delegate gets
// when it leaves the message out.
class QUBELAlertView2Delegate {
public:
    virtual ~QUBELAlertView2Delegate() = default;
    virtual QSizeF titleSize() const { return {230, 48}; }
    virtual qreal messageWidth() const { return 230; }
    virtual qreal alerViewWidth() const { return 255; }
    // 0: the gap between title and message, 1: between message and buttons.
    virtual qreal viewDistanceWithViewIndex(unsigned /*index*/) const { return 15; }
    virtual qreal btnViewWidth() const { return 240; }
    // A ready message view; null for the built-in one.
    virtual ui::View* createMessageViewWithQUBELAlertView(QUBELAlertView2*) { return nullptr; }
    // 0 normal, 1 pressed; the default skin images, null for any other index.
    virtual QImage btnImage(unsigned index) const;
    virtual void clickBtnIndex(unsigned /*index*/) {}
    virtual void QUBELAlertView2_clickBtnIndex(QUBELAlertView2*, unsigned /*index*/) {}
};
