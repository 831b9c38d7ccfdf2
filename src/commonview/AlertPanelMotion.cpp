/*
 * Moves a dialog's panel through its frame and fades the sheet through its alpha. The blocks hold
 * QPointers, so a running animation keeps neither view alive. dropIn() chains two animations, the
 * second started by the first one's completion.
 */
#include "commonview/AlertPanelMotion.h"

#include "ui/Animation.h"
#include "ui/View.h"

#include <QPointer>

namespace {
constexpr qreal kDropFrom = 150;
constexpr qreal kBounce = 20;
} // namespace

void AlertPanelMotion::dropIn(ui::View* sheet, ui::View* panel)
{
    const QRectF rest = panel->frame();
    // A panel resting at y 200 starts at 50, runs to 220 and comes back to 200.
    panel->setFrame(rest.translated(0, -kDropFrom));
    sheet->setAlpha(0);
    const QPointer<ui::View> body = panel;
    const QPointer<ui::View> view = sheet;
    ui::Animation::animate(
        0.25,
        [body, view, rest] {
            body->setFrame(rest.translated(0, kBounce));
            view->setAlpha(1);
        },
        [body, rest](bool) {
            if (body)
                ui::Animation::animate(0.2, [body, rest] { body->setFrame(rest); });
        });
}

void AlertPanelMotion::liftOut(ui::View* sheet, ui::View* panel, QObject* owner)
{
    const QRectF from = panel->frame();
    const QPointer<ui::View> body = panel;
    const QPointer<ui::View> view = sheet;
    const QPointer<QObject> keeper = owner;
    ui::Animation::animate(
        0.25,
        [body, view, from] {
            body->setFrame(from.translated(0, -kDropFrom));
            view->setAlpha(0);
        },
        [view, keeper](bool) {
            // A sheet destroyed during the fade has cleared this pointer, so nothing is left to
            // detach.
            if (!view)
                return;
            view->removeFromSuperview();
            if (!keeper)
                delete view.data();
        });
}
