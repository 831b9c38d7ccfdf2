/*
 * Feeds the download table from two task lists, the unfinished ones first and the finished ones
 * after a divider, and turns taps on its rows into calls. Row numbers are worked out from the
 * current size of the unfinished list, so a change to either list has to be followed by
 * refreshNow() before the table is used again. Marks are kept as two further lists of tasks, not
 * in the cells, and rows read them when they are built. In edit mode a tap changes the marks and
 * tells the delegate; otherwise it asks the delegate to start or pause a task, or plays a finished
 * song here.
 */
#include "screens/download/HDDownMgrTableView.h"

#include "commonview/HDSimpleTableViewCell.h"
#include "commonview/SongRowArtwork.h"
#include "download/DownloadMgr.h"
#include "foundation/MXCommonTools.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayFlags.h"
#include "playback/musicplayengine.h"
#include "screens/download/DownloadScreens.h"
#include "screens/download/HDDownLoadCell.h"
#include "ui/Font.h"
#include "ui/TableView.h"

namespace {

const QString kDownloadCellId = QStringLiteral("HDDownLoadCell");
const QString kDividerCellId = QStringLiteral("HDDownMgrDivider");
const QString kFinishedCellId = QStringLiteral("HDDownMgrFinished");
const QString kFinishedEditCellId = QStringLiteral("HDDownMgrFinishedEdit");

QColor hex(const char* text) { return MXCommonTools::colorWithHexString(QString::fromLatin1(text)); }

// Odd indexes get the lighter shade. Unfinished rows pass their table row and finished rows their
// place in the finished list, so the striping starts afresh below the divider.
QColor rowBackground(int index) { return hex(index % 2 ? "#f8f4ef" : "#eeebe7"); }

// Having a hash for the better file is not enough: the flag also needs that kind to be the one
// chosen for download.
bool showsHq(const SongInfo& song)
{
    return !song.superMp3Hash().isEmpty() && song.downloadFileType() == SongInfo::KindSuperMp3;
}

} // namespace

HDDownMgrTableView::HDDownMgrTableView(const QRectF& frame)
    : HDSimpleTableView(frame)
{
    setCheckImageNormal(SongRowArtwork::named(QStringLiteral("checkviewnomal.png")));
    setChecekImageSelected(SongRowArtwork::named(QStringLiteral("checkviewclick.png")));
}

// The two numberings differ, so a status must pass through here before it reaches
// setDownloadState(). A status outside the four cases is shown as paused.
int HDDownMgrTableView::cellStateOf(int status)
{
    switch (status) {
    case DownTask::Waiting: return 1;
    case DownTask::Running: return 4;
    case DownTask::Paused: return 2;
    case DownTask::Failed: return 3;
    default: return 2;
    }
}

// Neither setter redraws. The caller sets both lists and then calls refreshNow(), because the row
// count and the divider's place depend on the two together.
void HDDownMgrTableView::setDownList(const QList<DownTaskPtr>& tasks) { m_downloadList = tasks; }

void HDDownMgrTableView::setFinishList(const QList<DownTaskPtr>& tasks) { m_finishList = tasks; }

// Editing starts with nothing marked. The mode is switched before the refresh because
// finishedRow() picks its kind of cell by it.
void HDDownMgrTableView::beginEdit()
{
    m_isEditMode = true;
    m_selCellInfos.clear();
    m_selCellInfosDownload.clear();
    refreshNow();
}

void HDDownMgrTableView::endEdit()
{
    m_isEditMode = false;
    m_selCellInfos.clear();
    m_selCellInfosDownload.clear();
    refreshNow();
}

// The marks are copies of the lists, so a later change to a list leaves them as they are. They are
// set before the refresh, which draws the check images from them.
void HDDownMgrTableView::selectAll(bool all)
{
    m_selCellInfos.clear();
    m_selCellInfosDownload.clear();
    if (all) {
        m_selCellInfos = m_finishList;
        m_selCellInfosDownload = m_downloadList;
    }
    refreshNow();
}

void HDDownMgrTableView::selectAllOrUnselect() { selectAll(!isSelectAll()); }

// Compares the counts of each group, not the tasks themselves. With 2 unfinished and 3 finished
// tasks it needs 2 and 3 marks. Two empty lists also give true, and selectAllOrUnselect() then
// just clears.
bool HDDownMgrTableView::isSelectAll() const
{
    return m_selCellInfos.size() == m_finishList.size() && m_selCellInfosDownload.size() == m_downloadList.size();
}

