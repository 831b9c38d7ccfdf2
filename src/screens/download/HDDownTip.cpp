/*
 * Builds and runs the quality picker laid over a root view and turns the answer into a download
 * batch. The owner sets the songs and the root view first; showTips then builds the fixed parts
 * once, sums the sizes, lays out a row per quality on offer and slides the panel in. OK and Cancel
 * both end in removeTips, and m_answered lets one answer out per showing, whichever path gets
 * there first. After OK the queuing runs on another thread with its own copy of the song list, so
 * it does not depend on the dialog still existing.
 */
#include "screens/download/HDDownTip.h"

#include "download/DownloadMgr.h"
#include "foundation/MXCommonTools.h"
#include "screens/download/DownloadArtwork.h"
#include "screens/download/DownloadScreens.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/ScreenInfo.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"

namespace {

constexpr qreal kPanelWidth = 387;
constexpr qreal kTitleHeight = 55;
constexpr qreal kRowHeight = 45;

QImage art(const char* name) { return DownloadArtwork::named(QString::fromLatin1(name)); }

ui::Button* imageButton(const char* normal, const char* pressed, const QRectF& frame)
{
    auto* b = new ui::Button(frame);
    b->setBackgroundImage(art(normal));
    b->setBackgroundImage(art(pressed), ui::Control::Highlighted);
    b->setBackgroundColor(Qt::transparent);
    return b;
}

} // namespace

HDDownTip::HDDownTip()
    : ui::View(QRectF(0, 0, 10, 10))
{
}

HDDownTip::~HDDownTip() = default;

// Gives null for a tag outside 0 to 2 and also for a quality that has no row at present, so
// callers check the result.
ui::Button* HDDownTip::radio(int tag) const { return tag >= 0 && tag < 3 ? m_rows[tag].radio : nullptr; }

ui::Label* HDDownTip::rowText(int tag) const { return tag >= 0 && tag < 3 ? m_rows[tag].text : nullptr; }

// Needed between two showings of a dialog that is kept: AdjustView adds and moves rows but does
// not take away one whose quality the new songs lack. The chosen tag is left as it is, so the last
// choice carries over to the next showing.
void HDDownTip::resetTip()
{
    m_superHighSize = m_highSize = m_lowSize = 0;
    for (Row& row : m_rows) {
        for (ui::View* v : {static_cast<ui::View*>(row.radio), static_cast<ui::View*>(row.text),
                            static_cast<ui::View*>(row.separator)})
            if (v) {
                v->removeFromSuperview();
                v->deleteLater();
            }
        // Clearing the pointers is what makes addRow build the row anew. The old views are already
        // scheduled for deletion, so nothing may reach them through the row any more.
        row = Row();
    }
    if (m_hqMark) {
        m_hqMark->removeFromSuperview();
        m_hqMark->deleteLater();
        m_hqMark = nullptr;
    }
}

void HDDownTip::createBasicView()
{
    // The panel doubles as the built flag: a second showing keeps the same views, and the button
    // targets are not added twice.
    if (m_contentView)
        return;
    setBackgroundColor(QColor(0, 0, 0, 102));
    setTag(kTag);
    auto* panel = new ui::ImageView(art("alertForCreaterBgImage.png"));
    panel->setFrame(0, 0, kPanelWidth, 133);
    panel->setUserInteractionEnabled(true);
    m_contentView = panel;
    addSubview(panel);
    auto* header = new ui::ImageView(art("alertForCreaterHeadImage.png"));
    header->setFrame(0, 0, kPanelWidth, kTitleHeight);
    const QImage markImage = art("alertHeadAddTagImageForDownLoadAlert.png");
    auto* mark = new ui::ImageView(markImage);
    mark->setFrame(23, 0, ui::ImageView::pointSize(markImage).width(), kTitleHeight);
    header->addSubview(mark);
    m_headerText = new ui::Label(QRectF(0, 0, kPanelWidth, kTitleHeight));
    m_headerText->setTextAlignment(Qt::AlignCenter);
    m_headerText->setTextColor(Qt::white);
    m_headerText->setFont(ui::Font::systemFont(20));
    m_headerText->setBackgroundColor(Qt::transparent);
    header->addSubview(m_headerText);
    panel->addSubview(header);
    // The y of 0 is provisional, here and for Cancel; AdjustView places both under the last row.
    m_okButton = imageButton("alertForCreateOkNomal.png", "alertForCreateOkClick.png", QRectF(150, 0, 102, 40));
    m_okButton->addTarget(ui::Control::TouchUpInside, [this] { PressOK(); }, this);
    m_cancelButton = imageButton("alertForCreateCancelNomal.png", "alertForCreateCancelClick.png", QRectF(262, 0, 102, 40));
    m_cancelButton->addTarget(ui::Control::TouchUpInside, [this] { PressCancel(); }, this);
    ui::EscapeKey::answerWith(m_cancelButton);
    panel->addSubview(m_okButton);
    panel->addSubview(m_cancelButton);
}

