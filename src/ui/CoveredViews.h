#pragma once

#include <QList>
#include <QPointer>

namespace ui {

class View;

// The views stacked beneath a view that fills their common superview with opaque paint. The
// graphics view paints every item of a repainted area, covered or not: a full-screen page over
// the shell repainted the pages under it (tiles, tables, a play bar following the position) on
// every frame of its own, only to paint over them. While the cover lies on them they are not
// painted; their own hidden state (isHidden) is untouched, and each takes it back when the cover
// lifts or when it is put in a view tree again (View::insertSubview).
class CoveredViews {
public:
    CoveredViews() = default;
    CoveredViews(const CoveredViews&) = delete;
    CoveredViews& operator=(const CoveredViews&) = delete;
    ~CoveredViews() { lift(); }

    // Covers the siblings below top, lifting any earlier cover first.
    void cover(const View* top);
    // Presents page as a full-screen page over host and covers what lies beneath it. The page
    // lies beside host, above it in host's superview (the window's root view for the root
    // screen), so that what is later laid on host (tips, sheets) stays beneath the page and
    // leaves its taps alone. A host with no superview takes the page as its top subview.
    void presentOver(View* page, View* host);
    void lift();

private:
    QList<QPointer<View>> m_covered;
};

} // namespace ui
