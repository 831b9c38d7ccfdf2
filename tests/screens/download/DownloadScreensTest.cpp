/*
 * Drives the download list, its page and the quality dialog through fake taps, posted notices and
 * a clock moved by hand, then checks labels, task lists and database rows. Songs and tasks come
 * from two small builders, go to the download manager or straight into a table, and come back as
 * cells, tips or rows. The manager, the add worker and the user's rights are shared by the whole
 * process, so the fixture opens the database before a test and resets what they hold after it.
 * Tests that need the root screen's dialog or tips call install() first and uninstall() at the
 * end.
 */
#include "ui/UiFixture.h"

#include "../ShownTips.h"

#include "support/FakeService.h"
#include "support/FileSizeLimit.h"
#include "support/ProcessEvents.h"
#include "support/RenderOutput.h"
#include "support/TempHome.h"

#include "account/UserOpBLL.h"
#include "cloud/AddAlertRecentData.h"
#include "cloud/CloudListFile.h"
#include "commonview/DiskStateText.h"
#include "commonview/HDSimpleTableViewCell.h"
#include "commonview/HDTipsView.h"
#include "download/DownTaskStore.h"
#include "download/DownloadMgr.h"
#include "download/DownloadNotice.h"
#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "screens/download/DownTipDelegate.h"
#include "screens/download/DownloadScreens.h"
#include "screens/download/HDDownLoadCell.h"
#include "screens/download/HDDownMgrTableView.h"
#include "screens/download/HDDownMgrViewController.h"
#include "screens/download/HDDownTip.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/shell/ScreenInfo.h"
#include "ui/Animator.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

// Sizes in the songs and tasks are in bytes, while the cells show them in units of this one:
// 1048576 received of 4194304 reads "1.00M/4.00M".
constexpr qint64 kMB = 1048576;

QString outputPath(const QString& name) { return renderPath(QStringLiteral("screens"), name); }

// Builds a song record that needs no server. A size of 0 means the song has no file of that
// quality, and the dialog then leaves that row out. The hash is made from the name, so songs meant
// to be different need different names.
SongInfoPtr offlineSong(const QString& name, qint64 mp3, qint64 m4a = 0, qint64 hq = 0)
{
    auto s = std::make_shared<SongInfo>();
    s->setFileName(name);
    s->setMusictitle(name);
    s->setStrFileHash(QStringLiteral("hash-") + name);
    // The loopback address keeps a download that does start on this machine; a test that needs
    // real data puts its own URL here afterwards.
    s->setSongURL(QStringLiteral("http://127.0.0.1:9/") + name);
    s->setSongURLCheckTime(QDateTime::currentDateTime());
    s->setUrlFileType(SongInfo::KindMp3);
    s->setDownloadFileType(SongInfo::KindMp3);
    // The record starts out as the standard file, so its current size is the mp3 size until
    // another quality is chosen for a copy.
    s->setFileSize(quint32(mp3));
    s->setMp3FileSize(quint32(mp3));
    s->setM4aFileSize(quint32(m4a));
    s->setSuperMp3Size(quint32(hq));
    // The high-quality hash exists only along with its size, so a copy made for that quality can
    // be told from the standard one by its hash.
    if (hq)
        s->setSuperMp3Hash(QStringLiteral("hq-") + name);
    return s;
}

// Builds a task at a given point of its download without the manager. The total is in the song and
// the received bytes in the task, so size 4 * kMB with received kMB stands at a quarter, 0.25.
DownTaskPtr task(const QString& name, int status, qint64 size, qint64 received)
{
    auto t = std::make_shared<DownTask>();
    t->setSongInfo(offlineSong(name, size));
    t->downItemFileType = SongInfo::KindMp3;
    t->downStatus = status;
    // The field has 32 signed bits, so a received count must stay below 2 GB; the largest one used
    // here is 1 MB.
    t->downDataLen = qint32(received);
    return t;
}

// Stands in for the page behind the table and does nothing but note the calls. A row that then
// disappears was therefore removed by the table itself, and comparing a list with one entry also
// proves that the call came once.
class RecordingOwner : public HDDownMgrDelegate {
public:
    void deleteDownLoadSong(const DownTaskPtr& t) override { deleted << t; }
    void deleteDownLoadSongs(const QList<DownTaskPtr>&) override {}
    void selectTask(const DownTaskPtr& t) override { selected << t; }
    void didSelectOrUnselect(bool marked, int index) override { marks << qMakePair(marked, index); }
    QList<DownTaskPtr> deleted, selected;
    QList<QPair<bool, int>> marks;
};

} // namespace

