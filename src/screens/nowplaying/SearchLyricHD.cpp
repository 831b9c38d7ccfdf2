/*
 * Drives two pages that slide side by side in one panel. A lyric search locks the search page and
 * sends a job; the reply fills m_lsr, from which the table takes its rows, and a tapped row is
 * only remembered until ConfirmLyric() gives it to the delegate. A picture search locks the same
 * page but passes its picture on as soon as it arrives. Both have to end in one of the unlock
 * methods, or the page stays dead to touches. One bubble serves busy states and messages, with
 * m_tipGeneration telling old timers from current ones.
 */
#include "screens/nowplaying/SearchLyricHD.h"

#include "commonview/HDTipsView.h"
#include "commonview/JobRelay.h"
#include "lyrics/LyricProtocol.h"
#include "platform/Clock.h"
#include "playback/musicplayengine.h"
#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/SearchLyricHDDelegate.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "settings/OperationQueue.h"
#include "statistic/RealtimeMonitor.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

#include <QPointer>

namespace {

const QString kCellIdentifier = QStringLiteral("SearchLyricHDCell");
// The real-time monitor's event of a picture download.
constexpr int kImageDownloadEvent = 21;

ui::Button* textButton(const QRectF& frame, const QString& title)
{
    auto* button = new ui::Button(frame);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(QColor(0x0e, 0xa9, 0xe4));
    return button;
}

const QColor kFrameGrey(0x99, 0x99, 0x99);
const QColor kFrameBlue(0x0e, 0xa9, 0xe4);

// The framed background of a field: its own colour shows as a 1-point border round a white face.
ui::View* inputBack(const QRectF& frame)
{
    auto* back = new ui::View(frame);
    back->setBackgroundColor(kFrameGrey);
    // Added at once, so that the field and the clear button, which the constructor adds later, lie
    // above it.
    auto* face = new ui::View(QRectF(1, 1, frame.width() - 2, frame.height() - 2));
    face->setBackgroundColor(Qt::white);
    back->addSubview(face);
    return back;
}

ui::Button* clearButton(const QRectF& frame)
{
    auto* button = new ui::Button(frame);
    button->setTitle(QStringLiteral("×"));
    button->setTitleColor(kFrameGrey);
    return button;
}

ui::TextField* field(const QRectF& frame, const QString& placeholder)
{
    auto* f = new ui::TextField(frame);
    f->setPlaceholder(placeholder);
    f->setTextColor(QColor(0x33, 0x33, 0x33));
    f->setBackgroundColor(Qt::white);
    return f;
}

} // namespace

