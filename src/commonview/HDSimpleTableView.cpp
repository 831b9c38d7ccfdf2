/*
 * Keeps a list of records under a lock and turns them into pooled table cells on demand. Filling
 * the list and drawing it are separate steps: a reload makes the inner table ask back for the row
 * count and the cells, and normalRow builds each cell from a record fetched by a checked index.
 * Button taps return the same way, since normalRow leaves the row in the button's tag and the
 * handlers turn that tag into a record again. Play state notifications lead to further reloads,
 * which is how the title colours follow the playing song. The row rules let a derived table vary
 * the drawing without its own builder.
 */
#include "commonview/HDSimpleTableView.h"

#include "cloud/CloudListFile.h"
#include "cloud/CloudSongMaker.h"
#include "commonview/CommonViewLog.h"
#include "commonview/HDSimpleTableViewCell.h"
#include "commonview/SongRowArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "platform/Clock.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"
#include "playback/PlayEngine.h"
#include "playback/PlayState.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QPointer>

namespace {

// Stored on the cell itself, so it travels with the cell through the reuse pool: setRowHidden
// writes it and willDisplayCell reads it.
const char* const kRowHiddenProperty = "mxRowHidden";
const QString kEvenRowColor = QStringLiteral("#eeebe7");
const QString kOddRowColor = QStringLiteral("#f8f4ef");
const QString kPlayingColor = QStringLiteral("#0EA9E4");

// One request shared by all tables. Being a function-local static, it is built at first use, so it
// can be set before any table exists. It tests false until something is installed.
HDSimpleTableView::DownloadRequest& downloadRequest()
{
    static HDSimpleTableView::DownloadRequest request;
    return request;
}

} // namespace

const QString HDSimpleTableView::kSimpleCellId = QStringLiteral("SimpleTableView");

void HDSimpleTableView::setDownloadRequest(DownloadRequest request) { downloadRequest() = std::move(request); }

HDSimpleTableView::HDSimpleTableView(const QRectF& frame)
    : ui::View(frame)
    , m_table(new ui::TableView(QRectF(0, 0, frame.width(), frame.height())))
    , m_frame(frame)
{
    m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_table->setRowHeight(50);
    addSubview(m_table);
    registerNotify();
    updateImageWhenChangeSkin();
    setExtraCellLineHidden(m_table);
}

HDSimpleTableView::~HDSimpleTableView()
{
    // The inner table can still be alive while the base classes are torn down. Clearing its data
    // source and delegate here keeps it from calling row methods on a half-destroyed object.
    removeNotify();
    m_table->setDataSource(nullptr);
    m_table->setDelegate(nullptr);
}

void HDSimpleTableView::setMXFrame(const QRectF& frame)
{
    setFrame(frame);
    // The inner table's frame is in this view's own coordinates, so its origin stays at 0, 0
    // wherever this view is placed.
    m_table->setFrame(0, 0, frame.width(), frame.height());
}

void HDSimpleTableView::setMXcontentSize(const QSizeF& size) { m_table->setContentSize(size); }

void HDSimpleTableView::SimpleDelegate()
{
    m_table->setDataSource(this);
    m_table->setDelegate(this);
}

void HDSimpleTableView::setExtraCellLineHidden(ui::TableView* table)
{
    if (!table)
        return;
    auto* header = new ui::View;
    header->setBackgroundColor(Qt::transparent);
    table->setTableHeaderView(header);
    auto* footer = new ui::View;
    footer->setBackgroundColor(Qt::transparent);
    table->setTableFooterView(footer);
}

// --- Rows ---

void HDSimpleTableView::beginAddCellInfo() { m_isAddingCellInfo = true; }

CellInfoPtr HDSimpleTableView::makeCellInfo(const CellInfo::Object& object, const QString& title)
{
    QString shown = title;
    if (const auto* song = std::get_if<SongInfoPtr>(&object); song && *song) {
        // The test is for null, not for empty: a service title that is set but empty still
        // replaces the given one, while an unset one leaves it.
        const QString netTitle = (*song)->netTitle();
        if (!netTitle.isNull())
            shown = netTitle;
    }
    return std::make_shared<CellInfo>(object, shown);
}