// Gives each test an own home directory, an open database and a root view. Tests may leave views
// made with new under root(), since TearDown deletes them.
class DownloadScreensTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The order matters: the paths have to be set before the database is opened, and the
        // database has to be open before its tables are brought up to date.
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
    }
    void TearDown() override
    {
        HDaddMusicData::resetInstance();
        // Views go first, while the manager and the database they may still refer to exist; the
        // manager follows, and the database closes after it, because the manager's reset may still
        // be writing rows.
        qDeleteAll(root()->subviews());
        // This flag and the rights below sit in objects that outlive a test. Putting them back
        // here also covers a test that stopped early at a failed ASSERT.
        AddAlertRecentData::getAddAlertRecentData()->setAddCachItem(false);
        DownloadMgr::resetInstance();
        DataPersistenceFactory::reset();
        UserOpBLL::setShareUserRightInfo(UserRightInfo());
        UiFixture::TearDown();
    }
    // Moves the test clock on by one second in ten steps of 100 ms and handles events after each
    // step, so a timer or animation started by one step can still finish in a later one. No real
    // time is waited for: work on another thread needs processEventsUntil instead.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            clock->advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Rows count the divider too: with four unfinished tasks, rows 0 to 3 are theirs, row 4 is the
    // divider and the finished songs start at row 5. A cell of another class gives null.
    static HDDownLoadCell* downCell(HDDownMgrTableView* table, int row)
    {
        return qobject_cast<HDDownLoadCell*>(table->m_tableView()->cellForRow(ui::IndexPath{0, row}));
    }
    // The centre of a view in the coordinates tap() takes, so a tap passes through the normal hit
    // testing instead of calling the view's handler.
    static QPointF onScreen(const ui::View* view) { return view->convertRect(view->bounds(), nullptr).center(); }
    // The texts of the tip boxes shown under view.
    static QStringList tipTexts(ui::View* view)
    {
        QStringList texts;
        if (auto* tip = qobject_cast<HDTipsView*>(view))
            texts << tip->contentLayer()->text();
        // Goes down the whole tree, parents before children, and looks at neither alpha nor
        // position: a box that has faded but is still attached is counted.
        for (ui::View* sub : view->subviews())
            texts << tipTexts(sub);
        return texts;
    }

    // A member is built before SetUp runs and destroyed after TearDown, so the directory is still
    // there when the database in it is closed.
    TempHome home;
};

TEST_F(DownloadScreensTest, TheTableShowsUnfinishedTasksTheDividerAndFinishedSongs)
{
    auto* table = new HDDownMgrTableView(QRectF(0, 0, 573, 600));
    RecordingOwner owner;
    table->setDelegate(&owner);
    root()->addSubview(table);
    const QList<DownTaskPtr> unfinished{task("等待", DownTask::Waiting, 3 * kMB, 0),
                                        task("下载中", DownTask::Running, 4 * kMB, kMB),
                                        task("暂停", DownTask::Paused, 2 * kMB, kMB / 2),
                                        task("失败", DownTask::Failed, 2 * kMB, 0)};
    const QList<DownTaskPtr> finished{task("已下载一", DownTask::Held, kMB, kMB), task("已下载二", DownTask::Held, kMB, kMB)};
    table->setDownList(unfinished);
    table->setFinishList(finished);
    table->refreshNow();
    QCoreApplication::processEvents();
    // Four unfinished tasks, one divider and two finished songs make 7 rows.
    ASSERT_EQ(table->numberOfRows(table->m_tableView(), 0), 7);
    // The cell's own state numbers in row order: 1 for waiting, 4 for running, 2 for paused and 3
    // for failed. They are not in the order of the rows, so a mix-up of two states shows.
    const int expected[] = {1, 4, 2, 3};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(downCell(table, r)->getDownState(), expected[r]) << r;
    EXPECT_EQ(downCell(table, 1)->downloadSizeLabel()->text(), QStringLiteral("1.00M/4.00M"));
    EXPECT_EQ(downCell(table, 2)->operationInfoLabel()->text(), QStringLiteral("点击继续下载"));
    EXPECT_EQ(downCell(table, 3)->operationInfoLabel()->text(), QStringLiteral("下载失败，点击重新下载"));
    EXPECT_EQ(table->m_tableView()->cellForRow(ui::IndexPath{0, 4})->textLabel()->text(), QStringLiteral("已下载"));
    // The texts the table sets itself are in the system font, not the application's face.
    const struct {
        const char* what;
        const ui::Label* label;
        qreal size;
    } fonts[] = {{"divider", table->m_tableView()->cellForRow(ui::IndexPath{0, 4})->textLabel(), 13},
                 {"title", downCell(table, 2)->titleLabel(), 16},
                 {"state", downCell(table, 2)->operationInfoLabel(), 13},
                 {"size", downCell(table, 2)->downloadSizeLabel(), 15}};
    for (const auto& f : fonts)
        EXPECT_EQ(f.label->font().toString(), ui::Font::systemFont(f.size).toString()) << f.what;
    ASSERT_TRUE(ui::Renderer::savePng(table, outputPath(QStringLiteral("HDDownMgrTableView.png")), 2.0));

    // A tap asks the owner and flips the row at once; the delete button removes the row.
    tap(onScreen(downCell(table, 2)->titleLabel()));
    EXPECT_EQ(owner.selected, QList<DownTaskPtr>{unfinished[2]});
    // The paused row was tapped before this delete because removing row 0 moves every later row up
    // by one.
    tap(onScreen(downCell(table, 0)->deleteButton()));
    EXPECT_EQ(owner.deleted, QList<DownTaskPtr>{unfinished[0]});
    EXPECT_EQ(table->downList().size(), 3);

    // Edit mode marks rows of both groups; every row marked is "all".
    table->beginEdit();
    QCoreApplication::processEvents();
    EXPECT_FALSE(table->isSelectAll());
    table->selectAllOrUnselect();
    EXPECT_TRUE(table->isSelectAll());
    // Three unfinished tasks are left after the delete, and two finished songs join them; the
    // divider cannot be marked and is not counted.
    EXPECT_EQ(table->allSelectItem().size(), 5);
    EXPECT_EQ(table->allSelectItem().first(), finished.first()) << "finished tasks first";
    table->selectAllOrUnselect();
    EXPECT_TRUE(table->allSelectItem().isEmpty());
    table->setDownList({});
    table->setFinishList({});
    EXPECT_TRUE(table->isSelectAll()) << "an empty table counts as all marked";

    // Rows past 999 shrink their number to fit its label.
    table->endEdit();
    // The same task 1001 times is enough, as only the row number matters. With the divider the
    // rows run from 0 to 1001, so the last index asked for below still exists.
    table->setFinishList(QList<DownTaskPtr>(1001, finished.first()));
    const auto sequenceSize = [table](int row) {
        // Asks the table as the data source, not the view inside it, because these rows lie far
        // below the 600 points the view shows.
        auto* cell = qobject_cast<HDSimpleTableViewCell*>(table->cellForRow(table->m_tableView(), ui::IndexPath{0, row}));
        return cell->sequenceLabel()->font().pixelSize();
    };
    EXPECT_EQ(sequenceSize(999), 14);
    EXPECT_LT(sequenceSize(1001), 14);
}

