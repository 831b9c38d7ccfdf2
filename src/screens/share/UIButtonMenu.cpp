/*
 * Makes the button and label on first request and places them, but leaves adding them to the view
 * to the caller.
 */
#include "screens/share/UIButtonMenu.h"

#include "ui/Button.h"
#include "ui/Label.h"

UIButtonMenu::UIButtonMenu(const QRectF& frame)
    : ui::View(frame)
{
}

ui::Button* UIButtonMenu::btn()
{
    if (!m_btn)
        m_btn = new ui::Button;
    return m_btn;
}

ui::Label* UIButtonMenu::label()
{
    if (!m_label)
        m_label = new ui::Label;
    return m_label;
}

void UIButtonMenu::layoutParts()
{
    const qreal w = width();
    btn()->setFrame(5, 5, w - 10, w - 10);
    // For a 70 × 100 frame b is 65, leaving the label 35 high.
    const qreal b = btn()->frame().bottom();
    label()->setFrame(0, b, w, height() - b);
}