bool HDDownMgrTableView::isSelected(const DownTaskPtr& task) const
{
    return isSelectedInDownload(task) || isSelectedInAlreadyDownload(task);
}

// Brings the state of the visible unfinished rows back in line with their tasks, overwriting
// whatever was set on the cells before. It changes cells in place, without rebuilding rows. The
// divider and the finished rows are skipped, as their row numbers lie past the end of the
// unfinished list.
void HDDownMgrTableView::refreshStatusForVisibleCells()
{
    for (const ui::IndexPath& path : m_tableView()->indexPathsForVisibleRows()) {
        if (path.row >= finishRowBase())
            continue;
        if (auto* cell = qobject_cast<HDDownLoadCell*>(m_tableView()->cellForRow(path)))
            cell->setDownloadState(cellStateOf(m_downloadList.at(path.row)->downStatus));
    }
}

// The task's place in the unfinished list is also its row. A finished or unknown task is not found
// there and gives null, so callers have to check the result.
HDDownLoadCell* HDDownMgrTableView::getDownCellWithDownTask(const DownTaskPtr& task) const
{
    const int row = int(m_downloadList.indexOf(task));
    if (row < 0)
        return nullptr;
    return qobject_cast<HDDownLoadCell*>(m_tableView()->cellForRow(ui::IndexPath{0, row}));
}

// Searches only the rows on screen, unlike getDownCellWithSongInfo(), which settles on the first
// matching task. If one song record stands at row 2, scrolled away, and at visible row 9, this
// returns the cell of row 9 and the other returns null.
HDDownLoadCell* HDDownMgrTableView::GetVisibleCellForSonginfo(const SongInfoPtr& song) const
{
    if (!song)
        return nullptr;
    for (const ui::IndexPath& path : m_tableView()->indexPathsForVisibleRows())
        if (path.row < finishRowBase() && m_downloadList.at(path.row)->songInfo() == song)
            return qobject_cast<HDDownLoadCell*>(m_tableView()->cellForRow(path));
    return nullptr;
}

HDDownLoadCell* HDDownMgrTableView::getDownCellWithSongInfo(const SongInfoPtr& song) const
{
    if (!song)
        return nullptr;
    for (const DownTaskPtr& task : m_downloadList)
        if (task->songInfo() == song)
            return getDownCellWithDownTask(task);
    return nullptr;
}

void HDDownMgrTableView::setDownTask(const DownTaskPtr& task, float progress)
{
    if (HDDownLoadCell* cell = getDownCellWithDownTask(task))
        cell->setDownloadProgress(progress);
}

// Shows the expected result of a tap at once: waiting or downloading (1, 4) becomes paused (2),
// paused or failed (2, 3) becomes downloading (4), and another state becomes 0. Only the cell
// changes, not the task.
void HDDownMgrTableView::switchCellStatus(HDDownLoadCell* cell)
{
    if (!cell)
        return;
    const int state = cell->getDownState();
    cell->setDownloadState(state == 1 || state == 4 ? 2 : state == 2 || state == 3 ? 4 : 0);
}

// --- Data source ---

int HDDownMgrTableView::numberOfRows(ui::TableView*, int)
{
    const int d = int(m_downloadList.size());
    return m_finishList.isEmpty() ? d : d + int(m_finishList.size()) + 1;
}

qreal HDDownMgrTableView::heightForRow(ui::TableView*, const ui::IndexPath& path)
{
    const int d = finishRowBase();
    return path.row < d ? 65 : path.row == d ? 25 : 50;
}

ui::TableViewCell* HDDownMgrTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    const int d = finishRowBase();
    if (path.row < d)
        return downloadRow(table, path.row);
    if (path.row == d)
        return dividerRow(table);
    return finishedRow(table, path.row);
}