// A task's progress reaches its row's cell, and the cell of a song record is found through its
// unfinished task; neither exists for a record no unfinished task holds.
TEST_F(DownloadScreensTest, TheCellOfATaskOrSongTakesItsProgress)
{
    auto* table = new HDDownMgrTableView(QRectF(0, 0, 573, 600));
    root()->addSubview(table);
    const QList<DownTaskPtr> unfinished{task("一", DownTask::Running, 4 * kMB, kMB), task("二", DownTask::Paused, 2 * kMB, 0)};
    const DownTaskPtr done = task("三", DownTask::Held, kMB, kMB);
    table->setDownList(unfinished);
    table->setFinishList({done});
    table->refreshNow();
    QCoreApplication::processEvents();
    // The progress goes to the cell straight from the argument: the task itself still has 0 bytes
    // received, yet its row shows 0.5.
    table->setDownTask(unfinished[1], 0.5f);
    EXPECT_FLOAT_EQ(downCell(table, 1)->progress(), 0.5f);
    table->setDownTask(done, 0.9f); // not an unfinished row: nothing
    EXPECT_FLOAT_EQ(downCell(table, 1)->progress(), 0.5f);
    // Untouched by both calls, this row still has the share from its task: 1 MB of 4 MB.
    EXPECT_FLOAT_EQ(downCell(table, 0)->progress(), 0.25f);
    EXPECT_EQ(table->getDownCellWithSongInfo(unfinished[1]->songInfo()), downCell(table, 1));
    EXPECT_EQ(table->getDownCellWithSongInfo(done->songInfo()), nullptr);
    EXPECT_EQ(table->getDownCellWithSongInfo(nullptr), nullptr);
    auto sameTitle = std::make_shared<SongInfo>();
    sameTitle->setFileName(QStringLiteral("一"));
    EXPECT_EQ(table->getDownCellWithSongInfo(sameTitle), nullptr) << "the record itself, not an equal one";

    auto library = std::make_shared<SongInfo>();
    library->setSongURL(QStringLiteral("ipod-library://item/item.mp3?id=1"));
    EXPECT_TRUE(HDDownMgrViewController::isIpodMusicInfo(library));
    EXPECT_FALSE(HDDownMgrViewController::isIpodMusicInfo(unfinished[0]->songInfo()));
    // The check takes several kinds of record as well as none at all; a cloud file and the empty
    // alternative both have to answer no.
    EXPECT_FALSE(HDDownMgrViewController::isIpodMusicInfo(std::make_shared<CloudListFile>()));
    EXPECT_FALSE(HDDownMgrViewController::isIpodMusicInfo(std::monostate{}));
}

// The cell takes sizes in megabytes, not bytes, and keeps its last good values when a new one
// makes no sense. The steps build on each other, so their order matters.
TEST_F(DownloadScreensTest, ACellIgnoresSizesItCannotShow)
{
    HDDownLoadCell cell(QStringLiteral("c"));
    cell.setFrame(0, 0, 573, 65);
    cell.setHasDownSize(1);
    EXPECT_EQ(cell.downloadSizeLabel()->text(), QStringLiteral("0.0M/0.0M")) << "no total yet";
    cell.setFileSize(4);
    // 3 of 4 gives 0.75. The next value, 5, is above the total and is dropped whole, which is why
    // the label still reads 3.00M afterwards.
    cell.setHasDownSize(3);
    EXPECT_FLOAT_EQ(cell.progress(), 0.75f);
    cell.setHasDownSize(5);
    EXPECT_EQ(cell.downloadSizeLabel()->text(), QStringLiteral("3.00M/4.00M")) << "more than the total";
    cell.setHasDownSize(1);
    EXPECT_FLOAT_EQ(cell.progress(), 0.25f) << "a restart moves the bar back";
    // State 4 is a running download: the bar takes the place of the line of text, so one of the
    // two is hidden while the other shows.
    cell.setDownloadState(4);
    EXPECT_EQ(cell.operationInfoLabel()->alpha(), 0);
    EXPECT_EQ(cell.progressBackground()->alpha(), 1);
}