SearchLyricHD::SearchLyricHD(const QRectF& frame)
    : ui::View(frame)
    , m_httpQueue(std::make_unique<OperationQueue>())
{
    const qreal W = frame.width();
    const qreal H = frame.height();
    setBackgroundColor(QColor(0xf4, 0xf2, 0xee));
    // Without clipping, the page that is slid out would show beside the panel.
    setClipsToBounds(true);
    m_searchView = new ui::View(QRectF(0, 0, W, H));
    m_singerInputBack = inputBack(QRectF(30, 60, W - 60, 40));
    m_songInputBack = inputBack(QRectF(30, 115, W - 60, 40));
    // Both rectangles are in the coordinates of the field's background. In a panel 400 wide that
    // is 340 wide: the field covers x = 9 to 300, the clear button 300 to 339, and the last point
    // stays free for the border.
    const QRectF inField(9, 1, W - 60 - 49, 38);
    const QRectF inClear(W - 60 - 40, 1, 39, 38);
    m_singerTextField = field(inField, QStringLiteral("歌手"));
    m_songTextField = field(inField, QStringLiteral("歌曲"));
    m_ingerInputDel = clearButton(inClear);
    m_ingerInputDel->addTarget(ui::Control::TouchUpInside, [this] { SingerInputDelete(); }, this);
    m_songInputDel = clearButton(inClear);
    m_songInputDel->addTarget(ui::Control::TouchUpInside, [this] { SongerInputDelete(); }, this);
    for (ui::TextField* f : {m_singerTextField, m_songTextField}) {
        f->setDelegate(this);
        f->addTarget(ui::Control::EditingChanged, [this] { updateClearButtons(); }, this);
    }
    m_singerInputBack->addSubview(m_singerTextField);
    m_singerInputBack->addSubview(m_ingerInputDel);
    m_songInputBack->addSubview(m_songTextField);
    m_songInputBack->addSubview(m_songInputDel);
    // Both fields are still empty, so both clear buttons start out invisible.
    updateClearButtons();
    // The 75 is two outer margins of 30 and a gap of 15. In a panel 375 wide each button gets 150:
    // this one ends at 180, and the other runs from 195 to 345.
    ui::Button* searchLyric = textButton(QRectF(30, 180, (W - 75) / 2, 44), QStringLiteral("搜索歌词"));
    searchLyric->addTarget(ui::Control::TouchUpInside, [this] { SearchLyricOnNet(); }, this);
    ui::Button* searchHead = textButton(QRectF(45 + (W - 75) / 2, 180, (W - 75) / 2, 44), QStringLiteral("搜索头像"));
    searchHead->addTarget(ui::Control::TouchUpInside, [this] { SearchHeadOnNet(); }, this);
    ui::Button* close = textButton(QRectF(W - 74, 8, 64, 36), QStringLiteral("关闭"));
    close->addTarget(ui::Control::TouchUpInside, [this] { CloseEvent(); }, this);
    ui::EscapeKey::answerWith(close);
    for (ui::View* v : {m_singerInputBack, m_songInputBack,
                        static_cast<ui::View*>(searchLyric), static_cast<ui::View*>(searchHead),
                        static_cast<ui::View*>(close)})
        m_searchView->addSubview(v);
    addSubview(m_searchView);

    // The result page waits one panel width to the right.
    m_lyricResultView = new ui::View(QRectF(W, 0, W, H));
    ui::Button* back = textButton(QRectF(10, 8, 64, 36), QStringLiteral("返回"));
    back->addTarget(ui::Control::TouchUpInside, [this] { BackToSearch(); }, this);
    ui::Button* confirm = textButton(QRectF(W - 74, 8, 64, 36), QStringLiteral("确定"));
    confirm->addTarget(ui::Control::TouchUpInside, [this] { ConfirmLyric(); }, this);
    m_resultTable = new ui::TableView(QRectF(0, 52, W, H - 52));
    m_resultTable->setRowHeight(44);
    m_resultTable->setDataSource(this);
    m_resultTable->setDelegate(this);
    m_lyricResultView->addSubview(back);
    m_lyricResultView->addSubview(confirm);
    m_lyricResultView->addSubview(m_resultTable);
    addSubview(m_lyricResultView);

    // The bubble sizes itself around its text about the panel's centre; it is in the panel only
    // while it shows.
    m_tipsView = new HDTipsView(QRectF(0, 0, 10, 10));
    m_tipsView->setCenter(QPointF(W / 2, H / 2));
}

SearchLyricHD::~SearchLyricHD()
{
    // While it shows, the bubble belongs to the panel as a subview. Out of the view tree nothing
    // else owns it, so it is deleted here.
    if (!m_tipsView->superview())
        delete m_tipsView;
    // A request still under way was given this panel as its receiver, so it is cancelled before
    // the panel is gone.
    if (m_songImgThread)
        SongImageLogic::ShareInstance()->CancelGetSongImage(m_songImgThread);
}

QString SearchLyricHD::singerText() const { return m_singerTextField->text(); }
void SearchLyricHD::setSingerText(const QString& text) { m_singerTextField->setText(text); }
QString SearchLyricHD::songText() const { return m_songTextField->text(); }
void SearchLyricHD::setSongText(const QString& text) { m_songTextField->setText(text); }

// The page's position is the state: ChangeToLyricResult() moves it to x = 0, BackToSearch() one
// panel width to the right.
bool SearchLyricHD::isShowingResults() const { return m_lyricResultView->frame().x() == 0; }

QString SearchLyricHD::tipText() const { return m_tipsView->superview() ? m_tipsView->tipContent() : QString(); }

bool SearchLyricHD::tipShowsSpinner() const
{
    return m_tipsView->superview() && m_tipsView->tipType() == HDTipsView::Indicator;
}

void SearchLyricHD::textFieldDidBeginEditing(ui::TextField* field)
{
    (field == m_singerTextField ? m_singerInputBack : m_songInputBack)->setBackgroundColor(kFrameBlue);
}

void SearchLyricHD::textFieldDidEndEditing(ui::TextField* field)
{
    (field == m_singerTextField ? m_singerInputBack : m_songInputBack)->setBackgroundColor(kFrameGrey);
}

// Each clear button shows while its field holds text. Text set from code does not count: it is
// looked at again after the user's next change or clear.
void SearchLyricHD::updateClearButtons()
{
    m_ingerInputDel->setAlpha(singerText().isEmpty() ? 0 : 1);
    m_songInputDel->setAlpha(songText().isEmpty() ? 0 : 1);
}

