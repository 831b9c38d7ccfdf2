/*
 * Keeps a list of header bars in a clipped view and swaps the visible one with a slide. A bar
 * counts as on screen while this view is its superview; the slide and the destructor both decide
 * by that, since a bar stays in m_headViews after it has left the view. ShowHeadViewWithIndex
 * records its target in m_incoming, and the animation's completion detaches the other bars and
 * promotes the target to m_currentHeadView.
 */
#include "commonview/PageHeadManagerView.h"

#include "foundation/MXCommonTools.h"
#include "ui/Animation.h"

PageHeadManagerView::PageHeadManagerView(const QRectF& frame)
    : ui::View(frame)
{
    setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#d4d1cc")));
    // Bars wait and leave just outside the edges during a slide, so they have to be clipped.
    setClipsToBounds(true);
}

PageHeadManagerView::~PageHeadManagerView()
{
    // Bars in the view go with it; the others are the list's alone.
    for (PageHeadView* bar : std::as_const(m_headViews)) {
        if (bar->superview() != this)
            delete bar;
    }
}

void PageHeadManagerView::AddPageHeadView(PageHeadView* bar)
{
    if (!bar)
        return;
    bar->setFrame(0, 0, width(), height());
    bar->setAutoresizingMask(PageHeadView::kFlexibleAll);
    m_headViews.append(bar);
    if (m_headViews.size() == 1) {
        addSubview(bar);
        m_currentHeadView = bar;
    }
}

void PageHeadManagerView::ShowHeadViewWithIndex(int index)
{
    // While a slide runs, its target counts as shown, so choosing that bar again does nothing.
    PageHeadView* shown = m_incoming ? m_incoming.data() : m_currentHeadView.data();
    if (index < 0 || index >= Count() || m_headViews[index] == shown)
        return;
    PageHeadView* next = m_headViews[index];
    const qreal w = width();
    const qreal h = height();
    // With bar 2 shown, choosing 0 starts it left of the view and pushes the others out to x = w.
    const bool fromLeft = index < m_headViews.indexOf(shown);
    // Every other bar on screen leaves: the current one and any still sliding in.
    QList<PageHeadView*> leaving;
    for (PageHeadView* bar : std::as_const(m_headViews)) {
        if (bar != next && bar->superview() == this)
            leaving.append(bar);
    }

    next->setFrame(fromLeft ? -next->width() : w, 0, w, h);
    addSubview(next);
    m_incoming = next;

    QPointer<PageHeadManagerView> self = this;
    QPointer<PageHeadView> incoming = next;
    ui::Animation::animate(
        0.25,
        [&] {
            for (PageHeadView* bar : std::as_const(leaving))
                bar->setFrame(fromLeft ? w : -bar->width(), 0, bar->width(), bar->height());
            next->setFrame(0, 0, next->width(), next->height());
        },
        [self, incoming](bool) {
            // A slide overtaken by a later choice leaves the bars to that one.
            if (!self || !incoming || self->m_incoming != incoming)
                return;
            for (PageHeadView* bar : std::as_const(self->m_headViews)) {
                if (bar != incoming && bar->superview() == self)
                    bar->removeFromSuperview();
            }
            self->m_currentHeadView = incoming;
            self->m_incoming = nullptr;
        });
}

void PageHeadManagerView::SetSpaceStyle(int style)
{
    for (PageHeadView* bar : std::as_const(m_headViews))
        bar->SetSpaceStyle(style);
}

// AddPageHeadView keeps null out of the list, so a null current bar is not found and gives -1.
int PageHeadManagerView::CurrentIndex() const { return int(m_headViews.indexOf(m_currentHeadView.data())); }