// Every quality with a size is offered, whatever the account's rights; with no size at all OK
// asks for the high quality, which falls back to the standard file.
TEST_F(DownloadScreensTest, TheDialogOffersEveryQualityWithASize)
{
    UserRightInfo rights;
    rights.maxDownloadQuality = 1;
    UserOpBLL::setShareUserRightInfo(rights);
    struct Case {
        const char* what;
        SongInfoPtr song;
        int rows;
        int preselected;
    };
    // The preselected row is the best quality that has a size: the high one if there is one, else
    // the standard one. With no rows at all the selection is -1.
    const Case cases[] = {
        {"three sizes", offlineSong(QStringLiteral("三种"), 4 * kMB, 2 * kMB, 9 * kMB), 3, HDDownTip::SuperHigh},
        {"no high quality", offlineSong(QStringLiteral("两种"), 4 * kMB, 2 * kMB), 2, HDDownTip::High},
        {"no size", offlineSong(QStringLiteral("无"), 0), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tip = new HDDownTip;
        // The dialog deletes itself once it has left the screen, so the pointer must not be used
        // after the settle() that follows a cancel or an OK.
        tip->setDeleteWhenRemoved(true);
        tip->setDownSongInfos({c.song});
        tip->setRootView(root());
        tip->showTips();
        settle();
        // A quality without a size has no radio button, so counting the buttons that exist counts
        // the rows offered.
        int offered = 0;
        for (int t = 0; t < 3; ++t)
            offered += tip->radio(t) ? 1 : 0;
        EXPECT_EQ(offered, c.rows);
        // A 55 point header, 45 points for each row and a 78 point foot: three rows give 268, none
        // gives 133. The OK button starts 13 points into the foot, at 203 for three rows.
        EXPECT_EQ(tip->contentView()->height(), 55 + 45 * c.rows + 78);
        EXPECT_EQ(tip->okButton()->frame().y(), 55 + 45 * c.rows + 13);
        EXPECT_EQ(tip->getSelected(), c.preselected);
        if (c.rows == 3) {
            tip->setOrientation(4); // landscape: the dimmed cover spans the whole screen
            EXPECT_EQ(tip->frame().size(), QSizeF(1024, 768));
            tip->setOrientation(1);
            EXPECT_EQ(tip->frame().size(), QSizeF(768, 1024));
            EXPECT_EQ(tip->headerTextLabel()->text(), QStringLiteral("下载 三种 "));
            EXPECT_EQ(tip->rowText(HDDownTip::High)->text(), QStringLiteral("标准音质(4.0M)"));
            // The rows and the title speak in the system's face, not the application's.
            for (int t = 0; t < 3; ++t)
                EXPECT_EQ(tip->rowText(t)->font().toString(), ui::Font::systemFont(17).toString()) << t;
            EXPECT_EQ(tip->headerTextLabel()->font().toString(), ui::Font::systemFont(20).toString());
            ASSERT_TRUE(ui::Renderer::savePng(root(), outputPath(QStringLiteral("HDDownTip.png")), 1.0));
        }
        if (c.rows > 0) {
            // Cancel closes first: the owner hears of it once the dialog has begun to fade.
            struct Owner : DownTipDelegate {
                HDDownTip* tip = nullptr;
                QList<qreal> alphas;
                // A confirmed answer would be noted as -1, a value no alpha has, so the one
                // expected 0 proves both a cancel and a fade already under way.
                void DownTipPressed(bool confirmed) override { alphas << (confirmed ? -1 : tip->alpha()); }
            } owner;
            owner.tip = tip;
            tip->setDelegate(&owner);
            tip->PressCancel();
            EXPECT_EQ(owner.alphas, QList<qreal>{0});
            // The owner is a local of this block, while the dialog lives on through its fade;
            // without this it would keep a pointer to an object that is gone.
            tip->setDelegate(nullptr);
            settle();
            continue;
        }
        // Only the case without sizes gets here. Nothing is selected, yet OK still has to queue
        // one task, and its kind has to be the standard mp3.
        const auto mgr = DownloadMgr::downloadMgr();
        mgr->setIsWaitingCache(true);
        tip->PressOK();
        settle();
        // The songs are added on another thread, so the test has to wait for the task in real
        // time; moving the test clock would not bring it any sooner.
        ASSERT_TRUE(processEventsUntil([&] { return mgr->allTaskCount() == 1; }));
        EXPECT_EQ(mgr->allDownTask().first()->songInfo()->downloadFileType(), SongInfo::KindMp3);
    }
    EXPECT_TRUE(root()->subviews().isEmpty()) << "a closed dialog leaves";
}

// The dialog's OK adds the songs on a thread of the download manager's: the manager's reset, as
// at the application's end, waits until their rows are written. The adding thread is held until
// the reset has begun: the batch's first song is queued already, and the thread waits on the
// notice saying so until the main loop turns, which it does only inside the reset's wait.
TEST_F(DownloadScreensTest, TheManagersResetWaitsForTheSongsTheDialogAdds)
{
    const auto queued = offlineSong(QStringLiteral("已有"), 3 * kMB, 2 * kMB);
    // The same kind the dialog's lowest quality asks for, so the manager finds this song queued
    // already and says so, and both rows can be checked for one kind at the end.
    queued->setDownloadFileType(SongInfo::KindM4a);
    const auto mgr = DownloadMgr::downloadMgr();
    mgr->setIsWaitingCache(true); // nothing starts downloading
    mgr->addBatchDownTask({queued});
    auto* tip = new HDDownTip;
    tip->setDeleteWhenRemoved(true);
    tip->setDownSongInfos({queued, offlineSong(QStringLiteral("一"), 3 * kMB, 2 * kMB)});
    tip->setRootView(root());
    tip->showTips();
    settle();
    tip->setQuality(HDDownTip::Low);
    mgr->setIsWaitingCache(true); // every add clears it
    // No events may be handled between this call and the reset: a turn of the main loop here would
    // let the adding thread go on before the reset has begun, and the wait would no longer be
    // tested.
    tip->PressOK();
    DownloadMgr::resetInstance();
    // Read from the database and not from the manager, whose tasks in memory went with the reset.
    // Two rows mean the song queued before and the one the dialog added.
    const QList<DownTaskPtr> rows = DownTaskStore::allDownTaskFromDB().unfinished;
    ASSERT_EQ(rows.size(), 2) << "the added song's row is written before the reset ends";
    for (const DownTaskPtr& row : rows)
        EXPECT_EQ(row->downItemFileType, SongInfo::KindM4a) << "the chosen quality's kind";
}

TEST_F(DownloadScreensTest, TheChosenQualityGivesEachCopyItsKindSizeAndHash)
{
    UserRightInfo rights;
    rights.maxDownloadQuality = 3;
    UserOpBLL::setShareUserRightInfo(rights);
    const auto withHq = offlineSong(QStringLiteral("有"), 4 * kMB, 2 * kMB, 9 * kMB);
    const auto withoutHq = offlineSong(QStringLiteral("无"), 4 * kMB, 2 * kMB);
    // The quality is first turned into a file kind, then one copy is made for each song, in the
    // order given. The song with a 9 MB file gets that size and hash; the other falls back to its
    // 4 MB standard file.
    const auto copies = HDDownTip::songsForKind({withHq, withoutHq}, HDDownTip::fileKindOf(HDDownTip::SuperHigh));
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0]->downloadFileType(), SongInfo::KindSuperMp3);
    EXPECT_EQ(copies[0]->fileSize(), quint32(9 * kMB));
    EXPECT_EQ(copies[0]->strFileHash(), QStringLiteral("hq-有"));
    EXPECT_EQ(copies[1]->downloadFileType(), SongInfo::KindMp3) << "no high-quality file: the standard one";
    EXPECT_EQ(copies[1]->fileSize(), quint32(4 * kMB));
    EXPECT_NE(copies[0], withHq) << "copies, the list's songs stay as they are";
    const auto fluent = HDDownTip::songsForKind({withHq}, HDDownTip::fileKindOf(HDDownTip::Low));
    EXPECT_EQ(fluent.first()->fileSize(), quint32(2 * kMB));
    UserOpBLL::setShareUserRightInfo(UserRightInfo());
    EXPECT_EQ(HDDownTip::songsForKind({withHq}, SongInfo::KindSuperMp3).size(), 1) << "the rights play no part";
}

