#pragma once

#include "ui/View.h"

namespace ui {
class Label;
}

// The tip laid over a panel while a request waits ("登录中，请稍候..." with a spinner) or when a
// refusal is shown (text only). It covers the panel, so the panel takes no touches meanwhile.
class AccountTipView : public ui::View {
    Q_OBJECT
public:
    explicit AccountTipView(const QRectF& frame);

    QString text() const;
    bool showsSpinner() const { return m_spinner; }
    // A spinner and the text.
    void showWaiting(const QString& text);
    // The text alone.
    void showText(const QString& text);

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    QRectF boxRect() const;

    ui::Label* m_label = nullptr;
    bool m_spinner = false;
};
