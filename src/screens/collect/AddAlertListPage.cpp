/*
 * Shows one page of an add-to-list dialog as a table that is its own data source and delegate. The
 * mode decides the row texts, the mark images and whether a tap moves the mark. A tap comes in
 * through didSelectRow and goes to tapRow, which updates the mark, reloads the table and then
 * hands the row to the owner's callback. Rows are counted as the table counts them, so in Lists
 * mode row 0 is the create row and the name at index i sits on row i + 1.
 */
#include "screens/collect/AddAlertListPage.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "screens/collect/CollectArtwork.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {
const QString kCellId = QStringLiteral("AddAlertListCell");
const QStringList kKinds = {QStringLiteral("本地列表"), QStringLiteral("网络列表")};

QColor hex(const char* text) { return MXCommonTools::colorWithHexString(QString::fromLatin1(text)); }

ui::View* plain(const QColor& colour)
{
    auto* view = new ui::View(QRectF(0, 0, 380, 47));
    view->setBackgroundColor(colour);
    return view;
}
} // namespace

AddAlertListPage::AddAlertListPage(const QRectF& frame, const QStringList& names, Mode mode)
    : ui::View(frame)
    , m_items(mode == Lists ? names : kKinds)
    , m_mode(mode)
{
    setBackgroundColor(Qt::transparent);
    // With names, Lists mode starts on the first of them, at row 1. Without names nothing is
    // marked and m_selectRow stays -1, so a tap on row 0 still counts as a change.
    if (mode == Lists && !m_items.isEmpty()) {
        m_isSelect = true;
        m_selectRow = 1;
    } else if (mode == KindMarks) {
        m_isSelect = true;
        m_selectRow = 0;
    }
    m_table = new ui::TableView(QRectF(0, 0, frame.width(), frame.height()));
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_table->setRowHeight(kRowHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    addSubview(m_table);
    m_table->reloadData();
}

QString AddAlertListPage::rowTitle(int row) const
{
    // The create row has no entry in m_items, hence the shift: row 3 shows m_items[2]. A row past
    // the end gives an empty text.
    if (m_mode == Lists)
        return row == 0 ? QStringLiteral("新建列表") : m_items.value(row - 1);
    return m_items.value(row);
}

QString AddAlertListPage::markImage(int row) const
{
    const bool marked = m_isSelect && row == m_selectRow;
    switch (m_mode) {
    case Kinds:
        return QStringLiteral("hdAddAlert_rightEnterImage.png");
    case KindMarks:
        return marked ? QStringLiteral("hdAddAlert_rightSelectImage.png") : QStringLiteral("hdAddAlert_rightNomalImage.png");
    case Lists:
        if (row == 0)
            return marked ? QStringLiteral("HdAddCreatFieldTag_click.png") : QStringLiteral("HdAddCreatFieldTag_nomal");
        return marked ? QStringLiteral("hdAddAlert_rightSelectImage.png") : QStringLiteral("hdAddAlert_rightNomalImage.png");
    }
    return {};
}

// Three names make four rows in Lists mode; the other modes show exactly the two kinds.
int AddAlertListPage::numberOfRows(ui::TableView*, int) { return int(m_items.size()) + (m_mode == Lists ? 1 : 0); }

ui::TableViewCell* AddAlertListPage::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    auto* cell = table->dequeueReusableCell(kCellId);
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, kCellId);
    // A reused cell still carries the title, mark and line of its former row, which would
    // otherwise lie under the new ones.
    for (ui::View* old : cell->contentView()->subviews())
        delete old;
    const bool naming = m_isCreat;
    cell->setBackgroundView(plain(m_mode == KindMarks ? QColor(Qt::transparent) : hex("#f8f4ef")));
    // In the naming state the selected colour equals the normal one, so a tap shows no highlight.
    cell->setSelectedBackgroundView(plain(naming ? hex("#f8f4ef") : hex("#eeebe7")));
    auto* title = new ui::Label(QRectF(23, 0, m_mode == Lists ? 328 : 100, 46));
    title->setFont(UIFontMXFont::MXFontWithSize(17));
    title->setTextColor(naming ? hex("#8e8e8e") : hex("#333333"));
    title->setBackgroundColor(Qt::transparent);
    title->setText(rowTitle(path.row));
    auto* mark = new ui::ImageView(QRectF(338, 13, 19, 19));
    mark->setImage(CollectArtwork::named(markImage(path.row)));
    auto* line = new ui::ImageView(QRectF(0, 46, 380, 1));
    line->setImage(CollectArtwork::named(QStringLiteral("cutLine.png")));
    cell->contentView()->addSubview(title);
    cell->contentView()->addSubview(mark);
    cell->contentView()->addSubview(line);
    // Row 0 is not redrawn in the naming state: the name field covers it.
    cell->setHidden(naming && m_mode == Lists && path.row == 0);
    return cell;
}

void AddAlertListPage::didSelectRow(ui::TableView*, const ui::IndexPath& path) { tapRow(path.row); }

void AddAlertListPage::tapRow(int row)
{
    if (row < 0 || row >= numberOfRows(m_table, 0))
        return;
    // A tap on the row already marked, or in the naming state, changes nothing here but is still
    // reported below.
    if (m_mode != Kinds && !m_isCreat && row != m_selectRow) {
        m_isSelect = true;
        m_selectRow = row;
        if (m_mode == Lists && row == 0) {
            m_isCreat = true;
            // The name field lies at a fixed place over row 0, so the table has to stand still
            // while it is open.
            m_table->stopScrolling();
            m_table->setScrollEnabled(false);
        }
        m_table->reloadData();
    }
    // Comes last because the owner may take this page off the screen inside the callback.
    if (m_onRow)
        m_onRow(row);
}

void AddAlertListPage::reFreshAddAlertSecondTableViewForCancelTextField()
{
    // Cleared before the reload, because cellForRow reads it to show row 0 again and restore the
    // normal colours.
    m_isCreat = false;
    m_table->setScrollEnabled(true);
    m_isSelect = !m_items.isEmpty();
    m_selectRow = m_isSelect ? 1 : -1;
    m_table->reloadData();
}