// Sums each quality over the whole batch. The sums run in double, as a float holds whole numbers
// exactly only up to 16777216, which a few songs' bytes exceed. A total above 0 means that at
// least one song has the quality, not that all do.
void HDDownTip::AnalyseSongs()
{
    double superHigh = 0, high = 0, low = 0;
    for (const SongInfoPtr& s : m_downSongInfos) {
        superHigh += s->superMp3Size();
        high += s->mp3FileSize();
        low += s->m4aFileSize();
    }
    m_superHighSize = float(superHigh / DownloadScreens::kBytesPerMB);
    m_highSize = float(high / DownloadScreens::kBytesPerMB);
    m_lowSize = float(low / DownloadScreens::kBytesPerMB);
}

// Creates the row's views on first use and afterwards only moves them and changes the text, so a
// second call for the same tag adds nothing. Circle and label both choose the tag, so a tap on the
// text works as well as one on the circle.
void HDDownTip::addRow(int tag, qreal y, const QString& text)
{
    Row& row = m_rows[tag];
    if (!row.radio) {
        row.radio = new ui::Button(QRectF(23, y + 13, 20, 20));
        row.radio->setImage(art("hdAddAlert_rightNomalImage.png"));
        row.radio->setImage(art("hdAddAlert_rightSelectImage.png"), ui::Control::Selected);
        row.radio->addTarget(ui::Control::TouchUpInside, [this, tag] { setQuality(tag); }, this);
        row.text = new ui::Label(QRectF(53, y, 337, kRowHeight));
        row.text->setBackgroundColor(Qt::transparent);
        row.text->setFont(ui::Font::systemFont(17));
        row.text->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
        row.text->setUserInteractionEnabled(true);
        auto* tap = new ui::TapGestureRecognizer(row.text);
        tap->addTarget([this, tag] { setQuality(tag); });
        row.text->addGestureRecognizer(tap);
        row.separator = new ui::ImageView(art("alertForDownloadSeparator.png"));
        for (ui::View* v : {static_cast<ui::View*>(row.radio), static_cast<ui::View*>(row.text),
                            static_cast<ui::View*>(row.separator)})
            m_contentView->addSubview(v);
    }
    row.radio->setFrame(23, y + 13, 20, 20);
    row.text->setText(text);
    row.text->setFrame(53, y, 337, kRowHeight);
    row.separator->setFrame(2, y + kRowHeight, 384, 1);
}