void HDSimpleTableView::addCellInfo(const CellInfo::Object& object, const QString& title)
{
    // Built before the lock is taken, so the lock covers just the append. Nothing is redrawn here;
    // endAddCellInfo does that once for the whole batch.
    CellInfoPtr record = makeCellInfo(object, title);
    QMutexLocker l(&m_rowsLock);
    m_cellInfos.append(std::move(record));
}

void HDSimpleTableView::setCellInfos(QList<CellInfoPtr> cellInfos)
{
    // The edit table's picks go with the rows; the records themselves are swapped, not copied.
    removeAllCellInfo();
    {
        // removeAllCellInfo takes this same non-recursive lock itself, so it has to be called
        // before this block and not inside it.
        QMutexLocker l(&m_rowsLock);
        m_cellInfos.swap(cellInfos);
    }
    // endAddCellInfo does nothing without an open batch, so one is opened here just to get the
    // reload queued.
    m_isAddingCellInfo = true;
    endAddCellInfo();
}

void HDSimpleTableView::endAddCellInfo()
{
    // Reads and clears the flag in one atomic step: when two threads close the same batch, one of
    // them queues the reload and the other returns.
    if (!m_isAddingCellInfo.exchange(false))
        return;
    // Queued even from the main thread: the owner finishes its refill before the rows redraw. The
    // refill may end on another thread.
    QMetaObject::invokeMethod(this, platform::handOff([this] { mxreload(); }), Qt::QueuedConnection);
}

void HDSimpleTableView::addCellInfos(const QList<CellInfoPtr>& cellInfos)
{
    {
        QMutexLocker l(&m_rowsLock);
        m_cellInfos.append(cellInfos);
    }
    // Reloads at once on the calling thread, so unlike addCellInfo this belongs on the main
    // thread. The lock is released first because the reload can come back through recordCount,
    // which takes it again.
    mxreload();
}

void HDSimpleTableView::removeAllCellInfo()
{
    QMutexLocker l(&m_rowsLock);
    m_cellInfos.clear();
}

QList<CellInfoPtr> HDSimpleTableView::cellInfos() const
{
    // Copying a QList shares its storage until one side changes, so the lock is held briefly even
    // for long lists. The records themselves are shared with the table, not duplicated.
    QMutexLocker l(&m_rowsLock);
    return m_cellInfos;
}

QList<CellInfo::Object> HDSimpleTableView::allSongs() const
{
    QList<CellInfo::Object> objects;
    // The loop runs over a snapshot, so the rows may be refilled meanwhile without the lock being
    // held here.
    const QList<CellInfoPtr> rows = cellInfos();
    objects.reserve(qMax(qsizetype(100), rows.size()));
    for (const CellInfoPtr& row : rows)
        objects.append(row->m_object());
    return objects;
}

// The answer may be out of date as soon as the lock is released, so a row counted here still has
// to be fetched through recordAt and tested for null.
int HDSimpleTableView::recordCount() const
{
    QMutexLocker l(&m_rowsLock);
    return int(m_cellInfos.size());
}

CellInfoPtr HDSimpleTableView::recordAt(int index) const
{
    QMutexLocker l(&m_rowsLock);
    if (index < 0 || index >= m_cellInfos.size())
        return nullptr;
    // The shared pointer is copied under the lock, so the record stays alive for the caller even
    // if the rows are cleared right afterwards.
    return m_cellInfos[index];
}

void HDSimpleTableView::mxreload()
{
    if (m_table)
        m_table->reloadData();
}

void HDSimpleTableView::changeCellBtnBgImage(int row)
{
    if (row < 0 || row >= recordCount() || !m_table)
        return;
    // The inner table redraws rows by reloading; the visible rows are the only ones built.
    m_table->reloadData();
}

void HDSimpleTableView::updateImageWhenChangeSkin()
{
    m_checkImageNormal = SongRowArtwork::named(QStringLiteral("checkviewnomal.png"));
    m_checekImageSelected = SongRowArtwork::named(QStringLiteral("checkviewclick.png"));
}