TEST_F(DownloadScreensTest, ThePageFollowsTheDownloadNoticesAndDeletesMarkedTasks)
{
    const auto mgr = DownloadMgr::downloadMgr();
    // Has to come before the batch, so that both tasks stay waiting and the test alone decides
    // what happens to them.
    mgr->setIsWaitingCache(true);
    mgr->addBatchDownTask({offlineSong(QStringLiteral("一"), 3 * kMB), offlineSong(QStringLiteral("二"), 2 * kMB)});
    HDDownMgrViewController page(QStringLiteral("下载管理"));
    page.view()->setFrame(0, 0, 573, 700);
    root()->addSubview(page.view());
    settle();
    HDDownMgrTableView* table = page.tableView();
    ASSERT_EQ(table->downList().size(), 2);
    const DownTaskPtr first = table->downList().first();

    DownloadNotice::post(DownloadNotice::Progress, QVariant::fromValue(first));
    EXPECT_EQ(downCell(table, 0)->getDownState(), 1) << "a waiting row keeps its look until its start";
    // The test plays the manager's part: it changes the shared task first and posts the notice
    // second, because the page reads the task when the notice arrives.
    first->downStatus = DownTask::Running;
    DownloadNotice::post(DownloadNotice::Started, QVariant::fromValue(first));
    EXPECT_EQ(downCell(table, 0)->getDownState(), 4);
    first->downDataLen = qint32(kMB);
    DownloadNotice::post(DownloadNotice::Progress, QVariant::fromValue(first));
    EXPECT_EQ(downCell(table, 0)->downloadSizeLabel()->text(), QStringLiteral("1.00M/3.00M"));
    // The task's status still says running here, so the failed look comes from the notice's reason
    // and not from the task.
    DownloadNotice::post(DownloadNotice::Failed, QVariant::fromValue(first));
    EXPECT_EQ(downCell(table, 0)->getDownState(), 3);
    ASSERT_TRUE(ui::Renderer::savePng(page.view(), outputPath(QStringLiteral("HDDownMgrViewController.png")), 1.0));

    // Edit, mark the first row, add it to a list.
    QList<SongInfoPtr> sheet;
    // The hook writes into a local list by reference, so it has to be reset before the test ends;
    // returning null means that no sheet is put on screen.
    LocalScreenHooks::setAddToListSheet([&sheet](const QList<SongInfoPtr>& songs) -> ui::View* {
        sheet = songs;
        return nullptr;
    });
    page.PageHeadViewTypeButtonTouhcUpInside(page.normalBar(), nullptr, HDDownMgrViewController::Edit);
    settle();
    ASSERT_TRUE(page.editBar()->getButtonWithType(HDDownMgrViewController::AddToList));
    tap(onScreen(downCell(table, 0)->titleLabel()));
    tap(onScreen(page.editBar()->getButtonWithType(HDDownMgrViewController::AddToList)));
    EXPECT_EQ(sheet, QList<SongInfoPtr>{first->songInfo()});
    LocalScreenHooks::reset();

    // Edit again, mark the first row, delete, confirm.
    page.PageHeadViewTypeButtonTouhcUpInside(page.normalBar(), nullptr, HDDownMgrViewController::Edit);
    settle();
    tap(onScreen(downCell(table, 0)->titleLabel()));
    page.PageHeadViewTypeButtonTouhcUpInside(page.editBar(), nullptr, HDDownMgrViewController::Delete);
    // Delete by itself just asks; the task goes once the confirmation's OK handler is called, and
    // then from both the manager and the table, from two to one.
    ASSERT_TRUE(page.deleteConfirmation());
    page.doDelectAlertViewOkBtn(nullptr);
    settle();
    EXPECT_EQ(mgr->allTaskCount(), 1);
    EXPECT_EQ(table->downList().size(), 1);
    EXPECT_FALSE(table->isEditMode()) << "back in normal mode";
}