ui::TableViewCell* HDDownMgrTableView::downloadRow(ui::TableView* table, int row)
{
    auto* cell = qobject_cast<HDDownLoadCell*>(table->dequeueReusableCell(kDownloadCellId));
    if (!cell) {
        cell = new HDDownLoadCell(kDownloadCellId);
        ui::Button* del = cell->deleteButton();
        // Attached once, when the cell is created, since a reused cell keeps its handler. The
        // handler gets the button and not a row number, because the cell may stand at another row
        // by the time it is clicked.
        del->addTarget(ui::Control::TouchUpInside, [this, del] { deleteButtonClick(del); }, this);
    }
    const DownTaskPtr task = m_downloadList.at(row);
    const SongInfoPtr song = task->songInfo();
    cell->setIseditMode(m_isEditMode);
    cell->checkView()->setImage(isSelectedInDownload(task) ? checekImageSelected() : checkImageNormal());
    cell->hdFlagImageView()->setImage(SongRowArtwork::named(QStringLiteral("hd_hqflag.png")));
    cell->hdFlagImageView()->setHidden(!showsHq(*song));
    cell->titleLabel()->setText(song->fileName());
    // The total has to be set before the received size, which the cell ignores while it has no
    // total or when it exceeds the total.
    cell->setFileSize(float(DownloadMgr::fileSizeForDownloadType(task.get()) / DownloadScreens::kBytesPerMB));
    cell->setHasDownSize(float(task->downDataLen / DownloadScreens::kBytesPerMB));
    cell->setDownloadState(cellStateOf(task->downStatus));
    cell->backgroundView()->setBackgroundColor(rowBackground(row));
    cell->layoutComponents();
    return cell;
}

// The divider's content never varies, so it is set only when the cell is created.
ui::TableViewCell* HDDownMgrTableView::dividerRow(ui::TableView* table)
{
    ui::TableViewCell* cell = table->dequeueReusableCell(kDividerCellId);
    if (!cell) {
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, kDividerCellId);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
        cell->textLabel()->setText(QStringLiteral("已下载"));
        cell->textLabel()->setFont(ui::Font::systemFont(13));
        cell->textLabel()->setTextColor(hex("#999999"));
        cell->contentView()->setBackgroundColor(hex("D8D3CE"));
    }
    return cell;
}

ui::TableViewCell* HDDownMgrTableView::finishedRow(ui::TableView* table, int row)
{
    // Table row to place in the finished list, leaving out the unfinished rows and the divider:
    // with 3 unfinished tasks, row 5 gives k = 1, shown as number 2.
    const int k = row - finishRowBase() - 1;
    const DownTaskPtr task = m_finishList.at(k);
    const SongInfoPtr song = task->songInfo();
    const qreal W = width();
    // The kind of row is fixed when the cell is constructed, so each mode has its own reuse
    // identifier. With a shared one, a row made for one mode could come back in the other with the
    // wrong set of controls.
    const QString id = m_isEditMode ? kFinishedEditCellId : kFinishedCellId;
    auto* cell = qobject_cast<HDSimpleTableViewCell*>(table->dequeueReusableCell(id));
    if (!cell) {
        cell = new HDSimpleTableViewCell(ui::TableViewCell::Style::Default, id,
                                         m_isEditMode ? HDSimpleTableViewCell::EditRow : HDSimpleTableViewCell::NormalRow);
        if (ui::Button* cue = cell->cueButton())
            cue->addTarget(ui::Control::TouchUpInside, [this, cue] { cueButtonDidClicked(cue); }, this);
    }
    cell->sequenceLabel()->setText(QString());
    cell->titleLabel()->setText(QString());
    cell->hdFlagImageView()->setHidden(true);
    if (m_isEditMode) {
        cell->titleLabel()->setFrame(90, 0, W - 180, 50);
        cell->setClipsToBounds(true);
        cell->checkView()->setImage(isSelectedInAlreadyDownload(task) ? checekImageSelected() : checkImageNormal());
        cell->sequenceLabel()->setTextColor(hex("#999999"));
    } else {
        cell->downloadBtn()->setHidden(true);
        cell->newFlagImageView()->setHidden(true);
        cell->titleLabel()->setFrame(60, 0, W - 280, 50);
        cell->cueButton()->setCenter(QPointF(W - 38, 25));
        cell->sequenceLabel()->setTextColor(hex("#cacaca"));
    }
    cell->sequenceLabel()->setText(QString::number(k + 1));
    fitSequenceLabel(cell->sequenceLabel(), row > 999);
    cell->titleLabel()->setText(song->fileName());
    const QRectF title = cell->titleLabel()->frame();
    // Measured with a practically unlimited width to get the length of the title on one line. The
    // flag goes 3 after the text, or after the title's frame if the text is longer: with W = 700
    // the frame starts at 60 and is 420 wide, so a text of 100 puts the flag at 163 and one of 500
    // puts it at 483.
    const qreal textWidth = cell->titleLabel()->sizeThatFits(QSizeF(1e6, 50)).width();
    const QRectF flag = cell->hdFlagImageView()->frame();
    cell->hdFlagImageView()->setFrame(title.x() + qMin(textWidth, title.width()) + 3, 15, flag.width(), flag.height());
    cell->hdFlagImageView()->setHidden(!showsHq(*song));
    cell->titleLabel()->setTextColor(MXCommonTools::isPlayingSong(song) ? hex("#0EA9E4") : hex("#333333"));
    cell->backgroundView()->setBackgroundColor(rowBackground(k));
    return cell;
}