bool HDSimpleTableView::isNowPlaySongInfo(const CellInfo::Object& object)
{
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr cur = engine ? engine->curPlaySongInfo() : nullptr;
    if (!cur)
        return false;
    if (const auto* song = std::get_if<SongInfoPtr>(&object)) {
        // Two null strings compare equal in Qt; without the isNull test, a current song with no
        // address would pass the address comparison against every other song with none.
        return *song && !cur->songURL().isNull() && cur->songURL() == (*song)->songURL()
            && MXCommonTools::isHashEqual(cur->strFileHash(), (*song)->strFileHash());
    }
    // A cloud entry is matched by hash alone, after its stored hash is converted to the text form
    // the song's hash has.
    if (const auto* file = std::get_if<std::shared_ptr<CloudListFile>>(&object))
        return *file && MXCommonTools::isHashEqual(cur->strFileHash(), MXCommonTools::md5ToString((*file)->fileHash));
    return false;
}

void HDSimpleTableView::animationDidStop(const QString& animationID, bool)
{
    if (animationID.isNull() || m_animationIDStr.isNull() || animationID != m_animationIDStr || !m_animationView)
        return;
    m_animationView->removeFromSuperview();
    // The table keeps the view it was given.
    m_animationView->setParent(this);
}

void HDSimpleTableView::stopD()
{
    // Goes through the inner table's delegate instead of calling this object directly, so
    // whichever delegate is installed at the moment gets the message.
    if (m_table && m_table->isDragging())
        if (ui::TableViewDelegate* delegate = m_table->delegate())
            delegate->scrollViewDidEndDecelerating(m_table);
}

// --- Tap guard ---

void HDSimpleTableView::ResimpleDelegate()
{
    m_isCanDidSelest = false;
    platform::Clock::shared()->schedule(1000, this, [this] { SetsimpleDelegate(); });
}

// --- Play state ---

void HDSimpleTableView::registerNotify()
{
    // A nonzero token means an observer is already registered, so repeated calls do not add a
    // second one. removeNotify sets it back to 0, after which registering works again.
    if (m_playStateToken)
        return;
    // The post may come from any thread; the reload always runs on the main thread, and not at
    // all once the table is gone.
    QPointer<HDSimpleTableView> self(this);
    m_playStateToken = platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("PALY_STATE"), this, [self](const QString&, const QVariantMap& info) {
            platform::performOnMain([self, info] {
                if (self)
                    self->playStateChange(info);
            });
        });
}

void HDSimpleTableView::removeNotify()
{
    if (!m_playStateToken)
        return;
    platform::NotificationCenter::defaultCenter()->removeObserver(m_playStateToken);
    m_playStateToken = 0;
}

void HDSimpleTableView::playStateChange(const QVariantMap& info)
{
    const int cur = info.value(QStringLiteral("CurState")).toInt();
    const int pre = info.value(QStringLiteral("PreState")).toInt();
    if (cur == PlayStateStopped || cur == PlayStateSongChosen || cur == PlayStateFirstSound) {
        mxreload();
        return;
    }
    if (cur != PlayStatePlaying)
        return;
    // Entering the playing state redraws just when it follows one of these three states; a change
    // from any other state leaves the rows as they are.
    if (pre != PlayStateNone && pre != PlayStateStopped && pre != PlayStateSongStarts)
        return;
    const PlayEngine* engine = PlayEngine::instance();
    // With no engine the song counts as not online, and the rows are reloaded.
    if (!engine || !engine->IsPlayOnline())
        mxreload();
}

// --- Row buttons ---

int HDSimpleTableView::recordIndexOfTag(const ui::Button* button) const
{
    // A null button gives -1, or -2 under a singer row, and recordAt answers both with null. Under
    // a singer row tag 3 means record 2.
    const int tag = button ? button->tag() : -1;
    return m_isSinger ? tag - 1 : tag;
}

