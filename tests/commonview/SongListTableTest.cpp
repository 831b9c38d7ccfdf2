/*
 * Drives the song tables as a user and the player would: rows are filled in batches, drawn,
 * tapped, scrolled and redrawn when the play state changes. The fixture's owner records the clicks
 * and rows drawn, its engine records what is played, and its clock lets time pass without waiting.
 * Ending a batch reloads through the main loop, so tests wait for events before they look at rows,
 * while refreshNow reloads at once. Records can change ahead of the rows on screen, and several
 * tests live in that gap.
 */
#include "SongTableFixture.h"

#include "cloud/CloudListFile.h"

#include "commonview/HDSmallSimpleTableView.h"
#include "playback/PlayState.h"
#include "ui/Button.h"

#include <QFontMetricsF>
#include <QThread>

#include <functional>
#include <thread>

namespace {

using Table = SongTableTest;

TEST_F(Table, RowsAreNumberedInAlternatingColoursAndTitledByTheServiceFirst)
{
    auto* table = addTable<HDSimpleTableView>();
    const QList<SongInfoPtr> list = songs(3);
    // Only this song has a title from the service, and it must win over the file name; the other
    // two rows fall back to theirs.
    list[1]->setNetTitle(QStringLiteral("服务给的标题"));
    // A title with markup is shown as it is written.
    list[2]->setFileName(QStringLiteral("<b>粗体</b> & 歌手"));
    fill(table, list);
    ASSERT_EQ(table->m_tableView()->numberOfRowsInSection(0), 3);
    const QStringList titles = {QStringLiteral("歌曲 1"), QStringLiteral("服务给的标题"), QStringLiteral("<b>粗体</b> & 歌手")};
    for (int r = 0; r < 3; ++r) {
        HDSimpleTableViewCell* cell = row(table, r);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->sequenceLabel()->text(), QString::number(r + 1));
        EXPECT_EQ(cell->titleLabel()->text(), titles[r]);
        EXPECT_EQ(cell->backgroundView()->backgroundColor(), hex(r % 2 ? "#f8f4ef" : "#eeebe7"));
        EXPECT_EQ(cell->sequenceLabel()->textColor(), hex("#cacaca"));
        EXPECT_EQ(cell->titleLabel()->textColor(), hex("#333333"));
        // The table is 768 wide: the title starts at 60 and is 768 - 250 = 518 wide, and the two
        // buttons are centred at 720 and 675, measured from the right edge.
        EXPECT_EQ(cell->titleLabel()->frame(), QRectF(60, 0, 768 - 250, 50));
        EXPECT_EQ(cell->cueButton()->center(), QPointF(768 - 48, 25));
        EXPECT_EQ(cell->downloadBtn()->center(), QPointF(768 - 93, 25));
        EXPECT_EQ(cell->frame().height(), 50);
    }
    // The owner is asked about colours with a record of its own, never the table's.
    ASSERT_FALSE(owner.askedWith.isEmpty());
    // The list compares shared pointers, so this checks identity: the record shown to the owner
    // has the same title as the last row's but is a different object, and an owner that changes it
    // cannot alter the table.
    EXPECT_FALSE(table->cellInfos().contains(owner.askedWith.last()));
    EXPECT_EQ(owner.askedWith.last()->m_title(), table->cellInfos().last()->m_title());

    const QImage png = renderWidget(table);
    // Two pixels a point, so a table of 768 by 600. The points sampled are the middles of the
    // first two rows, at heights 25 and 75, left of the titles.
    EXPECT_EQ(png.size(), QSize(1536, 1200));
    EXPECT_EQ(png.pixelColor(2 * 20, 2 * 25), hex("#eeebe7"));
    EXPECT_EQ(png.pixelColor(2 * 20, 2 * 75), hex("#f8f4ef"));
}