// --- Taps ---

void HDDownMgrTableView::toggle(QList<DownTaskPtr>& selection, const DownTaskPtr& task, int index,
                                ui::TableViewCell* cell)
{
    // The selection is changed before the delegate is told, because the delegate may ask
    // isSelectAll() and must get the new state. A missing cell only skips the image; the row takes
    // it from the selection when it is next built.
    const bool marked = !selection.contains(task);
    if (marked)
        selection.append(task);
    else
        selection.removeOne(task);
    if (auto* row = qobject_cast<HDSimpleTableViewCell*>(cell); row && row->checkView())
        row->checkView()->setImage(marked ? checekImageSelected() : checkImageNormal());
    if (HDDownMgrDelegate* d = m_delegate.get())
        d->didSelectOrUnselect(marked, index);
}

void HDDownMgrTableView::didSelectRow(ui::TableView* table, const ui::IndexPath& path)
{
    const int d = finishRowBase();
    if (path.row < d) {
        // Held by value, so the task stays alive and the same even if the delegate's work replaces
        // the list.
        const DownTaskPtr task = m_downloadList.at(path.row);
        if (m_isEditMode) {
            toggle(m_selCellInfosDownload, task, path.row, table->cellForRow(path));
            return;
        }
        if (HDDownMgrDelegate* delegate = m_delegate.get())
            delegate->selectTask(task);
        // The quick switch of the tapped cell comes first, then the refresh replaces it with the
        // status the task really has after the delegate call.
        switchCellStatus(qobject_cast<HDDownLoadCell*>(table->cellForRow(path)));
        refreshStatusForVisibleCells();
        return;
    }
    if (path.row == d)
        return;
    const int k = path.row - d - 1;
    if (m_isEditMode)
        toggle(m_selCellInfos, m_finishList.at(k), k, table->cellForRow(path));
    else
        playFinished(k);
}

// The songs are gathered in the order of the finished list, so k is valid for both. Tapping the
// song that is already current toggles play and pause, unless g_isFirstPlayLocalMusic is still
// set; then, as for another song, the list is started from k. The flag is cleared either way.
void HDDownMgrTableView::playFinished(int k)
{
    QList<SongInfoPtr> songs;
    for (const DownTaskPtr& t : m_finishList)
        songs.append(t->songInfo());
    const SongInfoPtr song = songs.at(k);
    if (MXCommonTools::isPlayingSong(song) && !g_isFirstPlayLocalMusic) {
        musicplayengine::CreateSingleton()->playOrPauseAudio();
    } else {
        MXCommonTools::playLocalSong(k, song, songs);
    }
    g_isFirstPlayLocalMusic = false;
    g_playListType = 1;
}

void HDDownMgrTableView::deleteButtonClick(ui::Button* button)
{
    // Climbs from the button to the cell that holds it, then asks the table where that cell stands
    // now.
    ui::View* v = button;
    while (v && !qobject_cast<ui::TableViewCell*>(v))
        v = v->superview();
    const ui::IndexPath path = m_tableView()->indexPathForCell(qobject_cast<ui::TableViewCell*>(v));
    if (path.row < 0 || path.row >= finishRowBase())
        return;
    // The task leaves the list before the delegate hears of it and before the refresh, so the
    // rebuilt rows no longer count it. The local pointer keeps it alive for the delegate.
    const DownTaskPtr task = m_downloadList.takeAt(path.row);
    if (HDDownMgrDelegate* d = m_delegate.get())
        d->deleteDownLoadSong(task);
    refreshNow();
}

void HDDownMgrTableView::cueButtonDidClicked(ui::Button* button)
{
    ui::View* v = button;
    while (v && !qobject_cast<ui::TableViewCell*>(v))
        v = v->superview();
    const ui::IndexPath path = m_tableView()->indexPathForCell(qobject_cast<ui::TableViewCell*>(v));
    const int k = path.row - finishRowBase() - 1;
    // The first test turns away unfinished rows, the divider and a negative row; the second, a row
    // past the end. Only after both is k a valid index.
    if (path.row <= finishRowBase() || k >= m_finishList.size())
        return;
    MXCommonTools::playLater(m_finishList.at(k)->songInfo());
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("showAnimation"));
}