// Lays the panel out from the top, y being the bottom edge of what is placed so far: the title
// ends at 55 and each offered row adds 45. With two rows y ends at 145, the buttons stand at 158
// and the panel is 223 high, which leaves 25 below the buttons. It needs at least one song, as the
// title of a single download reads the first.
void HDDownTip::AdjustView()
{
    if (m_downSongInfos.isEmpty())
        return;
    AnalyseSongs();
    qreal y = kTitleHeight;
    // Starts from the last choice. A remembered high quality is dropped when these songs have
    // none; with -1 the first row offered gets the mark, in the order high quality, standard,
    // fluent.
    int sel = m_selectTag;
    const bool offerSuper = m_superHighSize > 0;
    if (!offerSuper && sel == SuperHigh)
        sel = -1;
    if (offerSuper) {
        if (sel == -1)
            sel = SuperHigh;
        addRow(SuperHigh, y, QString::asprintf("高品音质(%.1fM)", double(m_superHighSize)));
        const QImage badge = art("HQMark.png");
        m_hqMark = new ui::ImageView(badge);
        const QRectF t = m_rows[SuperHigh].text->frame();
        // The badge stands right behind the text, so the text is measured with practically
        // unlimited room instead of taking the label's fixed width of 337.
        const qreal textWidth = m_rows[SuperHigh].text->sizeThatFits(QSizeF(1e6, kRowHeight)).width();
        const QSizeF size = ui::ImageView::pointSize(badge);
        m_hqMark->setFrame(t.x() + textWidth + 5, t.y() + t.height() / 2 - size.height() / 2, size.width(), size.height());
        m_contentView->addSubview(m_hqMark);
        y += kRowHeight;
    }
    if (m_highSize > 0) {
        if (sel == -1)
            sel = High;
        addRow(High, y, QString::asprintf("标准音质(%.1fM)", double(m_highSize)));
        y += kRowHeight;
    }
    if (m_lowSize > 0) {
        if (sel == -1)
            sel = Low;
        addRow(Low, y, QString::asprintf("流畅音质(%.1fM)", double(m_lowSize)));
        y += kRowHeight;
    }
    m_contentView->setFrame(0, 0, kPanelWidth, y + 78);
    // Has to follow the panel's setFrame, as the centre is worked out from the final height.
    setOrientation(MubixHDRootViewController::isScreenPortrait() ? 1 : 4);
    m_okButton->setFrame(150, y + 13, 102, 40);
    m_cancelButton->setFrame(262, y + 13, 102, 40);
    m_headerText->setText(m_isMultiDown
                              ? QStringLiteral("共选择%1首歌曲下载").arg(m_downSongInfos.size())
                              : QStringLiteral("下载 %1 ").arg(m_downSongInfos.first()->fileName()));
    setQuality(sel);
}

// Stretches the backdrop over the screen and centres the panel across it. Adding 72 to half the
// panel's height puts its top edge at y 72 whatever the number of rows: a panel 223 high gets its
// centre at 183.5. On a screen 768 wide when upright, the portrait centre's x is 385.
void HDDownTip::setOrientation(int orientation)
{
    // W x H is the screen standing upright; ScreenInfo answers along the current axes.
    const qreal W = qMin(ScreenInfo::width(), ScreenInfo::height());
    const qreal H = qMax(ScreenInfo::width(), ScreenInfo::height());
    const qreal panelHeight = m_contentView ? m_contentView->height() : 0;
    if (orientation == 1 || orientation == 2) {
        setFrame(0, 0, W, H);
        m_contentCenterPoint = QPointF(int(W) / 2 + 1, panelHeight / 2 + 72);
    } else if (orientation == 3 || orientation == 4) {
        setFrame(0, 0, H, W);
        m_contentCenterPoint = QPointF(int(H) / 2, panelHeight / 2 + 72);
    } else {
        return;
    }
    if (m_contentView)
        m_contentView->setCenter(m_contentCenterPoint);
}

// Stores the choice whether or not its row exists; -1 leaves all circles unmarked.
void HDDownTip::setQuality(int tag)
{
    m_selectTag = tag;
    for (int i = 0; i < 3; ++i)
        if (m_rows[i].radio)
            m_rows[i].radio->setSelected(i == tag);
}

void HDDownTip::showTips()
{
    // Opens a new round for answer(); without this a dialog shown a second time would tell nobody
    // its result.
    m_answered = false;
    createBasicView();
    AdjustView();
    if (!m_rootView)
        return;
    m_rootView->addSubview(this);
    // f is the resting place. The panel starts 150 above it, drops to 20 below it while the dialog
    // fades in, then settles back on f. The second step starts when the first has ended, hence the
    // guarded pointer: the dialog may have been deleted meanwhile.
    const QRectF f = m_contentView->frame();
    m_contentView->setFrame(f.translated(0, -150));
    setAlpha(0);
    QPointer<HDDownTip> self(this);
    ui::Animation::animate(
        0.25,
        [this, f] {
            m_contentView->setFrame(f.translated(0, 20));
            setAlpha(1);
        },
        [self, f](bool) {
            if (self)
                ui::Animation::animate(0.2, [self, f] { self->m_contentView->setFrame(f); });
        });
}