void SearchLyricHD::SingerInputDelete()
{
    m_singerTextField->setText(QString());
    // Setting the text from code does not count as the user's edit, so the buttons are brought up
    // to date by hand.
    updateClearButtons();
}

void SearchLyricHD::SongerInputDelete()
{
    m_songTextField->setText(QString());
    updateClearButtons();
}

void SearchLyricHD::SearchLyricOnNet()
{
    // One filled field is enough for a search. With both empty nothing is locked and nothing sent.
    if (singerText().isEmpty() && songText().isEmpty())
        return;
    LockUserTouchWithMessage(QStringLiteral("正在搜索歌词"));
    // The hyphen stays when a field is empty: a song alone gives "-song".
    const QString keyword = QStringLiteral("%1-%2").arg(singerText(), songText());
    const auto engine = musicplayengine::CreateSingleton();
    const SongInfoPtr playing = engine->curPlaySongInfo();
    // Scaled by 1000 and cut to a whole number, so a duration of 215.5 is sent as 215500. The
    // length and hash describe the song now playing, whatever the user typed; with no song the
    // hash is empty.
    const int length = int(engine->audioDuration() * 1000);
    const QString url = LyricProtocol::requestSearchURL(keyword, playing ? playing->strFileHash() : QString(), length);
    // An HTTP job of the service: gzip asked, asked once more after a failure, its answer on the
    // main thread while the panel lives. A failure or a refusal ends the search without a word.
    QPointer<SearchLyricHD> self(this);
    JobRelay::send(
        *m_httpQueue, url, QStringLiteral("Lyric"), QStringLiteral("vlr_search"), m_alive,
        [self](const QByteArray& reply) {
            if (self)
                self->handleReceiveLyric(reply);
        },
        [self](const QString& error) {
            qCWarning(lcNowPlaying) << "lyric search failed:" << error;
            if (self)
                self->UnLockUserTouch();
        },
        LyricProtocol::kMaxReplyBytes);
}

void SearchLyricHD::handleReceiveLyric(const QByteArray& reply)
{
    m_lsr = LyricProtocol::tokenLyricSearchContent(reply);
    // An unreadable reply and one that counts no items end alike, with the message and the search
    // page still in place.
    if (m_lsr && m_lsr->itemCount > 0) {
        m_resultTable->reloadData();
        ChangeToLyricResult();
        UnLockUserTouch();
    } else {
        UnLockUserTouchWithMessage(QStringLiteral("没有匹配的歌词"));
    }
}

void SearchLyricHD::ChangeToLyricResult()
{
    // Ends editing before the page slides away, which also turns the field's frame grey again
    // through textFieldDidEndEditing().
    m_singerTextField->resignFirstResponder();
    m_songTextField->resignFirstResponder();
    ui::Animation::animate(kSlideSeconds, [this] {
        // Both pages move left by one panel width and so stay edge to edge: at width 400 this one
        // goes from 0 to -400 while the result page goes from 400 to 0.
        m_searchView->setFrame(QRectF(QPointF(-width(), 0), m_searchView->size()));
        m_lyricResultView->setFrame(QRectF(QPointF(0, 0), m_lyricResultView->size()));
    });
}

void SearchLyricHD::BackToSearch()
{
    // Forgets the choice, so the next list opens with no row marked and ConfirmLyric() has nothing
    // to send until a row is tapped.
    m_selectRow = -1;
    m_resultTable->reloadData();
    ui::Animation::animate(kSlideSeconds, [this] {
        m_searchView->setFrame(QRectF(QPointF(0, 0), m_searchView->size()));
        m_lyricResultView->setFrame(QRectF(QPointF(width(), 0), m_lyricResultView->size()));
    });
}

void SearchLyricHD::ConfirmLyric()
{
    // A row of -1 means no choice yet. The row is also checked against the candidates held now,
    // since m_lsr is replaced by each reply.
    if (m_selectRow < 0 || !m_lsr || m_selectRow >= m_lsr->lyricSearchContent.size() || !m_delegate)
        return;
    m_delegate->SearchLyricHDSelectionLyric(this, m_lsr->lyricSearchContent[m_selectRow]);
}

void SearchLyricHD::CloseEvent()
{
    // The delegate decides how the panel goes away. Without one the panel takes itself off the
    // screen.
    if (m_delegate)
        m_delegate->SearchLyricHDClose(this);
    else
        removeFromSuperview();
}