void HDSimpleTableView::cueButtonClicked(ui::Button* button)
{
    const CellInfoPtr record = recordAt(recordIndexOfTag(button));
    if (!record)
        return;
    if (const SongInfoPtr song = songOf(record))
        MXCommonTools::playLater(song);
    else
        qCInfo(lcCommonView) << "play later: the row holds no song record";
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("showAnimation"));
}

void HDSimpleTableView::downButtonClicked(ui::Button* button)
{
    const CellInfoPtr record = recordAt(recordIndexOfTag(button));
    const SongInfoPtr song = record ? songOf(record) : nullptr;
    if (!song)
        return;
    // Calling an empty std::function throws, so it is tested first and a missing handler ends in a
    // log line.
    if (downloadRequest())
        downloadRequest()(song);
    else
        qCWarning(lcCommonView) << "download asked for" << song->fileName() << "but no download manager is installed";
}

// --- Inner table ---

int HDSimpleTableView::numberOfRows(ui::TableView*, int) { return recordCount(); }

ui::TableViewCell* HDSimpleTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    return normalRow(table, path.row, recordAt(path.row), path.row + 1);
}

void HDSimpleTableView::didSelectRow(ui::TableView* table, const ui::IndexPath& path)
{
    // Done before the guard is checked, so a tap that is dropped does not leave its row
    // highlighted.
    table->deselectRow(path, true);
    if (!m_isCanDidSelest)
        return;
    // The guard closes before the delegate is called, so a further tap arriving while the delegate
    // is still at work is already refused.
    ResimpleDelegate();
    const CellInfoPtr record = recordAt(path.row);
    if (!record)
        return;
    if (HDSimpleTableViewDelegate* d = controlDelegate())
        d->didClickRow(path.row, record);
}

void HDSimpleTableView::willDisplayCell(ui::TableView*, ui::TableViewCell* cell, const ui::IndexPath&)
{
    // The inner table shows every cell it places; a row that asked to be hidden stays hidden.
    if (cell->property(kRowHiddenProperty).toBool())
        cell->setHidden(true);
}

void HDSimpleTableView::scrollViewWillBeginDragging(ui::ScrollView*) { m_isLoadingNextCellList = false; }

void HDSimpleTableView::setRowHidden(ui::TableViewCell* cell, bool hidden)
{
    cell->setProperty(kRowHiddenProperty, hidden);
    cell->setHidden(hidden);
}

// --- Row building ---

SongInfoPtr HDSimpleTableView::songOf(const CellInfoPtr& record)
{
    // The record must not be null; callers test it first. A song variant holding a null pointer is
    // returned as null.
    const CellInfo::Object& object = record->m_object();
    if (const auto* song = std::get_if<SongInfoPtr>(&object))
        return *song;
    // An entry of a cloud list is played, downloaded and drawn as the online song it names.
    if (const auto* file = std::get_if<std::shared_ptr<CloudListFile>>(&object); file && *file)
        return CloudSongMaker::songOf(**file);
    return nullptr;
}

bool HDSimpleTableView::isHq(const SongInfo& song) const
{
    // The two rules can disagree: a 128 kbit/s song with a super hash is HQ by the hash rule but
    // not by the bitrate rule, which starts at 320 inclusive.
    if (m_rules.hq == RowRules::Hq::BySuperHash)
        return !song.superMp3Hash().isEmpty();
    return song.bitrate() >= 320;
}

bool HDSimpleTableView::isSharedOrLibraryUrl(const SongInfo& song)
{
    const QString url = song.songURL();
    return url.startsWith(QLatin1String("ipod-library:")) || url.contains(QLatin1String("Documents/ShareSongs"));
}

qreal HDSimpleTableView::measuredTitleWidth(const ui::Label* label, const QString& title)
{
    // Measured within the label's present size, so the label's frame has to be set beforehand, as
    // normalRow does. In a label 500 wide, a title of 120 gives 120 and a much longer one gives no
    // more than 500.
    const QFontMetricsF metrics(label->font());
    const QRectF bounds(QPointF(0, 0), label->size());
    return qMin(metrics.boundingRect(bounds, Qt::TextWrapAnywhere, title).width(), label->width());
}

