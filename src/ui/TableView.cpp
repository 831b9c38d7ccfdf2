/*
 * Shows rows from a data source in one scrolling column and keeps cells just for the rows that cut
 * the visible rectangle. reloadData turns the counts and heights it is given into absolute
 * positions in m_sections, and layoutVisible sets those against the content offset to decide which
 * rows need a cell. Cells move between m_visible, keyed by row, and m_reusable, keyed by reuse
 * identifier. Scrolling and layout passes both end in layoutVisible, which does nothing until a
 * first load has filled the geometry. Selection is kept as a row position, so it outlives the cell
 * that shows it.
 */
#include "ui/TableView.h"

#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SectionIndexView.h"
#include "ui/TableViewCell.h"
#include "ui/Touch.h"

#include <algorithm>

namespace ui {

namespace {

// The label is inset 12 points on both sides, and its font is 80% of the height, at most 18: a
// header 22 high gets 17.6, one 30 high gets 18.
View* defaultHeader(const QString& title, qreal width, qreal height)
{
    auto* header = new View(QRectF(0, 0, width, height));
    header->setBackgroundColor(QColor(0xA6, 0xAF, 0xB8));
    auto* label = new Label(QRectF(12, 0, qMax<qreal>(0, width - 24), height));
    label->setFont(Font::boldSystemFont(qMin<qreal>(18, height * 0.8)));
    label->setTextColor(Qt::white);
    label->setText(title);
    label->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    header->addSubview(label);
    return header;
}

} // namespace

TableView::TableView(const QRectF& frame)
    : ScrollView(frame)
    , m_index(new SectionIndexView([this](int index) { pickIndexTitle(index); }))
{
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(true);
    // Stays hidden until a reload brings titles; placeIndex skips it while it is hidden.
    m_index->setHidden(true);
    addSubview(m_index);
    // Sliding along the index picks titles; it must not scroll the table by hand.
    panGestureRecognizer()->setShouldReceiveTouch(
        [this](const Touch& touch) { return !(touch.view && touch.view->isDescendantOf(m_index)); });
}

TableView::~TableView() = default;

// The same object is registered twice: here under its table type, so delegate() needs no cast, and
// in ScrollView for the scrolling calls that TableViewDelegate inherits.
void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_tableDelegate.set(delegate);
    ScrollView::setDelegate(delegate);
}

// Restyles the cells in sight at once. Those waiting for reuse pick the style up from placeCell
// when they are shown again.
void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        placeCell(it.value(), it.key());
}

void TableView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        placeCell(it.value(), it.key());
}

// The table owns the view: setting another one, or null, deletes the old. Its height shifts every
// row, so a loaded table has to be measured again; before the first load that can wait.
void TableView::setTableHeaderView(View* view)
{
    if (view == m_tableHeader)
        return;
    delete m_tableHeader;
    m_tableHeader = view;
    if (view)
        insertSubview(view, 0);
    if (m_loaded)
        reloadData();
}

void TableView::setTableFooterView(View* view)
{
    if (view == m_tableFooter)
        return;
    delete m_tableFooter;
    m_tableFooter = view;
    if (view)
        insertSubview(view, 0);
    if (m_loaded)
        reloadData();
}

void TableView::reloadData()
{
    m_loaded = true;
    // Walks a copy, so m_visible is already empty while the cells are being put away. Their old
    // paths must not be looked up in the new geometry.
    const auto visible = m_visible;
    m_visible.clear();
    for (TableViewCell* cell : visible)
        enqueue(cell);
    // Has to come before computeGeometry, which clears m_sections and with it the pointers to the
    // old header views.
    dropHeaders();
    computeGeometry();
    // The selection is kept by position, not by content: section 0, row 3 stays selected as long
    // as section 0 still has at least four rows.
    if (m_selected.isValid() && !isValid(m_selected))
        m_selected = IndexPath{-1, -1};
    const QStringList titles = dataSource() ? dataSource()->sectionIndexTitles(this) : QStringList();
    m_index->setTitles(titles);
    m_index->setHidden(titles.isEmpty());
    bringSubviewToFront(m_index);
    // Content that shrank below the offset pulls the offset back.
    const QPointF offset = contentOffset();
    const QPointF max = maximumContentOffset();
    if (offset.y() > max.y() && !isDragging())
        setContentOffset(QPointF(offset.x(), max.y()));
    // Needed even when the offset did not move, because all cells were put away above.
    layoutVisible();
}

