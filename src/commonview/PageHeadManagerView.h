#pragma once

#include "commonview/PageHeadView.h"

#include <QList>
#include <QPointer>

// Holds the header bars of one page and shows one at a time. Switching slides the chosen bar
// in over 0.25 s: a bar of lower index from the left, of higher index from the right, while
// the current one leaves the other way. The current bar changes when the slide ends; a choice
// made during a slide is taken from the bar on its way in, and only the last one chosen stays.
class PageHeadManagerView : public ui::View {
    Q_OBJECT
public:
    explicit PageHeadManagerView(const QRectF& frame = QRectF(0, 0, 768, 50));
    ~PageHeadManagerView() override;

    // Takes the bar; the first one added is shown at once, later ones wait to be chosen.
    void AddPageHeadView(PageHeadView* bar);
    // Ignores indexes outside the list and the current bar's index.
    void ShowHeadViewWithIndex(int index);
    void SetSpaceStyle(int style);
    // -1 while there is no bar.
    int CurrentIndex() const;
    int Count() const { return int(m_headViews.size()); }

    PageHeadView* currentHeadView() const { return m_currentHeadView; }
    PageHeadView* headViewAt(int index) const { return m_headViews.value(index); }

private:
    QList<PageHeadView*> m_headViews;
    QPointer<PageHeadView> m_currentHeadView;
    QPointer<PageHeadView> m_incoming; // the bar sliding in, while a slide runs
};