void HDSimpleTableView::positionFlags(HDSimpleTableViewCell* cell, qreal w, qreal base)
{
    // With w = 200 and base = 80 the new flag is centred at 280 and the HQ flag at 315; showFlags
    // moves a lone HQ flag back to 280. The 25 is the middle of a 50 pt row.
    cell->newFlagImageView()->setCenter(QPointF(w + base, 25));
    cell->hdFlagImageView()->setCenter(QPointF(w + base + 35, 25));
}

void HDSimpleTableView::showFlags(HDSimpleTableViewCell* cell, bool hq, bool isNew)
{
    // Alone, the HQ flag takes the new flag's place.
    if (hq && !isNew)
        cell->hdFlagImageView()->setCenter(cell->hdFlagImageView()->center() - QPointF(35, 0));
    cell->hdFlagImageView()->setHidden(!hq);
    cell->newFlagImageView()->setHidden(!isNew);
}

// The title starts where the number's label ends: a number shrunk to the label's whole width
// would touch it. "1000" does not fit the label at 14 pt in this face (it lost its last digit to
// an ellipsis), so it shrinks as well as the numbers past it.
void HDSimpleTableView::fitSequenceLabel(ui::Label* label, bool shrink)
{
    constexpr int kSize = 14;
    constexpr int kSmallest = 6;
    constexpr qreal kRoomBeforeTitle = 3;
    int size = kSize;
    QFont font = UIFontMXFont::MXFontWithSize(size);
    const qreal width = QFontMetricsF(font).horizontalAdvance(label->text());
    // Without shrink, a number 29 wide in a label of 30 keeps 14 pt; with it, the size drops until
    // the text is at most 27 wide. At 6 pt the loop stops even if the number is still wider.
    if (shrink || width > label->width()) {
        while (size > kSmallest
               && QFontMetricsF(font).horizontalAdvance(label->text()) > label->width() - kRoomBeforeTitle)
            font = UIFontMXFont::MXFontWithSize(--size);
    }
    // Set even when nothing shrank, because a reused cell may still have the smaller font of an
    // earlier row.
    label->setFont(font);
}

void HDSimpleTableView::fillRowBasics(HDSimpleTableViewCell* cell, int row, const CellInfoPtr& temp, int sequence)
{
    cell->backgroundView()->setBackgroundColor(MXCommonTools::colorWithHexString(row % 2 ? kOddRowColor : kEvenRowColor));
    cell->contentView()->setClipsToBounds(true);
    QColor sequenceColor = MXCommonTools::colorWithHexString(QStringLiteral("#cacaca"));
    if (HDSimpleTableViewDelegate* d = controlDelegate()) {
        const std::optional<QString> answer = d->sequenceColor(row, temp);
        // No answer and a null string both keep the default grey here, unlike titleColorFor, which
        // tells the two apart.
        if (answer && !answer->isNull())
            sequenceColor = MXCommonTools::colorWithHexString(*answer);
    }
    cell->sequenceLabel()->setTextColor(sequenceColor);
    cell->sequenceLabel()->setText(QString::number(sequence));
    // The label's text has to be set before this call, since its width is what gets measured.
    // Shrinking is forced from row 1000 on; row 999 relies on the width test.
    fitSequenceLabel(cell->sequenceLabel(), row > 999);
}

QColor HDSimpleTableView::titleColorFor(int row, const CellInfoPtr& temp, bool useSkin) const
{
    const QColor fallback = MXCommonTools::colorWithHexString(QStringLiteral("#333333"));
    HDSimpleTableViewDelegate* d = controlDelegate();
    const std::optional<QString> answer = d ? d->titleColor(row, temp) : std::nullopt;
    // A null string is an answer too: it picks the fallback and skips the skin colour. The skin is
    // considered just when the delegate gives no answer at all.
    if (answer)
        return answer->isNull() ? fallback : MXCommonTools::colorWithHexString(*answer);
    if (useSkin && !m_skincellColor.isNull())
        return MXCommonTools::colorWithHexString(m_skincellColor);
    return fallback;
}