// Runs down the content once, adding up heights. With a table header of 50, a section header of 22
// and two rows of 44, the section's top is 50, its rowTops are 72, 116 and 160, and a footer would
// start at 160.
void TableView::computeGeometry()
{
    m_sections.clear();
    TableViewDataSource* source = dataSource();
    TableViewDelegate* tableDelegate = delegate();
    qreal y = m_tableHeader ? m_tableHeader->height() : 0;
    if (m_tableHeader)
        m_tableHeader->setFrame(QRectF(0, 0, width(), m_tableHeader->height()));
    // Without a source there are no sections, so the loop below can use source unchecked. Negative
    // counts are taken as zero.
    const int sections = source ? qMax(0, source->numberOfSections(this)) : 0;
    m_sections.resize(size_t(sections));
    for (int s = 0; s < sections; ++s) {
        Section& section = m_sections[size_t(s)];
        section.top = y;
        // A negative answer, or no delegate, leaves it to the title: none gives no header, any
        // other gives the default height. An answer of 0 drops the header even if the section has
        // a title.
        qreal header = tableDelegate ? tableDelegate->heightForHeader(this, s) : -1;
        if (header < 0)
            header = source->titleForHeader(this, s).isEmpty() ? 0 : m_headerHeight;
        section.headerHeight = header;
        y += header;
        const int rows = qMax(0, source->numberOfRows(this, s));
        section.rowTops.reserve(size_t(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            section.rowTops.push_back(y);
            qreal h = tableDelegate ? tableDelegate->heightForRow(this, IndexPath{s, r}) : -1;
            y += h < 0 ? m_rowHeight : h;
        }
        // The closing entry gives the last row its height and lets bottom() work for a section
        // without rows, where back() would otherwise read an empty vector.
        section.rowTops.push_back(y);
    }
    if (m_tableFooter) {
        m_tableFooter->setFrame(QRectF(0, y, width(), m_tableFooter->height()));
        y += m_tableFooter->height();
    }
    setContentSize(QSizeF(width(), y));
}

// A header deleted elsewhere has already nulled its QPointer, and one that now sits in another
// view is left alone.
void TableView::dropHeaders()
{
    // Header views from an earlier load go; the delegate hands out the ones it wants now.
    for (Section& section : m_sections) {
        if (section.header && section.header->superview() == this)
            delete section.header.data();
    }
}

// Sections are judged with their header included, so one without rows still gets its header when
// that strip is in sight. The delegate's view goes first; without one the title is put in a
// default header. The frame is left to placeHeaders.
void TableView::makeHeadersInSight(const QRectF& visible)
{
    for (size_t s = 0; s < m_sections.size(); ++s) {
        Section& section = m_sections[s];
        if (section.header || section.headerHeight <= 0 || section.bottom() <= visible.top()
            || section.top >= visible.bottom())
            continue;
        View* header = delegate() ? delegate()->viewForHeader(this, int(s)) : nullptr;
        if (!header && dataSource())
            header = defaultHeader(dataSource()->titleForHeader(this, int(s)), width(), section.headerHeight);
        if (!header)
            continue;
        header->setObjectName(QStringLiteral("tableSectionHeader"));
        // Above the cells, below the index of titles.
        insertSubviewBelow(header, m_index);
        section.header = header;
    }
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[size_t(section)].rows();
}

bool TableView::isValid(const IndexPath& path) const
{
    return path.section >= 0 && path.section < numberOfSections() && path.row >= 0
        && path.row < m_sections[size_t(path.section)].rows();
}

// The height is the distance to the next entry of rowTops, so the last row relies on the closing
// one. An invalid path gives an empty rectangle.
QRectF TableView::rectForRow(const IndexPath& path) const
{
    if (!isValid(path))
        return {};
    const Section& section = m_sections[size_t(path.section)];
    const qreal top = section.rowTops[size_t(path.row)];
    return QRectF(0, top, width(), section.rowTops[size_t(path.row) + 1] - top);
}

QRectF TableView::rectForSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[size_t(section)];
    return QRectF(0, s.top, width(), s.bottom() - s.top);
}

// The header's resting place in the content; while it is pinned, its view sits lower than this.
QRectF TableView::rectForHeader(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[size_t(section)];
    return QRectF(0, s.top, width(), s.headerHeight);
}

// Looks at y alone. With rowTops 72, 116 and 160, y = 116 makes upper_bound stop at entry 2, which
// gives row 1: a row owns its top edge, not its bottom edge. Points on a section header or on the
// table's own header and footer match no row.
IndexPath TableView::indexPathForRowAtPoint(const QPointF& point) const
{
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        if (section.rows() == 0 || point.y() < section.rowTops.front() || point.y() >= section.bottom())
            continue;
        auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y());
        return IndexPath{int(s), int(it - section.rowTops.begin()) - 1};
    }
    return IndexPath{-1, -1};
}

TableViewCell* TableView::cellForRow(const IndexPath& path) const { return m_visible.value(path, nullptr); }

