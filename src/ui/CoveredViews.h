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
    void lift();

private:
    QList<QPointer<View>> m_covered;
};

} // namespace ui