void HDSimpleTableView::connectRowButtons(HDSimpleTableViewCell* cell)
{
    ui::Button* cue = cell->cueButton();
    ui::Button* download = cell->downloadBtn();
    // Connected once, when the cell is created; doing it again on reuse would add further handlers
    // to the same button. The handlers read the tag at tap time, so they follow the cell to
    // whatever row it shows next.
    cue->addTarget(ui::Control::TouchUpInside, [this, cue] { cueButtonClicked(cue); }, this);
    download->addTarget(ui::Control::TouchUpInside, [this, download] { downButtonClicked(download); }, this);
}

HDSimpleTableViewCell* HDSimpleTableView::normalRow(ui::TableView* table, int row, const CellInfoPtr& record,
                                                    int sequence, const QString& reuseId)
{
    if (record)
        PlayEngine::songWithinReach(); // a song row on screen: a tap plays it
    auto* cell = qobject_cast<HDSimpleTableViewCell*>(table->dequeueReusableCell(reuseId));
    if (!cell) {
        cell = new HDSimpleTableViewCell(ui::TableViewCell::Style::Default, reuseId,
                                         HDSimpleTableViewCell::NormalRow);
        connectRowButtons(cell);
    }
    // A reused cell still shows its previous song. Clearing it here also leaves the row blank when
    // there is no record.
    cell->sequenceLabel()->setText(QString());
    cell->titleLabel()->setText(QString());
    cell->newFlagImageView()->setHidden(true);
    cell->hdFlagImageView()->setHidden(true);

    const qreal W = width();
    // Recomputed for reused cells too, as the width may have changed. At W = 1000 with the default
    // insets the title spans 60 to 810, the download button is centred at 907 and the play-later
    // button at 952.
    cell->titleLabel()->setFrame(60, 0, W - 250, 50);
    cell->cueButton()->setCenter(QPointF(W - m_rules.cueInset, 25));
    cell->downloadBtn()->setCenter(QPointF(W - m_rules.downloadInset, 25));

    if (record) {
        // The delegate's colour callbacks receive this separate CellInfo, not the record kept in
        // the list.
        const auto temp = std::make_shared<CellInfo>(record->m_object(), record->m_title());
        fillRowBasics(cell, row, temp, sequence);
        QColor titleColor = titleColorFor(row, temp, m_rules.normalTitleUsesSkin);
        if (m_displaytitle && !temp->m_title().isNull()) {
            cell->titleLabel()->setText(temp->m_title());
            positionFlags(cell, measuredTitleWidth(cell->titleLabel(), temp->m_title()), 80);
        }
        const SongInfoPtr song = songOf(record);
        // Both flags were hidden above and this branch leaves them so.
        if (song && song->isIpod() && m_rules.libraryHidesFlags) {
            cell->downloadBtn()->setHidden(m_rules.downloadForOnlineOnly);
        } else {
            showFlags(cell, song && isHq(*song), song && song->isnew() != 0);
            cell->downloadBtn()->setHidden(m_rules.downloadForOnlineOnly && !(song && song->isOnline()));
        }
        // Has to follow showFlags, which would otherwise show the HQ flag again.
        if (song && m_rules.hideSharedHqNormal && isSharedOrLibraryUrl(*song))
            cell->hdFlagImageView()->setHidden(true);
        // Checked last, so the accent colour wins over the delegate's and the skin's.
        if (song && MXCommonTools::isPlayingSong(song))
            titleColor = MXCommonTools::colorWithHexString(kPlayingColor);
        cell->titleLabel()->setTextColor(titleColor);
    }
    // The tag is the table row, counting a singer row above; recordIndexOfTag takes that one off
    // again.
    cell->cueButton()->setTag(row);
    cell->downloadBtn()->setTag(row);
    // Comes after the row rules, so in the local list the button is hidden whatever they decided.
    if (m_isLocalMusicList)
        cell->downloadBtn()->setHidden(true);
    setRowHidden(cell, false);
    return cell;
}