TEST_F(Table, OneBatchReloadsOnceAndRemovingRowsWaitsForTheNextReload)
{
    auto* table = addTable<HDSimpleTableView>();
    fill(table, songs(2));
    const int drawn = owner.rowsDrawn;

    // Rows added without a batch wait for a reload; a second end of the same batch does nothing.
    table->addCellInfo(song(QStringLiteral("x")), QStringLiteral("x"));
    table->endAddCellInfo();
    // Gives a reload that was wrongly queued the chance to run, so the unchanged count means that
    // none was.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.rowsDrawn, drawn);
    EXPECT_EQ(table->m_tableView()->numberOfRowsInSection(0), 2);
    // The batch itself adds nothing, yet its end brings in the row added earlier: 2 + 1 = 3 rows
    // are drawn.
    table->beginAddCellInfo();
    table->endAddCellInfo();
    table->endAddCellInfo();
    EXPECT_EQ(owner.rowsDrawn, drawn); // not before the main loop turns
    ASSERT_TRUE(processEventsUntil([&] { return owner.rowsDrawn > drawn; }));
    // A second reload left over from the repeated end would run here and make the count 6 instead
    // of 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.rowsDrawn, drawn + 3);

    // Emptied rows stay on screen until a reload; a tap on one of them reaches nobody.
    table->removeAllCellInfo();
    EXPECT_EQ(row(table, 1)->titleLabel()->text(), QStringLiteral("歌曲 2"));
    tap(onScreen(row(table, 1)));
    EXPECT_TRUE(owner.clicks.isEmpty());
    // Scrolling asks for rows whose records are already gone; the table has to cope until the
    // reload below.
    table->m_tableView()->setContentOffset(QPointF(0, 40));
    table->refreshNow();
    EXPECT_EQ(table->m_tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(table->allSongs().isEmpty());
}

// A song row on screen is one tap from playing: the engine readies the first song then, not
// before; the paging lists build their song rows their own way.
TEST_F(Table, ShowingASongRowReadiesTheEngineForTheFirstSong)
{
    const std::function<HDSimpleTableView*()> tables[] = {
        [this] { return addTable<HDSimpleTableView>(); },
        [this] { return addTable<HDSmallSimpleTableView>(); },
    };
    for (const auto& make : tables) {
        // Set back for each kind of table, so that the second cannot pass on what the first one
        // did.
        engine.readied = 0;
        HDSimpleTableView* table = make();
        SCOPED_TRACE(table->metaObject()->className());
        // An empty fill still reloads the table, which shows that readying depends on a row being
        // shown and not on the reload.
        fill(table, {});
        EXPECT_EQ(engine.readied, 0) << "an empty list has nothing to play";
        fill(table, songs(2));
        EXPECT_GT(engine.readied, 0);
    }
}

TEST_F(Table, FlagsAndTheDownloadButtonFollowTheSong)
{
    // The HQ flag needs a bitrate of at least 320, so 319 misses it, and a file outside the
    // shared-songs folder and the device library. The download button appears where the url is
    // empty. The HQ flag sits 35 to the right of the new flag, or in its place when that one is
    // hidden.
    const struct {
        const char* name;
        int bitrate;
        double isnew;
        QString url;
        int localType;
        bool hq, isNew, download;
        qreal hqShift; // from the new flag's place
    } cases[] = {
        {"HQ and new", 320, 1, {}, 0, true, true, true, 35},
        {"only new at 319", 319, 1, {}, 0, false, true, true, 0},
        {"only HQ takes the new flag's place", 320, 0, {}, 0, true, false, true, 0},
        {"neither", 128, 0, {}, 0, false, false, true, 0},
        {"local file", 320, 1, QStringLiteral("/music/a.mp3"), 0, true, true, false, 35},
        {"shared-songs file never HQ", 320, 1, QStringLiteral("/home/Documents/ShareSongs/a.mp3"), 0, false, true, false, 0},
        {"device library song", 320, 1, QStringLiteral("ipod-library://item/1"), 0, false, false, false, 0},
    };
    auto* table = addTable<HDSimpleTableView>();
    QList<SongInfoPtr> list;
    for (const auto& c : cases) {
        SongInfoPtr s = song(QStringLiteral("短"), c.bitrate, c.isnew, c.url);
        s->setLocalType(c.localType);
        list << s;
    }
    fill(table, list);
    for (int r = 0; r < int(list.size()); ++r) {
        const auto& c = cases[r];
        SCOPED_TRACE(c.name);
        HDSimpleTableViewCell* cell = row(table, r);
        EXPECT_EQ(!cell->hdFlagImageView()->isHidden(), c.hq);
        EXPECT_EQ(!cell->newFlagImageView()->isHidden(), c.isNew);
        EXPECT_EQ(!cell->downloadBtn()->isHidden(), c.download);
        // The new flag is positioned even in rows where it stays hidden, so its centre serves as
        // the reference for every case.
        const qreal newX = cell->newFlagImageView()->center().x();
        EXPECT_GT(newX, 80);
        EXPECT_LT(newX, 80 + 40); // one short character
        if (c.hq) {
            EXPECT_EQ(cell->hdFlagImageView()->center().x(), newX + c.hqShift);
        }
    }

    // A long title, broken by characters, places the flags from about the label's full width.
    fill(table, {song(QString(200, QChar(u'长')), 320, 1)});
    const qreal newX = row(table, 0)->newFlagImageView()->center().x();
    EXPECT_LE(newX, 768 - 250 + 80);
    EXPECT_GT(newX, 768 - 250 + 80 - 17);
    EXPECT_EQ(row(table, 0)->hdFlagImageView()->center().x(), newX + 35);

    // The local music list never shows the download button.
    table->setListType(true);
    // Changing the list type does not have to touch rows already shown, so the test reloads before
    // looking.
    table->refreshNow();
    EXPECT_TRUE(row(table, 0)->downloadBtn()->isHidden());
}

TEST_F(Table, ThePlayingSongsTitleIsBlueWhateverTheOwnerSays)
{
    auto* table = addTable<HDSimpleTableView>();
    const QList<SongInfoPtr> list = songs(3);
    // The playing song is recognised when a row is drawn, so it is set before the table is filled.
    engine.setCurPlaySongInfo(list[1]);
    owner.title = QStringLiteral("#123456");
    owner.sequence = QStringLiteral("#654321");
    fill(table, list);
    EXPECT_EQ(row(table, 0)->titleLabel()->textColor(), hex("#123456"));
    EXPECT_EQ(row(table, 1)->titleLabel()->textColor(), hex("#0EA9E4"));
    // The playing song overrides the title's colour only; the number beside it keeps the owner's
    // colour.
    EXPECT_EQ(row(table, 1)->sequenceLabel()->textColor(), hex("#654321"));
    // An answer of no colour is the default.
    owner.title = QString();
    owner.sequence = QString();
    table->refreshNow();
    EXPECT_EQ(row(table, 0)->titleLabel()->textColor(), hex("#333333"));
    EXPECT_EQ(row(table, 0)->sequenceLabel()->textColor(), hex("#cacaca"));
}

TEST_F(Table, ARowTapReachesTheOwnerAtMostOnceASecond)
{
    auto* table = addTable<HDSimpleTableView>();
    const QList<SongInfoPtr> list = songs(4);
    fill(table, list);
    tap(onScreen(row(table, 2)));
    ASSERT_EQ(owner.clicks.size(), 1);
    EXPECT_EQ(owner.clicks[0].row, 2);
    EXPECT_EQ(owner.clicks[0].record, table->cellInfos()[2]);
    // The selection is cleared as soon as the tap is handled, so no row stays marked.
    EXPECT_FALSE(table->m_tableView()->indexPathForSelectedRow().isValid());

    // At 999 ms the tap is dropped, and one millisecond later the next is accepted. The dropped
    // tap does not restart the second, which runs from the last tap that reached the owner.
    clock->advance(999);
    tap(onScreen(row(table, 1)));
    EXPECT_EQ(owner.clicks.size(), 1);
    EXPECT_FALSE(table->isCanDidSelest());
    clock->advance(1);
    tap(onScreen(row(table, 1)));
    ASSERT_EQ(owner.clicks.size(), 2);
    EXPECT_EQ(owner.clicks[1].row, 1);
}

TEST_F(Table, PlayLaterQueuesTheRowsSongAndDownloadGoesToTheDownloadRequest)
{
    auto* table = addTable<HDSimpleTableView>();
    const QList<SongInfoPtr> list = songs(6);
    fill(table, list);
    QList<SongInfoPtr> downloads;
    // Set on the class and not on one table; it receives the very record of the tapped row, as the
    // pointer comparison below shows.
    HDSimpleTableView::setDownloadRequest([&](const SongInfoPtr& s) { downloads << s; });

    // The queue is empty, so the first song queued plays at once.
    tap(onScreen(row(table, 1)->cueButton()));
    ASSERT_EQ(engine.plays().size(), 1);
    EXPECT_EQ(engine.plays()[0].song->fileName(), QStringLiteral("歌曲 2"));
    // One song is already queued and playing, so this one is added behind it and starts nothing.
    tap(onScreen(row(table, 3)->cueButton()));
    const PlayQueuePtr queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->songCount(), 2);
    EXPECT_EQ(queue->songInfoForIndex(1)->fileName(), QStringLiteral("歌曲 4"));
    // One notification for each song queued; the download tap further down adds none.
    EXPECT_EQ(posted, (QStringList{QStringLiteral("showAnimation"), QStringLiteral("showAnimation")}));

    tap(onScreen(row(table, 4)->downloadBtn()));
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0], list[4]);

    // Under a singer header row a button's tag is one past its record.
    table->setIsSinger(true);
    // The handlers are called directly with a loose button, as they go by its tag alone.
    ui::Button button;
    // Tag 0 is the header itself and would give record -1, so neither handler may do anything.
    button.setTag(0);
    table->cueButtonClicked(&button);
    table->downButtonClicked(&button);
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(downloads.size(), 1);
    // Tag 5 means record 4, a valid one, so the queue grows from 2 to 3.
    button.setTag(5);
    table->cueButtonClicked(&button);
    EXPECT_EQ(queue->songCount(), 3);
    EXPECT_EQ(posted.size(), 3);
    // Tag 7 means record 6, one past the last of the six records 0 to 5, and is ignored.
    button.setTag(7);
    table->cueButtonClicked(&button);
    EXPECT_EQ(posted.size(), 3);
}