// The root screen's dialog: its OK shows "添加中,请稍候..." and holds the window's touches until
// the download manager has added the songs.
TEST_F(DownloadScreensTest, TheRootDialogHoldsTouchesWhileTheSongsAreAdded)
{
    // The screens ask for the root view through this function, which uses the fixture, so
    // uninstall() must run before the fixture is gone.
    DownloadScreens::install([this] { return root(); });
    const auto mgr = DownloadMgr::downloadMgr();
    mgr->setIsWaitingCache(true);
    DownloadNotice::post(DownloadNotice::PrepareOne, QVariant::fromValue(offlineSong(QStringLiteral("一"), 3 * kMB)));
    settle();
    HDDownTip* tip = nullptr;
    for (ui::View* v : root()->subviews())
        tip = tip ? tip : qobject_cast<HDDownTip*>(v);
    ASSERT_TRUE(tip);
    QStringList shown;
    // Starts out as the wrong answer, like the empty list above it, so the checks below fail if no
    // notice of the add ever comes.
    bool touchesWhileAdding = true;
    platform::NotificationCenter::defaultCenter()->addObserver(
        DownloadNotice::kName, this, [&](const QString&, const QVariantMap& info) {
            // Looks at the screen from inside the notice, since by the time the wait below returns
            // the tip is gone and touches are back.
            if (DownloadNotice::reason(info) == DownloadNotice::BatchSeveral
                || DownloadNotice::reason(info) == DownloadNotice::Queued) {
                shown = tipTexts(root());
                touchesWhileAdding = ScreenInfo::windowTouches();
            }
        });
    tip->PressOK();
    ASSERT_TRUE(processEventsUntil([&] { return mgr->allTaskCount() == 1 && ScreenInfo::windowTouches(); }));
    EXPECT_TRUE(shown.contains(QStringLiteral("添加中,请稍候..."))) << shown.join(u',').toStdString();
    EXPECT_FALSE(touchesWhileAdding);
    EXPECT_FALSE(tipTexts(root()).contains(QStringLiteral("添加中,请稍候..."))) << "gone once the add ended";
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    DownloadScreens::uninstall();
}

// The root dialog taken away unanswered, as a push message does, ends the preparation as Cancel
// does: the cloud lists' batch flag and the manager's wait for a cache are cleared, so later
// batches are taken and the next single download starts.
TEST_F(DownloadScreensTest, ADialogTakenAwayUnansweredLeavesNoWaitBehind)
{
    DownloadScreens::install([this] { return root(); });
    const auto worker = AddAlertRecentData::getAddAlertRecentData();
    const auto mgr = DownloadMgr::downloadMgr();
    worker->setAddCachItem(true); // as the cloud lists' batch leaves them until its end
    mgr->setIsWaitingCache(true);
    DownloadNotice::post(DownloadNotice::PrepareBatch,
                         QVariant::fromValue(QList<SongInfoPtr>{offlineSong(QStringLiteral("一"), 3 * kMB)}));
    settle();
    auto* tip = qobject_cast<HDDownTip*>(root()->viewWithTag(HDDownTip::kTag));
    ASSERT_TRUE(tip);
    // Takes the dialog down without pressing OK or Cancel, so neither button's handler does the
    // cleaning up.
    tip->removeTips();
    settle();
    EXPECT_FALSE(tip->superview());
    EXPECT_FALSE(worker->isAddCachItem());

    bool started = false;
    platform::NotificationCenter::defaultCenter()->addObserver(
        DownloadNotice::kName, this, [&](const QString&, const QVariantMap& info) {
            // Keeps the earlier answer, because the notices that follow the start have other
            // reasons and would otherwise set it back to false.
            started = started || DownloadNotice::reason(info) == DownloadNotice::Started;
        });
    mgr->addDownTask(offlineSong(QStringLiteral("二"), kMB));
    EXPECT_TRUE(processEventsUntil([&] { return started; })) << "the single download started";
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    DownloadScreens::uninstall();
}