// Slides the panel up while fading out, and leaves the parent view only when that has ended. A
// dialog that was never built returns at once and gives no answer.
void HDDownTip::removeTips()
{
    if (!m_contentView)
        return;
    const QRectF f = m_contentView->frame();
    QPointer<HDDownTip> self(this);
    ui::Animation::animate(
        0.25,
        [this, f] {
            m_contentView->setFrame(f.translated(0, -150));
            setAlpha(0);
        },
        [self, f](bool) {
            if (!self)
                return;
            // Undoes the slide, so that a dialog that is kept does not hold on to the offset of
            // 150.
            self->m_contentView->setFrame(f);
            self->removeFromSuperview();
            if (self->m_deleteWhenRemoved)
                self->deleteLater();
        });
    // A dialog closed unanswered (Cancel, or taken away for a push message) is a no; the owner
    // hears of it once the close has begun.
    answer(false);
}

int HDDownTip::fileKindOf(int code)
{
    switch (code) {
    case SuperHigh: return SongInfo::KindSuperMp3;
    case High: return SongInfo::KindMp3;
    case Low: return SongInfo::KindM4a;
    default: return SongInfo::KindNone;
    }
}

// Answers before anything is queued, so the owner hears true ahead of the songs reaching the
// manager, and the answer(false) inside removeTips then finds the round closed.
void HDDownTip::PressOK()
{
    // With no row chosen the high quality is asked for; songs without it fall back to standard.
    const int code = m_selectTag >= 0 && m_selectTag <= 2 ? m_selectTag : SuperHigh;
    answer(true);
    // On one of the manager's threads, so that the manager's reset at the application's end waits
    // until the songs' rows are written.
    DownloadMgr::downloadMgr()->runDetached(
        [songs = m_downSongInfos, text = QString::number(code)] { doSongsCachOnThread(songs, text); });
    removeTips();
}

void HDDownTip::doSongsCachOnThread(const QList<SongInfoPtr>& songs, const QString& code)
{
    // The manager that counts this thread: its reset drops it only after the thread has ended.
    DownloadMgr::downloadMgr()->addBatchDownTask(songsForKind(songs, fileKindOf(code.toInt())));
}

void HDDownTip::PressCancel()
{
    removeTips();
    // Usually removeTips has told the answer by now and this does nothing. It counts when the
    // panel was never built, where removeTips returns early.
    answer(false);
}

// The flag is set before anyone is told, so a receiver that closes the dialog from within its
// callback does not cause a second answer. The delegate hears first, then the handler, and either
// may be absent.
void HDDownTip::answer(bool confirmed)
{
    if (m_answered)
        return;
    m_answered = true;
    if (DownTipDelegate* d = m_delegate.get())
        d->DownTipPressed(confirmed);
    if (m_pressed)
        m_pressed(confirmed);
}

// Writes kind, size and hash to clones, not to the songs passed in. The result can be shorter than
// the input and, for high quality, can mix kinds: a song with a high quality size of 0 and an mp3
// size of 4000000 bytes becomes a KindMp3 copy of 4000000.
QList<SongInfoPtr> HDDownTip::songsForKind(const QList<SongInfoPtr>& songs, int kind)
{
    QList<SongInfoPtr> copies;
    if (kind == SongInfo::KindNone)
        return copies;
    const auto mgr = DownloadMgr::downloadMgr();
    for (const SongInfoPtr& song : songs) {
        const SongInfoPtr copy = MXCommonTools::cloneSongInfo(song.get());
        if (!copy)
            continue;
        copy->setDownloadFileType(kind);
        if (kind == SongInfo::KindMp3) {
            copy->setFileSize(copy->mp3FileSize());
        } else if (kind == SongInfo::KindM4a) {
            copy->setFileSize(copy->m4aFileSize());
        } else {
            const QString hq = copy->superMp3Hash();
            // A song whose high quality file is already queued or downloaded is left out of the
            // batch.
            if (mgr->isSuperMp3DownFileEixstInTaskQueueByHash(hq)
                || mgr->isSuperMp3FileAlreadyDownloadByHash(hq, copy->fileName()))
                continue;
            if (hq.isEmpty() || copy->superMp3Size() == 0) {
                copy->setFileSize(copy->mp3FileSize());
                copy->setDownloadFileType(SongInfo::KindMp3);
            } else {
                copy->setFileSize(copy->superMp3Size());
                // From here the copy goes by the hash of the high quality file, the one the two
                // checks above look up; a copy that falls back to mp3 keeps the clone's own hash.
                copy->setStrFileHash(hq);
            }
        }
        copies.append(copy);
    }
    return copies;
}

