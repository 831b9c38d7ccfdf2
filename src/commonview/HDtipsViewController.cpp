/*
 * Manages a transparent sheet with a tip box in its middle and lays it over a view chosen by the
 * caller. Both constructors go through buildView, which marks the sheet with a property and adds
 * the box, so the tip setters work before the sheet is shown. The sheet and the box are held by
 * guarded pointers, and the methods test them first because the view that hosts the sheet may have
 * deleted them.
 */
#include "commonview/HDtipsViewController.h"

#include "commonview/HDTipsView.h"
#include "commonview/RootScreen.h"

#include <QVariant>

namespace {
constexpr const char* kTipSheet = "tipSheet";
}

ui::View* viewOfController(QObject* controller)
{
    // An object without a view property, or with one of another type, yields null rather than an
    // error. An HDtipsViewController has such a property too, so it can itself be passed here.
    return controller ? controller->property("view").value<ui::View*>() : nullptr;
}

HDtipsViewController::HDtipsViewController()
{
    ui::View* root = RootScreen::view();
    buildView(root ? root->bounds() : QRectF());
}

HDtipsViewController::HDtipsViewController(const QRectF& frame) { buildView(frame); }

HDtipsViewController::~HDtipsViewController()
{
    // A shown sheet belongs to the view it was added to; one never shown goes with us.
    if (m_view && !m_view->superview())
        delete m_view;
}

void HDtipsViewController::buildView(const QRectF& frame)
{
    m_view = new ui::View(frame);
    m_view->setProperty(kTipSheet, true);
    m_view->setBackgroundColor(QColor(0, 0, 0, 0));
    m_view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    addTipsView();
}

void HDtipsViewController::addTipsView()
{
    // The starting size hardly matters: HDTipsView keeps its centre when it resizes, so centring
    // the small box once keeps it in the middle as texts change.
    auto* tip = new HDTipsView(QRectF(0, 0, 10, 10));
    tip->setCenter(m_view->bounds().center());
    tip->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin | ui::View::FlexibleTopMargin
                             | ui::View::FlexibleBottomMargin);
    m_view->addSubview(tip);
    set_tipLayer(tip);
}

// Changes only which box the tip setters write to; the old box stays on the sheet and the new one
// is not added to it.
void HDtipsViewController::set_tipLayer(HDTipsView* tipLayer) { m_tipLayer = tipLayer; }

void HDtipsViewController::setTipNormalTypeAndContent(const QString& content)
{
    if (m_tipLayer)
        m_tipLayer->setTipContent(content, HDTipsView::Normal);
}

void HDtipsViewController::setTipIndicatorTypeAndContent(const QString& content)
{
    if (m_tipLayer)
        m_tipLayer->setTipContent(content, HDTipsView::Indicator);
}

void HDtipsViewController::setTipViewControllerFrame(int left)
{
    if (!m_view)
        return;
    const QRectF f = m_view->frame();
    // Works from the present frame, so repeated calls add up: 1024 x 768 with left 200 becomes 824
    // x 673, and a second such call makes it 624 x 578.
    m_view->setFrame(left, 0, f.width() - left, f.height() - 95);
}

void HDtipsViewController::showTipView(QObject* target)
{
    if (!m_view)
        return;
    // The target is tried as a view first and as a controller second. A null target passes through
    // both and shows nothing.
    ui::View* host = qobject_cast<ui::View*>(target);
    if (!host)
        host = viewOfController(target);
    if (host)
        host->addSubview(m_view);
}

void HDtipsViewController::removeTipView()
{
    // Once it has no superview the sheet is this object's to delete again, unless it is shown once
    // more.
    if (m_view)
        m_view->removeFromSuperview();
}

bool HDtipsViewController::isTipSheet(const ui::View* view) { return view && view->property(kTipSheet).toBool(); }