// The summary of an add says the songs were downloaded when every song offered was found already
// downloaded or already queued, and that they were added otherwise; an add that found nothing
// there, offered from another screen, is never called downloaded.
TEST_F(DownloadScreensTest, TheSummaryCountsSongsAlreadyDownloadedOrQueued)
{
    DownloadScreens::install([this] { return root(); });
    const QString downloaded = QStringLiteral("所选歌曲已经下载");
    const QString added = QStringLiteral("所选歌曲已添加到下载队列");
    const struct {
        const char* what;
        int offered; // 0: no dialog of the root screen
        QList<int> found;
        int end;
        QString text;
    } cases[] = {
        {"one already downloaded", 1, {DownloadNotice::AlreadyLocal}, DownloadNotice::BatchEnded, downloaded},
        {"one already queued", 1, {DownloadNotice::AlreadyQueued}, DownloadNotice::BatchEnded, downloaded},
        {"one of three queued", 3, {DownloadNotice::AlreadyQueued}, DownloadNotice::BatchEnded, added},
        {"three all there",
         3,
         {DownloadNotice::AlreadyLocal, DownloadNotice::AlreadyQueued, DownloadNotice::AlreadyQueued},
         DownloadNotice::BatchEnded,
         downloaded},
        {"one new", 1, {}, DownloadNotice::SingleQueued, added},
        {"nothing offered, one new", 0, {}, DownloadNotice::BatchEnded, added},
        {"nothing offered, one there", 0, {DownloadNotice::AlreadyLocal}, DownloadNotice::BatchEnded, downloaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<SongInfoPtr> songs;
        for (int i = 0; i < c.offered; ++i)
            songs << offlineSong(QStringLiteral("歌%1").arg(i), kMB);
        if (c.offered == 1)
            DownloadNotice::post(DownloadNotice::PrepareOne, QVariant::fromValue(songs.first()));
        else if (c.offered > 1)
            DownloadNotice::post(DownloadNotice::PrepareBatch, QVariant::fromValue(songs));
        // The notices are posted by hand in the order an add sends them: the offer, one for each
        // song found, then the end. No song reaches the manager.
        for (int reason : c.found)
            DownloadNotice::post(reason);
        DownloadNotice::post(c.end);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tipTexts(root()).contains(c.text)) << tipTexts(root()).join(u',').toStdString();
        // The dialog was never answered, so it is still open over the summary; it has to go before
        // the next case offers its own. A case that offered nothing has none.
        if (auto* tip = qobject_cast<HDDownTip*>(root()->viewWithTag(HDDownTip::kTag)))
            tip->PressCancel();
        // First the time the summary stays, then a second for any fade. A tip left over would be
        // taken for the next case's.
        clock->advance(DownloadScreens::kSummaryTipMs);
        settle();
        EXPECT_TRUE(tipTexts(root()).isEmpty());
    }
    DownloadScreens::uninstall();
}

// The page's actions that need marked tasks show the add worker's "你还没选择歌曲" for a second
// when none is marked, and the page stays in edit mode.
TEST_F(DownloadScreensTest, ActionsWithNothingMarkedShowTheAddWorkersTipForASecond)
{
    DownloadMgr::downloadMgr()->setIsWaitingCache(true);
    DownloadMgr::downloadMgr()->addBatchDownTask({offlineSong(QStringLiteral("一"), kMB)});
    HDDownMgrViewController page(QStringLiteral("下载管理"));
    page.view()->setFrame(0, 0, 573, 700);
    root()->addSubview(page.view());
    settle();
    page.PageHeadViewTypeButtonTouhcUpInside(page.normalBar(), nullptr, HDDownMgrViewController::Edit);
    for (int type : {HDDownMgrViewController::PlayLater, HDDownMgrViewController::AddToList,
                     HDDownMgrViewController::Delete}) {
        page.PageHeadViewTypeButtonTouhcUpInside(page.editBar(), nullptr, type);
        EXPECT_EQ(workerTipForASecond(*clock, QStringLiteral("你还没选择歌曲")), "") << type;
        EXPECT_TRUE(page.tableView()->isEditMode()) << type;
    }
    // Delete was among the actions tried, and with nothing marked it must not get as far as
    // asking.
    EXPECT_FALSE(page.deleteConfirmation());
}