void SearchLyricHD::SearchHeadOnNet()
{
    if (singerText().isEmpty() && songText().isEmpty())
        return;
    LockUserTouchWithMessage(QStringLiteral("正在搜索头像"));
    auto song = std::make_shared<SongInfo>();
    song->setMusictitle(QStringLiteral("%1 - %2").arg(singerText(), songText()));
    song->setFileName(songText());
    auto logic = SongImageLogic::ShareInstance();
    // One picture request at a time: the former one is given up before its handle is overwritten.
    logic->CancelGetSongImage(m_songImgThread);
    m_songImgThread = logic->GetSongImage(song, this);
}

void SearchLyricHD::SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request,
                                               const QString& image, int error)
{
    // The handle tells requests apart. A result from one that has since been replaced must not
    // unlock the page or hand over its picture.
    if (request != m_songImgThread)
        return;
    // The request is done, so the destructor has nothing left to cancel.
    m_songImgThread.reset();
    RealtimeMonitor::reportWhenConnected(kImageDownloadEvent, error == 0 ? 1 : 0, 0);
    if (error == 0 && m_delegate)
        m_delegate->SearchLyricHDSelectHeadImage(this, image);
    static const char* const texts[] = {"找到头像", "网络错误", "头像下载失败"};
    // The error number indexes the texts: 0 found, 1 network error, 2 download failed. Any other
    // number, negative ones included, gets the message that no picture matched.
    UnLockUserTouchWithMessage(error >= 0 && error <= 2 ? QString::fromUtf8(texts[error])
                                                        : QStringLiteral("没有匹配的头像"));
}

void SearchLyricHD::LockUserTouch() { LockUserTouchWithMessage(QStringLiteral("正在搜索")); }

void SearchLyricHD::LockUserTouchWithMessage(const QString& text)
{
    // Outdates the timer of an earlier message, which would otherwise take this bubble away in the
    // middle of the search.
    ++m_tipGeneration;
    // The close button lies on this page, so it takes no touches either until the page is
    // unlocked.
    m_searchView->setUserInteractionEnabled(false);
    m_tipsView->setTipContent(text, HDTipsView::Indicator);
    addSubview(m_tipsView);
}

void SearchLyricHD::UnLockUserTouch()
{
    ++m_tipGeneration;
    m_searchView->setUserInteractionEnabled(true);
    m_tipsView->removeFromSuperview();
}

void SearchLyricHD::UnLockUserTouchWithMessage(const QString& text)
{
    // The timer remembers the number of its own message. Say this message gets 5 and a new search
    // after one second makes it 6: at 1.5 seconds the timer finds 5 against 6 and leaves the busy
    // bubble alone.
    const quint64 generation = ++m_tipGeneration;
    m_searchView->setUserInteractionEnabled(true);
    m_tipsView->setTipContent(text, HDTipsView::Normal);
    addSubview(m_tipsView);
    platform::Clock::shared()->schedule(1500, this, [this, generation] {
        if (generation == m_tipGeneration)
            m_tipsView->removeFromSuperview();
    });
}

// A reply that counts 20 items but carries 15 candidates gives 15 rows; before the first reply
// there are none.
int SearchLyricHD::numberOfRows(ui::TableView*, int)
{
    // Rows without a candidate are not shown: the count is capped at the candidates received.
    return m_lsr ? int(qMin<qsizetype>(m_lsr->itemCount, m_lsr->lyricSearchContent.size())) : 0;
}

ui::TableViewCell* SearchLyricHD::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    ui::TableViewCell* cell = table->dequeueReusableCell(kCellIdentifier);
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, kCellIdentifier);
    // Read without a check, which holds because numberOfRows() gives 0 without a reply and never
    // more than the candidates held.
    const LyricSearchContent& candidate = m_lsr->lyricSearchContent[path.row];
    cell->textLabel()->setText(
        QStringLiteral("%1   %2 - %3").arg(QString::number(path.row + 1), candidate.singerName, candidate.songName));
    // Both colours are set in either case, because a reused cell may still carry the look of the
    // selected row.
    const bool selected = path.row == m_selectRow;
    cell->textLabel()->setTextColor(selected ? QColor(0x0e, 0xa9, 0xea) : QColor(0x33, 0x33, 0x33));
    cell->setBackgroundColor(selected ? QColor(0xee, 0xeb, 0xe7) : Qt::transparent);
    return cell;
}

void SearchLyricHD::didSelectRow(ui::TableView* table, const ui::IndexPath& path)
{
    m_selectRow = path.row;
    // The whole table is reloaded so that the row chosen before loses its highlight too.
    table->reloadData();
}