// A cell waiting for reuse has no path, which is how cellTouchEnded finds out that its row is
// gone.
IndexPath TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (it.value() == cell)
            return it.key();
    }
    return IndexPath{-1, -1};
}

QList<TableViewCell*> TableView::visibleCells() const { return m_visible.values(); }

QList<IndexPath> TableView::indexPathsForVisibleRows() const { return m_visible.keys(); }

int TableView::cellCount() const
{
    int count = int(m_visible.size());
    for (const auto& pool : m_reusable)
        count += int(pool.size());
    return count;
}

// Null tells the data source to make a new cell. The one handed out is in neither m_reusable nor
// m_visible, and stays hidden, until layoutVisible gets it back from cellForRow.
TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    auto it = m_reusable.find(identifier);
    if (it == m_reusable.end() || it->isEmpty())
        return nullptr;
    TableViewCell* cell = it->takeLast();
    cell->prepareForReuse();
    return cell;
}

// A cell with an identifier stays a hidden subview, so showing it again needs no new insertion.
void TableView::enqueue(TableViewCell* cell)
{
    // Also cuts off a touch still resting on the cell: cellTouchEnded selects nothing once the
    // highlight is gone.
    cell->setHighlighted(false);
    cell->setHidden(true);
    if (cell->reuseIdentifier().isEmpty()) {
        // Nobody can ask for it again; it may be the cell a touch handler runs in.
        cell->removeFromSuperview();
        cell->deleteLater();
        return;
    }
    m_reusable[cell->reuseIdentifier()].append(cell);
}

// Brings a cell fully in line with its row. A reused cell still carries the frame and selection of
// its former row, so both are set each time.
void TableView::placeCell(TableViewCell* cell, const IndexPath& path)
{
    cell->m_separator = m_separatorStyle == SeparatorStyle::SingleLine;
    cell->m_separatorColor = m_separatorColor;
    cell->setFrame(rectForRow(path));
    cell->setSelected(path == m_selected);
    cell->setHidden(false);
    cell->update();
}

// m_laying turns away nested calls: the data source and delegate run in here, and a scroll they
// cause would come back through contentOffsetChanged and change m_visible in the middle of the
// pass.
void TableView::layoutVisible()
{
    if (m_laying || !m_loaded)
        return;
    m_laying = true;
    const QRectF visible(0, contentOffset().y(), width(), height());

    // Filled in ascending order, section by section, as the binary_search below requires.
    QList<IndexPath> wanted;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        if (section.rows() == 0 || section.bottom() <= visible.top() || section.rowTops.front() >= visible.bottom())
            continue;
        // Finds the row cut by the top edge: with rowTops 72, 116 and 160 and an edge at 100,
        // upper_bound gives entry 1, so row 0. An edge above the first row gives -1, raised to 0.
        auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), visible.top());
        int row = qMax(0, int(first - section.rowTops.begin()) - 1);
        for (; row < section.rows() && section.rowTops[size_t(row)] < visible.bottom(); ++row)
            wanted.append(IndexPath{int(s), row});
    }

    // Cells out of sight are put away before new ones are asked for, so the same pass can hand
    // them out again.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.cbegin(), wanted.cend(), it.key())) {
            enqueue(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    TableViewDataSource* source = dataSource();
    for (const IndexPath& path : std::as_const(wanted)) {
        if (m_visible.contains(path) || !source)
            continue;
        // A row whose cell comes back null stays blank and is asked for again on the next pass, as
        // it never enters m_visible.
        TableViewCell* cell = source->cellForRow(this, path);
        if (!cell)
            continue;
        // Index 0 keeps new cells beneath the section headers and the index of titles.
        if (cell->superview() != this)
            insertSubview(cell, 0);
        m_visible.insert(path, cell);
        placeCell(cell, path);
        // Told last, so that placeCell does not overwrite what the delegate changes on the cell.
        if (TableViewDelegate* d = delegate())
            d->willDisplayCell(this, cell, path);
    }
    makeHeadersInSight(visible);
    placeHeaders();
    placeIndex();
    m_laying = false;
}

// For a section from 100 to 300 with a header of 22, a pinned line at 50 leaves the header at 100,
// one at 150 puts it at 150, and one at 290 holds it at 278, 12 points above the line.
void TableView::placeHeaders()
{
    const qreal pinned = contentOffset().y() + contentInset().top;
    for (const Section& section : m_sections) {
        if (!section.header)
            continue;
        // Pinned to the top while its section passes beneath, pushed up by the next one.
        qreal y = qMax(section.top, pinned);
        y = qMin(y, section.bottom() - section.headerHeight);
        section.header->setFrame(QRectF(0, y, width(), section.headerHeight));
    }
}