// A row of a cloud list holds the list's entry, not a song record: its buttons queue and download
// the online song the entry names, and the row is drawn as that song.
TEST_F(Table, ACloudListRowIsQueuedDownloadedAndDrawnAsItsSong)
{
    auto* table = addTable<HDSimpleTableView>();
    // The entry carries what a song record needs in other forms: the hash as 16 raw bytes and a
    // file name with its extension. The checks below expect the hash as lower-case hex text and
    // the name without ".mp3".
    auto file = std::make_shared<CloudListFile>();
    file->fileName = QStringLiteral("晴天.mp3");
    file->fileHash = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    file->fileSize = 4000000;
    file->fileTimeLen = 240;
    file->bitRate = 320;
    table->beginAddCellInfo();
    table->addCellInfo(file, QStringLiteral("晴天"));
    table->endAddCellInfo();
    // The row exists only after the main loop has run the reload that the batch's end asked for.
    ASSERT_TRUE(processEventsUntil([&] { return row(table, 0) != nullptr; }));
    EXPECT_FALSE(row(table, 0)->downloadBtn()->isHidden()) << "an online song";
    EXPECT_FALSE(row(table, 0)->hdFlagImageView()->isHidden());

    QList<SongInfoPtr> downloads;
    HDSimpleTableView::setDownloadRequest([&](const SongInfoPtr& s) { downloads << s; });
    tap(onScreen(row(table, 0)->cueButton()));
    tap(onScreen(row(table, 0)->downloadBtn()));

    const PlayQueuePtr queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->songCount(), 1);
    ASSERT_EQ(downloads.size(), 1);
    // Queue and download each get a song made from the entry, and both must carry the same name,
    // hash and size and count as online.
    for (const SongInfoPtr& s : {queue->songInfoForIndex(0), downloads[0]}) {
        EXPECT_EQ(s->fileName(), QStringLiteral("晴天"));
        EXPECT_EQ(s->strFileHash(), QStringLiteral("00112233445566778899aabbccddeeff"));
        EXPECT_EQ(s->mp3FileSize(), 4000000u);
        EXPECT_TRUE(s->isOnline());
    }
    EXPECT_EQ(posted, QStringList{QStringLiteral("showAnimation")});
}