// The tips that tell how a download add went lie on overlays of their own, each for its time:
// an import's sheet of the add worker stays under them.
TEST_F(DownloadScreensTest, AddTipsStayTheirTimeAndLeaveTheImportSheet)
{
    DownloadScreens::install([this] { return root(); });
    auto deviceSong = std::make_shared<SongInfo>();
    deviceSong->setSongURL(QStringLiteral("ipod-library://item/item.mp3?id=7"));
    // The constant is in seconds and the clock counts milliseconds.
    const qint64 fadeMs = qint64(DownloadScreens::kAlreadyHereFadeSeconds * 1000);
    const struct {
        const char* tip;
        std::function<void()> show;
        QString text;
        qint64 fadeMs;
    } cases[] = {
        {"summary", [] { DownloadNotice::post(DownloadNotice::SingleQueued); }, QStringLiteral("所选歌曲已添加到下载队列"), 0},
        {"not kept", [] { DownloadNotice::post(DownloadNotice::NotKept); }, DownloadScreens::kNotKeptTip, 0},
        {"device song on the now-playing screen",
         [&] { EXPECT_FALSE(DownloadScreens::downloadSong(deviceSong, root())); }, DownloadScreens::kAlreadyHereTip,
         fadeMs},
    };
    const QString sheet = QStringLiteral("iPod同步中，请稍候...");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        // The sheet stays up from one case to the next, and this call must not add a second one:
        // the list below has it once, with the tip after it.
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForIpodListSyIng();
        c.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTipTexts(root()), QStringList({sheet, c.text}));
        // One millisecond short of its time the tip must still show. The next step adds that
        // millisecond, plus the fade for the one tip that has one.
        clock->advance(DownloadScreens::kSummaryTipMs - 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownTipTexts(root()).contains(c.text)) << "went early";
        // The time is up; a fading tip leaves the screen at the fade's end.
        clock->advance(1 + c.fadeMs);
        QCoreApplication::processEvents();
        EXPECT_EQ(tipTexts(root()), QStringList{sheet}) << "stayed too long";
    }
    DownloadScreens::uninstall();
}

// A download the disk refuses while it runs (a file-size limit stands in for a disk that fills)
// says so in the full-disk words, over whatever screen shows: its row only says it failed.
TEST_F(DownloadScreensTest, ADownloadTheDiskRefusesSaysTheDiskIsFull)
{
    DownloadScreens::install([this] { return root(); });
    FakeService service;
    // The file is 3 MB and the limit below 1 MB, so the download starts normally and is refused
    // part of the way through. The manager is not told to wait here, as it has to run.
    service.serveFile(QStringLiteral("/full.mp3"), QByteArray(3 * kMB, 'x'));
    const auto song = offlineSong(QStringLiteral("满"), 3 * kMB);
    song->setSongURL(service.url(QStringLiteral("/full.mp3")));
    const QString full = DiskStateText::of(platform::AppHome::WriteState::Full);
    {
        // The limit covers just this block, so the checks after it run without it.
        FileSizeLimit limit(kMB);
        DownloadMgr::downloadMgr()->addBatchDownTask({song});
        EXPECT_TRUE(processEventsUntil([&] { return shownTipTexts(root()).contains(full); }, 20000))
            << shownTipTexts(root()).join(QLatin1Char('|')).toStdString();
    }
    const QList<DownTaskPtr> tasks = DownloadMgr::downloadMgr()->allDownTask();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks.first()->downStatus, DownTask::Failed);
    DownloadScreens::uninstall();
}

// The word that ends an add takes the place of one still shown, so that the later one reads
// alone: a batch queued whose rows were then not kept, a song queued whose download the disk
// then refused. A failure still shown is not covered by the queue's word arriving after it.
TEST_F(DownloadScreensTest, ALaterWordOfAnAddTakesThePlaceOfTheOneShown)
{
    DownloadScreens::install([this] { return root(); });
    const auto refused = std::make_shared<DownTask>();
    // The system's error number for a device with no space left; the screens turn it into the same
    // full-disk words a real refusal gives.
    refused->writeRefusal = ENOSPC;
    const struct {
        const char* add;
        DownloadNotice::Reason first;
        DownloadNotice::Reason then;
        QVariant target;
        QString text;
    } cases[] = {
        {"batch not kept", DownloadNotice::BatchEnded, DownloadNotice::NotKept, QVariant(1), DownloadScreens::kNotKeptTip},
        {"refused by the disk", DownloadNotice::SingleQueued, DownloadNotice::Failed, QVariant::fromValue(refused),
         DiskStateText::of(platform::AppHome::WriteState::Full)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.add);
        DownloadNotice::post(c.first, QVariant(0));
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTipTexts(root()), QStringList{QStringLiteral("所选歌曲已添加到下载队列")});
        DownloadNotice::post(c.then, c.target);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTipTexts(root()), QStringList{c.text});
        // The first notice once more, now after the failure: its text must neither replace the
        // failure nor appear beside it.
        DownloadNotice::post(c.first, QVariant(0));
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTipTexts(root()), QStringList{c.text}) << "the failure covered";
        // The clock stood still through all three notices, so one tip's time has to clear the
        // screen; a tip queued up behind the first would still show.
        clock->advance(DownloadScreens::kSummaryTipMs);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTipTexts(root()), QStringList{}) << "stayed too long";
    }
    DownloadScreens::uninstall();
}
