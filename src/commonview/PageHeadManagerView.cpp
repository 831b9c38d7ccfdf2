#include "commonview/PageHeadManagerView.h"

#include "foundation/MXCommonTools.h"
#include "ui/Animation.h"

PageHeadManagerView::PageHeadManagerView(const QRectF& frame)
    : ui::View(frame)
{
    setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#d4d1cc")));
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
    if (index < 0 || index >= Count() || m_headViews[index] == m_currentHeadView)
        return;
    const int current = CurrentIndex();
    PageHeadView* next = m_headViews[index];
    QPointer<PageHeadView> leaving = m_currentHeadView;
    const qreal w = width();
    const qreal h = height();
    const bool fromLeft = index < current;

    next->setFrame(fromLeft ? -next->width() : w, 0, w, h);
    addSubview(next);

    QPointer<PageHeadManagerView> self = this;
    QPointer<PageHeadView> incoming = next;
    ui::Animation::animate(
        0.25,
        [&] {
            if (leaving) {
                leaving->setFrame(fromLeft ? w : -leaving->width(), 0, leaving->width(),
                                  leaving->height());
            }
            next->setFrame(0, 0, next->width(), next->height());
        },
        [self, leaving, incoming](bool) {
            if (!self)
                return;
            if (leaving && leaving->superview() == self)
                leaving->removeFromSuperview();
            self->m_currentHeadView = incoming;
        });
}

void PageHeadManagerView::SetSpaceStyle(int style)
{
    for (PageHeadView* bar : std::as_const(m_headViews))
        bar->SetSpaceStyle(style);
}

int PageHeadManagerView::CurrentIndex() const
{
    return int(m_headViews.indexOf(m_currentHeadView.data()));
}