TEST_F(Table, OnlyThePlayStatesOfASongChangeRedrawTheRows)
{
    // Observers that outlive a test (the play-state icon) may already listen.
    const auto center = platform::NotificationCenter::defaultCenter();
    const int othersListening = center->observerCount(QStringLiteral("PALY_STATE"));
    auto* table = addTable<HDSimpleTableView>();
    EXPECT_EQ(center->observerCount(QStringLiteral("PALY_STATE")), othersListening + 1);
    fill(table, songs(3));
    // Most outcomes follow from the two states, but playing after a song starts also depends on
    // the source: a local song redraws the rows, an online one does not. Pausing, resuming and
    // buffer progress change no title's colour, so they must not cost a reload.
    const struct {
        int cur, pre;
        bool online, reloads;
    } cases[] = {
        {PlayStateSongChosen, PlayStatePlaying, true, true},
        {PlayStateStopped, PlayStatePlaying, true, true},
        {PlayStateFirstSound, PlayStateBufferBegins, true, true},
        {PlayStatePlaying, PlayStateNone, false, true},
        {PlayStatePlaying, PlayStateStopped, false, true},
        {PlayStatePlaying, PlayStateSongStarts, false, true},
        {PlayStatePlaying, PlayStateSongStarts, true, false},
        {PlayStatePlaying, PlayStatePaused, false, false},
        {PlayStatePaused, PlayStatePlaying, false, false},
        {PlayStateBufferProgress, PlayStateBufferBegins, true, false},
        {PlayStateSongOver, PlayStateLocalEnded, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 after %2").arg(c.cur).arg(c.pre).toStdString());
        // Set before posting, since the table asks the engine about the source while it handles
        // the notification.
        engine.playOnline = c.online;
        const int before = owner.rowsDrawn;
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("PALY_STATE"),
                                                            {{"CurState", c.cur}, {"PreState", c.pre}});
        // No events are processed between the post and this check, so a post on the main thread
        // has to redraw at once: three rows for one reload, none otherwise.
        EXPECT_EQ(owner.rowsDrawn - before, c.reloads ? 3 : 0);
    }

    // Posted on another thread, the redraw happens on the main thread.
    const int before = owner.rowsDrawn;
    std::thread([] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("PALY_STATE"),
                                                            {{"CurState", 1}, {"PreState", 2}});
    }).join();
    // The thread has ended, so the post is over; the count must still be the old one, because the
    // redraw waits for the main loop.
    EXPECT_EQ(owner.rowsDrawn, before);
    ASSERT_TRUE(processEventsUntil([&] { return owner.rowsDrawn == before + 3; }));

    // A table that is gone hears nothing.
    delete table;
    const int drawn = owner.rowsDrawn;
    center->post(QStringLiteral("PALY_STATE"), {{"CurState", 1}});
    EXPECT_EQ(owner.rowsDrawn, drawn);
    // Back to the number from before the table was made: its destructor has to take its observer
    // away, or a later post would reach a deleted object.
    EXPECT_EQ(center->observerCount(QStringLiteral("PALY_STATE")), othersListening);
}