// The index is a subview of the scrolling content, so it has to follow the offset on each pass to
// stand still on screen.
void TableView::placeIndex()
{
    if (m_index->isHidden())
        return;
    m_index->setFrame(
        QRectF(width() - SectionIndexView::kWidth, contentOffset().y(), SectionIndexView::kWidth, height()));
}

// The source maps a title to its section, since there need not be one title per section. A section
// out of range is ignored.
void TableView::pickIndexTitle(int index)
{
    TableViewDataSource* source = dataSource();
    const QStringList titles = m_index->titles();
    if (!source || index < 0 || index >= titles.size())
        return;
    const int section = source->sectionForSectionIndexTitle(this, titles[index], index);
    if (section < 0 || section >= numberOfSections())
        return;
    stopScrolling();
    const qreal max = maximumContentOffset().y();
    const qreal min = minimumContentOffset().y();
    // Sections near the end cannot reach the top: with a section at 900 and a maximum of 700, the
    // table stops at 700.
    setContentOffset(QPointF(contentOffset().x(), qBound(min, m_sections[size_t(section)].top, max)));
}

// Top and None leave room for the pinned section header: a row at 116 under a header of 22 scrolls
// to 94. None moves as little as it can: from offset 0 in a table 100 high, a row from 116 to 160
// scrolls to 60.
void TableView::scrollToRow(const IndexPath& path, ScrollPosition position, bool animated)
{
    if (!isValid(path))
        return;
    const QRectF rect = rectForRow(path);
    const qreal header = m_sections[size_t(path.section)].headerHeight;
    qreal y = contentOffset().y();
    switch (position) {
    case ScrollPosition::Top: y = rect.top() - header; break;
    case ScrollPosition::Middle: y = rect.center().y() - height() / 2; break;
    case ScrollPosition::Bottom: y = rect.bottom() - height(); break;
    case ScrollPosition::None:
        if (rect.top() - header < y)
            y = rect.top() - header;
        else if (rect.bottom() > y + height())
            y = rect.bottom() - height();
        break;
    }
    y = qBound(minimumContentOffset().y(), y, maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

// Tells the delegate nothing; that is left to cellTouchEnded. An invalid path clears the
// selection, and a row without a cell gets its look from placeCell later. Here None means no
// scrolling at all.
void TableView::selectRow(const IndexPath& path, bool, ScrollPosition position)
{
    if (m_selected.isValid()) {
        if (TableViewCell* old = cellForRow(m_selected))
            old->setSelected(false);
    }
    m_selected = isValid(path) ? path : IndexPath{-1, -1};
    if (TableViewCell* cell = cellForRow(m_selected))
        cell->setSelected(true);
    if (m_selected.isValid() && position != ScrollPosition::None)
        scrollToRow(m_selected, position, false);
}

void TableView::deselectRow(const IndexPath& path, bool)
{
    if (path != m_selected)
        return;
    if (TableViewCell* cell = cellForRow(path))
        cell->setSelected(false);
    m_selected = IndexPath{-1, -1};
}

// A touch that stopped the scrolling leaves the cell without highlight, and so cannot select it
// when it ends.
void TableView::cellTouchBegan(TableViewCell* cell)
{
    if (m_allowsSelection && !touchStoppedScrolling())
        cell->setHighlighted(true);
}

// Ends lifted and cancelled touches alike. The highlight doubles as the mark that this touch may
// select, so it is read before it is cleared.
void TableView::cellTouchEnded(TableViewCell* cell, bool inside)
{
    const bool wasHighlighted = cell->isHighlighted();
    cell->setHighlighted(false);
    if (!inside || !m_allowsSelection || !wasHighlighted)
        return;
    const IndexPath path = indexPathForCell(cell);
    if (!path.isValid())
        return;
    const IndexPath previous = m_selected;
    selectRow(path, false);
    TableViewDelegate* d = delegate();
    if (d && previous.isValid() && previous != path)
        d->didDeselectRow(this, previous);
    // The delegate is fetched again because didDeselectRow may have replaced it. Tapping the
    // selected row again reports didSelectRow without a didDeselectRow.
    if ((d = delegate()))
        d->didSelectRow(this, path);
}

void TableView::contentOffsetChanged() { layoutVisible(); }

// The first load happens here, once there is a data source. Later passes only fit the cells to the
// current width; row heights stay as the last reload measured them.
void TableView::layoutSubviews()
{
    if (!m_loaded) {
        if (dataSource())
            reloadData();
        return;
    }
    setContentSize(QSizeF(width(), contentSize().height()));
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        placeCell(it.value(), it.key());
    layoutVisible();
}

} // namespace ui
