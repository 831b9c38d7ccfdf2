/*
 * Shows the loaded songs of an online list and adds one extra row at the end that stands for the
 * next page. The row count, the cell choice and the scroll handler all rely on the same layout:
 * records fill rows 0 to n - 1 and the load-more row is row n, absent in edit mode. Scrolling past
 * the end finds that row by its tag, changes its text and asks the shared registry for data.
 * Whether more pages exist is read from the registry's data item each time, so nothing about it is
 * stored here.
 */
#include "commonview/HDSmallSimpleTableView.h"

#include "commonview/HDSimpleTableViewCell.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "onlinelist/HDNetListData.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {

const QString kLoadMoreCellId = QStringLiteral("SimpleTableViewyy");
const QRectF kLoadMoreLabelFrame(50.15, 0, 217, 50);

// A plain cell whose text keeps the load-more row's place when the cell lays itself out.
class LoadMoreCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    void layoutSubviews() override
    {
        // The base layout runs first so that the frame set here is the last one applied to the
        // label.
        ui::TableViewCell::layoutSubviews();
        textLabel()->setFrame(kLoadMoreLabelFrame);
    }
};

} // namespace

HDSmallSimpleTableView::HDSmallSimpleTableView(const QRectF& frame)
    : HDEditSimpleTableView(frame)
{
    RowRules rules;
    rules.hq = RowRules::Hq::BySuperHash;
    rules.cueInset = 38;
    rules.downloadInset = 88;
    rules.downloadForOnlineOnly = false;
    rules.normalTitleUsesSkin = true;
    rules.hideSharedHqNormal = false;
    rules.editFlagSlack = 50;
    setRowRules(rules);
}

HDDataItemPtr HDSmallSimpleTableView::dataItem() const
{
    // The delegate is cast across to the registry's view interface. With no delegate, or one that
    // is not an HDNetListView, the cast gives null and there is no data item.
    const auto* view = dynamic_cast<const HDNetListView*>(controlDelegate());
    return view ? HDNetListData::shareNetListData()->findDataItemWithView(view) : nullptr;
}

bool HDSmallSimpleTableView::isListFinished() const
{
    // A list without a data item counts as unfinished, so its load-more row stays.
    const HDDataItemPtr item = dataItem();
    return item && item->isDataFinish;
}

int HDSmallSimpleTableView::numberOfRows(ui::TableView*, int)
{
    const int n = recordCount();
    if (n < 1)
        return 0;
    // An empty list has returned 0 above, so the load-more row never stands alone. With 20 records
    // the table has 21 rows while pages remain, and 20 once the list is finished or is being
    // edited.
    if (isListFinished() || isEditing())
        return n;
    return n + 1;
}

ui::TableViewCell* HDSmallSimpleTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    const int r = path.row;
    const int n = recordCount();
    if (isEditing())
        return editRow(table, r, recordAt(r), r + 1);
    if (r < n)
        return normalRow(table, r, recordAt(r), r + 1);
    // The last argument is true only for the row right after the records; any other row beyond
    // them gets a hidden cell.
    return loadMoreRow(table, r, n > 0 && r == n);
}

ui::TableViewCell* HDSmallSimpleTableView::loadMoreRow(ui::TableView* table, int row, bool shown)
{
    // One load-more cell is reused: a new one for every reload would pile up unused in the
    // inner table's reuse queue.
    ui::TableViewCell* cell = table->dequeueReusableCell(kLoadMoreCellId);
    if (!cell)
        cell = new LoadMoreCell(ui::TableViewCell::Style::Default, kLoadMoreCellId);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(
        MXCommonTools::colorWithHexString(row % 2 ? QStringLiteral("#f8f4ef") : QStringLiteral("#eeebe7")));
    // The finished state is read again here because it may have changed since the rows were
    // counted. The early return leaves an old tag and text on a reused cell, which is why
    // pageOnScroll also tests isHidden.
    if (!shown || isListFinished()) {
        setRowHidden(cell, true);
        return cell;
    }
    setRowHidden(cell, false);
    cell->setUserInteractionEnabled(false);
    cell->setTag(kLoadMoreTag);
    ui::Label* label = cell->textLabel();
    label->setFrame(kLoadMoreLabelFrame);
    label->setFont(UIFontMXFont::MXFontWithSize(13));
    label->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#212121")));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignCenter);
    // Sets the pull text again on a reused cell, which may still carry the loading text from
    // pageOnScroll.
    label->setText(QStringLiteral("上拉加载更多..."));
    return cell;
}

void HDSmallSimpleTableView::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    if (isEditing())
        return;
    pageOnScroll(scrollView, recordCount());
}

void HDSmallSimpleTableView::pageOnScroll(ui::ScrollView* scrollView, int loadMoreRowIndex)
{
    // The content position at the bottom of the visible area, less the bottom inset. With content
    // 1000 high, a view of 400 and no inset, an offset of 610 gives 1010 and does nothing, while
    // 611 goes on.
    const qreal bottom = scrollView->contentOffset().y() + scrollView->bounds().height() - scrollView->contentInset().bottom;
    if (!(bottom > scrollView->contentSize().height() + 10))
        return;
    ui::TableViewCell* cell = m_tableView()->cellForRow(ui::IndexPath{0, loadMoreRowIndex});
    if (!cell || cell->tag() != kLoadMoreTag || cell->isHidden())
        return;
    ui::Label* label = cell->textLabel();
    label->setFont(UIFontMXFont::MXFontWithSize(13));
    label->setText(QStringLiteral("加载中..."));
    const HDDataItemPtr item = dataItem();
    // Scroll events keep coming while the list is held past its end, so a load already under way
    // must stop further requests. The label has been changed by then, and shows the loading text
    // in that case too.
    if (!item || item->isLoading || item->isDataFinish)
        return;
    const auto registry = HDNetListData::shareNetListData();
    // requestData takes no argument, so the registry has to be told the current list before the
    // call.
    registry->setCurUniqueCode(m_myUniqueCode);
    registry->requestData();
}