// Numbers up to 999 keep the 14 pt face; from 1000 on they shrink, each shown whole and ending a
// little before the title, which starts where the number's label ends.
TEST_F(Table, SequenceNumbersPastAThousandShrinkToFit)
{
    auto* table = addTable<HDSimpleTableView>();
    fill(table, songs(10000));
    // These are indexes, and the number shown is one higher: 998 shows 999, the last in the 14 pt
    // face, and 999 shows 1000, the first that shrinks.
    for (const int r : {998, 999, 1000, 9999}) {
        SCOPED_TRACE(r);
        // A cell exists only while its row is in sight, so the row is brought to the top before it
        // is examined.
        table->m_tableView()->scrollToRow(ui::IndexPath{0, r}, ui::TableView::ScrollPosition::Top, false);
        const ui::Label* number = row(table, r)->sequenceLabel();
        const QString text = QString::number(r + 1);
        // The label would return a shortened text if the number did not fit its width, so equality
        // means that it is shown whole.
        EXPECT_EQ(number->displayText(number->width()), text);
        EXPECT_EQ(number->font().pixelSize() == 14, r < 999);
        const qreal end = number->frame().x() + QFontMetricsF(number->font()).horizontalAdvance(text);
        EXPECT_LE(end, row(table, r)->titleLabel()->frame().x() - 2);
    }
    // Cells are reused: only those in sight exist.
    EXPECT_LE(table->m_tableView()->cellCount(), 14);
}

TEST_F(Table, RowsRefilledOnAnotherThreadWhileTheListScrollsAreNeverReadAfterTheyAreGone)
{
    auto* table = addTable<HDSimpleTableView>();
    fill(table, songs(200));
    std::atomic<bool> done{false};
    // This thread empties and refills the records without pause while the main thread scrolls,
    // draws and reloads. Adding, removing and ending a batch must therefore work off the main
    // thread, and a row being drawn must keep its record alive.
    std::thread filler([&] {
        for (int round = 0; round < 300; ++round) {
            table->removeAllCellInfo();
            table->beginAddCellInfo();
            // The row count changes from 0 to 39 and round again, so the rows on screen often
            // outnumber the records.
            for (int i = 0; i < round % 40; ++i)
                table->addCellInfo(song(QStringLiteral("r%1").arg(i)), QStringLiteral("r%1").arg(i));
            table->endAddCellInfo();
        }
        done = true;
    });
    qreal y = 0;
    while (!done) {
        // Steps of 37 do not match the row height of 50, so rows enter and leave at changing
        // offsets. Past 9000, near the end of the first 200 rows, scrolling starts again from the
        // top.
        y = y > 9000 ? 0 : y + 37;
        table->m_tableView()->setContentOffset(QPointF(0, y));
        ui::Renderer::render(table);
        // Runs the reloads that the filler's batches have queued, in between the drawings.
        QCoreApplication::processEvents();
    }
    filler.join();
    // The last round is 299, and 299 % 40 = 19 rows. The wait is needed because the final reload
    // may still be queued when the filler ends.
    ASSERT_TRUE(processEventsUntil([&] { return table->m_tableView()->numberOfRowsInSection(0) == 299 % 40; }));
    for (ui::TableViewCell* cell : table->m_tableView()->visibleCells())
        EXPECT_FALSE(static_cast<HDSimpleTableViewCell*>(cell)->titleLabel()->text().isEmpty());
}

} // namespace
