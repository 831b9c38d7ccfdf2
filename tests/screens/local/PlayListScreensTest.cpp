/*
 * Drives the local play list screens from the grid of lists through the name dialog, the add-songs
 * page and a single list's page, checking both what the screens show and what the library stores.
 * Tests either tap a control or call its handler directly, naming a header button by its number,
 * and then run the event loop so that queued work lands before they look. Time stands on a test
 * clock: a page builds its table once advance() has passed its delay, so that step comes before
 * the table is read. Adding and removing songs goes on in the background and is followed through
 * the worker's tip, the stored song count and the number of pops. A few tests at the end build a
 * view or cell by itself, with a small recording delegate where the owner's calls matter.
 */
#include "LocalScreensFixture.h"

#include "commonview/CollectionTableViewDelegate.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "commonview/HDSimpleTableViewCell.h"
#include "commonview/RootScreen.h"
#include "library/ManageMusicPlayList.h"
#include "platform/AppThreads.h"
#include "screens/local/AlertForCreateItem.h"
#include "screens/local/HDCollectionSimpleTableView.h"
#include "screens/local/HDLocalEditListSimpleView.h"
#include "screens/local/HDLocalEditListSimpleViewCell.h"
#include "screens/local/HDMyLocalPlayListViewController.h"
#include "screens/local/HDlocalEditListViewController.h"
#include "screens/local/LocalTips.h"
#include "screens/local/PlayListTextFiledView.h"
#include "ui/Button.h"
#include "support/CountedSyncs.h"
#include "support/FileSizeLimit.h"
#include "support/SkinVariant.h"
#include "ui/Font.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

#include <QKeyEvent>

#include <functional>

namespace {

using Grid = HDMyLocalCollectionViewController;

class PlayLists : public LocalScreensTest {
protected:
    // Returns the grid once its first-load delay has passed on the test clock, so callers can look
    // at its lists at once.
    Grid* openGrid()
    {
        Grid* grid = show<Grid>();
        advance(Grid::kFirstLoadDelayMs);
        return grid;
    }
    // Reads the names from the grid's own array and not from the library, so a comparison shows
    // what the screen holds, in its order.
    static QStringList listNames(const Grid* grid)
    {
        QStringList names;
        for (const auto& item : grid->collectionListArray())
            names << item.localItemTitle;
        return names;
    }
    // Sends the key press to the window and not to a field, so the text arrives only where the
    // window passes it on. That is what lets a test show that an untapped field ignores typing.
    void key(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(window.get(), &event);
    }
    // Types the name into the dialog's field (replacing its text) and taps OK.
    void nameAndOk(AlertForCreateItem* dialog, const QString& name)
    {
        // Setting the text directly skips the tap and the key presses; the tests that are about
        // typing go through key() instead. The event loop runs after OK so that whatever the press
        // queued is done before the caller reads the grid.
        dialog->textFiledView()->playListTextField()->setText(name);
        tap(dialog->OkButton());
        QApplication::processEvents();
    }
    // Goes through the header's button 7 and the dialog as a user would. It does not check that
    // the list was made, because the full-disk test uses it for a creation that is meant to fail.
    void createList(Grid* grid, const QString& name)
    {
        grid->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, 7);
        nameAndOk(grid->alertForCreateItem(), name);
    }
};

} // namespace

TEST_F(PlayLists, CreateRenameAndDeleteFromTheGrid)
{
    // The library starts with no list, so the empty-state view stands in for a hidden grid.
    // Creating the first list must swap the two, and deleting the last one must swap them back.
    Grid* grid = openGrid();
    ASSERT_NE(grid->noMusicView(), nullptr);
    EXPECT_TRUE(grid->grid()->isHidden());

    grid->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, 7);
    AlertForCreateItem* dialog = grid->alertForCreateItem();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->headLable()->text(), QStringLiteral("新建列表"));
    EXPECT_EQ(dialog->headLable()->font().toString(), ui::Font::systemFont(18).toString());
    // The field comes filled with the default name, numbered 1 as no list exists yet, so OK alone
    // is enough to create it.
    EXPECT_EQ(dialog->textFiledView()->playListTextField()->text(), QStringLiteral("新建本地列表1"));
    render(QStringLiteral("list_name_dialog"));
    tap(dialog->OkButton());
    QApplication::processEvents();
    // One creation posts one refresh; a second post would mean the grid is told to reload twice
    // for the same change.
    EXPECT_EQ(postCount(QStringLiteral("nofication_for_refreshLocalPlayList")), 1);
    EXPECT_EQ(listNames(grid), QStringList({QStringLiteral("新建本地列表1")}));
    EXPECT_FALSE(grid->grid()->isHidden());
    EXPECT_EQ(grid->noMusicView(), nullptr);

    // Edit mode: a tile tap renames. Once the field is tapped, Ctrl+A and typing replace the old
    // name.
    grid->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, 5);
    EXPECT_TRUE(grid->grid()->isEditIng());
    // The argument is the tile's index. The dialog that opens is the same type as for creation,
    // told apart by its heading, and it starts with the list's present name.
    grid->returnRenameItemTag(0);
    ASSERT_EQ(grid->alertForCreateItem()->headLable()->text(), QStringLiteral("重命名列表"));
    ui::TextField* name = grid->alertForCreateItem()->textFiledView()->playListTextField();
    EXPECT_EQ(name->text(), QStringLiteral("新建本地列表1"));
    tap(name);
    EXPECT_TRUE(name->isEditing());
    // Ctrl+A carries the control character \x01 as its text, so the field has to act on the
    // shortcut and not insert that character. The exact match after typing shows that neither it
    // nor the old name is left.
    key(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    key(Qt::Key_unknown, QStringLiteral("晚上"));
    EXPECT_EQ(name->text(), QStringLiteral("晚上"));
    tap(grid->alertForCreateItem()->OkButton());
    QApplication::processEvents();
    EXPECT_EQ(lastInfo.value(QStringLiteral("LocalColletionItemRenameNotify")).value(QStringLiteral("newName")),
              QStringLiteral("晚上"));
    EXPECT_EQ(listNames(grid), QStringList({QStringLiteral("晚上")}));

    // Deleting takes two steps: this call only brings up the question, and the list goes when the
    // alert's OK handler runs. The name is quoted in the message, so it must be the renamed one.
    grid->returnDelectItemTag(0);
    ASSERT_NE(grid->delectAlertView(), nullptr);
    EXPECT_EQ(grid->delectAlertView()->MessageLabel()->text(), QStringLiteral("确定删除“晚上”列表？"));
    grid->doDelectAlertViewOkBtn(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(listNames(grid).isEmpty());
    EXPECT_FALSE(ManageMusicPlayList::IsCreated(QStringLiteral("晚上")));
    EXPECT_NE(grid->noMusicView(), nullptr);
    // Losing the last list does not end edit mode, even though the empty-state view is back.
    EXPECT_TRUE(grid->grid()->isEditIng());
}

// On a full disk the grid keeps showing what the library holds, and each change says it failed.
// The name field takes the keyboard on a tap only, so keys typed before go nowhere; while it edits
// a clear button empties it, and the name typed then is the whole name.
TEST_F(PlayLists, TheNameFieldEditsOnATapAndItsClearButtonEmptiesIt)
{
    Grid* grid = openGrid();
    grid->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, 7);
    AlertForCreateItem* dialog = grid->alertForCreateItem();
    ui::TextField* field = dialog->textFiledView()->playListTextField();
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isClearButtonShown());
    key(Qt::Key_N, QStringLiteral("N"));
    EXPECT_EQ(field->text(), QStringLiteral("新建本地列表1"));

    tap(field);
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isClearButtonShown());
    render(QStringLiteral("list_name_dialog_editing"));
    // The clear button is reached as a rectangle inside the field, so its centre is converted to
    // window coordinates and tapped as a point.
    UiFixture::tap(field->convertRect(field->clearButtonRect(), nullptr).center());
    EXPECT_EQ(field->text(), QString());
    // Emptying the field leaves it in editing, which is why the next key press lands without
    // another tap.
    EXPECT_TRUE(field->isEditing());
    EXPECT_FALSE(field->isClearButtonShown()); // nothing left to clear
    key(Qt::Key_unknown, QStringLiteral("Night 晚上"));
    EXPECT_TRUE(field->isClearButtonShown());
    tap(dialog->OkButton());
    QApplication::processEvents();
    EXPECT_EQ(listNames(grid), QStringList{QStringLiteral("Night 晚上")});
}

// Runs create, rename and delete in turn on one grid, each with no room to write. As each one
// fails, 早上 is still at index 0 when the next step begins, so the same single name is expected
// every time.
TEST_F(PlayLists, GridChangesTheDiskCannotKeepSaySo)
{
    Grid* grid = openGrid();
    createList(grid, QStringLiteral("早上"));
    ASSERT_EQ(listNames(grid), QStringList{QStringLiteral("早上")});
    const struct {
        const char* step;
        std::function<void()> act;
        QString tip;
    } steps[] = {
        {"create", [&] { createList(grid, QStringLiteral("晚上")); }, LocalTips::kListNotCreated},
        {"rename",
         [&] {
             grid->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, 5);
             grid->returnRenameItemTag(0);
             nameAndOk(grid->alertForCreateItem(), QStringLiteral("中午"));
         },
         LocalTips::kListNotRenamed},
        {"delete",
         [&] {
             grid->returnDelectItemTag(0);
             grid->doDelectAlertViewOkBtn(nullptr);
             QApplication::processEvents();
         },
         LocalTips::kListNotDeleted},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        {
            // The limit lasts for this block alone. The wait for the tip and the checks below run
            // after it is gone, so they see what the failed change left behind.
            FileSizeLimit full(0);
            s.act();
        }
        // The tip is waited for, not read once, because it may appear after the action has
        // returned.
        EXPECT_TRUE(processEventsUntil([&] { return addWorkerTip() == s.tip; }));
        EXPECT_EQ(listNames(grid), QStringList{QStringLiteral("早上")});
    }
}

TEST_F(PlayLists, NamesAreBoundInSqlAndShownAsPlainText)
{
    // The first name would close a quoted SQL literal and start a new statement if it were pasted
    // into the query text. The second holds markup, a %1 that QString::arg would replace, and
    // double quotes; each must come back unchanged from the array, the library and the tile's
    // label.
    const QStringList names = {QStringLiteral("a');DROP TABLE x;--"), QStringLiteral("<b>粗</b> %1 \"q\"")};
    Grid* grid = openGrid();
    for (const QString& name : names)
        createList(grid, name);
    EXPECT_EQ(listNames(grid), names);
    for (const QString& name : names)
        EXPECT_TRUE(ManageMusicPlayList::IsCreated(name));
    advance(100);
    ASSERT_NE(grid->grid()->tileAt(0), nullptr);
    EXPECT_EQ(grid->grid()->tileAt(0)->collectionLabel()->text(), names.at(0));
    EXPECT_EQ(grid->grid()->tileAt(1)->collectionLabel()->text(), names.at(1));
    render(QStringLiteral("play_list_grid"));
}

TEST_F(PlayLists, DialogNameRules)
{
    // Both lists are made straight in the library, with no grid open. With 1 and 2 taken, the
    // default name moves on to 3.
    ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("新建本地列表1"));
    ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("新建本地列表2"));
    EXPECT_EQ(AlertForCreateItem::defaultName(AlertForCreateItem::LocalList), QStringLiteral("新建本地列表3"));

    AlertForCreateItem dialog(QStringLiteral("placeholder"));
    // The kind of list and the Create mode are set before the dialog is shown; clickAlertBtn(0)
    // below then acts as its OK button.
    dialog.setAlertForListType(AlertForCreateItem::LocalList);
    dialog.setHeadTagAddImageView(AlertForCreateItem::Create);
    dialog.showCreateAlerView();
    ui::TextField* field = dialog.textFiledView()->playListTextField();

    // At most 20 UTF-16 units, typed or pasted; a paste that would overflow is refused whole.
    field->setText(QString(18, u'x'));
    field->insertText(QStringLiteral("12345"));
    EXPECT_EQ(field->text().size(), 18);
    field->insertText(QStringLiteral("12"));
    EXPECT_EQ(field->text().size(), 20);
    field->insertText(QStringLiteral("3"));
    EXPECT_EQ(field->text().size(), 20);

    // Blank names do nothing and keep the dialog.
    field->setText(QStringLiteral("   "));
    dialog.clickAlertBtn(0);
    // A superview means that the dialog is still on screen; once a name is accepted, the same
    // check below finds none.
    EXPECT_NE(dialog.view()->superview(), nullptr);
    EXPECT_EQ(postCount(QStringLiteral("nofication_for_refreshLocalPlayList")), 0);

    // Spaces around a name stay in it.
    field->setText(QStringLiteral(" 歌 "));
    dialog.clickAlertBtn(0);
    EXPECT_TRUE(ManageMusicPlayList::IsCreated(QStringLiteral(" 歌 ")));
    EXPECT_EQ(dialog.view()->superview(), nullptr);
}

// Pressing OK on an unchanged name closes the dialog, unlike a blank name, which keeps it open.
// Neither the rename nor the refresh notification may go out, since listeners would reload for
// nothing.
TEST_F(PlayLists, RenamingToTheSameNameChangesNothing)
{
    ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("早上"));
    AlertForCreateItem dialog(QStringLiteral("早上"));
    dialog.setAlertForListType(AlertForCreateItem::LocalList);
    dialog.setHeadTagAddImageView(AlertForCreateItem::Rename);
    dialog.showCreateAlerView();
    dialog.clickAlertBtn(0);
    EXPECT_EQ(dialog.view()->superview(), nullptr);
    EXPECT_EQ(postCount(QStringLiteral("LocalColletionItemRenameNotify")), 0);
    EXPECT_EQ(postCount(QStringLiteral("nofication_for_refreshLocalPlayList")), 0);
}

TEST_F(PlayLists, AddSongsThroughTheAddSongsPageThenRemoveOne)
{
    addSongFile(QStringLiteral("One"), 60);
    addSongFile(QStringLiteral("Two"), 50);
    addMusicFolderSongs({{QStringLiteral("Three"), QStringLiteral("歌手")}});
    Grid* grid = openGrid();
    createList(grid, QStringLiteral("我的列表"));
    grid->returnNextViewItemTag(0);
    ASSERT_EQ(pushed.size(), 1);
    grid->returnNextViewItemTag(0);
    EXPECT_EQ(pushed.size(), 1); // opening is gated until the grid shows again

    // The screens pushed so far are kept in a list and are not placed in the view tree, so the
    // test adds the page's view under the root itself before letting its build delay pass.
    auto* list = qobject_cast<HDMyLocalPlayListViewController*>(pushed.first().get());
    ASSERT_NE(list, nullptr);
    root()->addSubview(list->view());
    advance(HDMyLocalPlayListViewController::kBuildDelayMs);
    // An empty list gets no table at all but a view with an add button, and that button is the way
    // on to the add-songs page.
    ASSERT_NE(list->noMusicView(), nullptr);
    EXPECT_EQ(list->table(), nullptr);
    ASSERT_NE(list->noMusicView()->addMusicBtn(), nullptr);
    tap(list->noMusicView()->addMusicBtn());
    ASSERT_EQ(pushed.size(), 2);

    auto* add = qobject_cast<HDlocalEditListViewController*>(pushed.last().get());
    ASSERT_NE(add, nullptr);
    root()->addSubview(add->view());
    advance(HDlocalEditListViewController::kBuildDelayMs);
    ASSERT_NE(add->hdSimpleTableView(), nullptr);
    EXPECT_EQ(add->collectionheadView()->collectionTitelLable()->text(), QStringLiteral("添加歌曲到我的列表"));
    // A song with a singer is titled "singer - title", while one without shows its title alone.
    // Rows 0 and 2 ticked below are therefore One and 歌手 - Three, with Two left out to show that
    // unticked songs stay out.
    EXPECT_EQ(rowTitles(add->hdSimpleTableView()),
              QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("歌手 - Three")}));
    auto rows = add->hdSimpleTableView()->cellInfos();
    add->hdSimpleTableView()->setSelectCellInfos({rows.at(0), rows.at(2)});
    render(QStringLiteral("add_songs_page"));
    add->PageHeadViewTypeButtonTouhcUpInside(add->pv_normal(), nullptr, 8);
    // The add worker's progress tip turns into the result in place.
    ASSERT_EQ(addWorkerTip(), HDlocalEditListViewController::kAddingTip);
    // Kept to compare later: the result must appear in this same tip object, not in a second one
    // shown over it.
    HDtipsViewController* const progress = HDaddMusicData::madeInstance()->tips();
    // A second press of the finish button while the adding runs must not start it again. The
    // checks further down would show it as a count other than 2 or as more than one pop.
    add->PageHeadViewTypeButtonTouhcUpInside(add->pv_normal(), nullptr, 8);
    ASSERT_TRUE(processEventsUntil([&] { return addWorkerTip() == HDlocalEditListViewController::kAddedTip; }));
    EXPECT_EQ(HDaddMusicData::madeInstance()->tips(), progress);
    EXPECT_EQ(pops, 0);
    // The clock may be moved only once the worker is asleep on it. Advancing earlier would spend
    // the time before the pause had begun, and the pause would then go on waiting for its full
    // length.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleepingThreads() > 0; }));
    advance(HDlocalEditListViewController::kCloseDelayMs);
    ASSERT_TRUE(processEventsUntil([&] { return pops == 1; }));
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("我的列表")), 2);

    add->view()->removeFromSuperview();
    // Stands for coming back to the list's page. It builds again after its delay, this time with a
    // table in place of the empty view.
    list->topViewWillAppear();
    advance(HDMyLocalPlayListViewController::kBuildDelayMs);
    ASSERT_NE(list->table(), nullptr);
    // One was ticked before Three, yet Three is listed first, so the page's order is the reverse
    // of the order in which these songs were added.
    EXPECT_EQ(rowTitles(list->table()), QStringList({QStringLiteral("歌手 - Three"), QStringLiteral("One")}));
    render(QStringLiteral("local_play_list"));

    // Edit is pressed on the normal header, and removal on the edit header that takes its place.
    // The first row, Three, is ticked in between, so One must be the row that remains.
    list->PageHeadViewTypeButtonTouhcUpInside(list->pv_normal(), nullptr, LocalSongListPage::Edit);
    list->table()->setSelectCellInfos({list->table()->cellInfos().first()});
    list->PageHeadViewTypeButtonTouhcUpInside(list->pv_edit(), nullptr, LocalSongListPage::RemoveFromList);
    // Edit mode ends as soon as removal is pressed, while the worker's tip still says that the
    // removal is going on.
    EXPECT_FALSE(list->table()->isEditing());
    EXPECT_EQ(addWorkerTip(), HDMyLocalPlayListViewController::kRemovingTip);
    ASSERT_TRUE(processEventsUntil([&] { return addWorkerTip() == HDMyLocalPlayListViewController::kRemovedTip; }));
    EXPECT_EQ(rowTitles(list->table()), QStringList({QStringLiteral("One")}));
}

// The application's end waits for the adding under way, and a commit waits for the disk: a commit
// for each song made ten thousand waits of it.
TEST_F(PlayLists, SongsAddedToAListAreCommittedTogether)
{
    const CountedSyncs disk;
    restart(); // the database opened through the counting disk
    constexpr int kSongs = 30;
    addSongFiles(kSongs);
    auto* add = show<HDlocalEditListViewController>(QStringLiteral("L"));
    advance(HDlocalEditListViewController::kBuildDelayMs);
    ASSERT_NE(add->hdSimpleTableView(), nullptr);
    add->hdSimpleTableView()->setSelectCellInfos(add->hdSimpleTableView()->cellInfos());
    // Taken after the songs are on disk and the page is built, so the difference below counts the
    // syncs of the adding alone.
    const int before = disk.syncs();

    add->PageHeadViewTypeButtonTouhcUpInside(add->pv_normal(), nullptr, 8);
    ASSERT_TRUE(processEventsUntil([&] { return addWorkerTip() == HDlocalEditListViewController::kAddedTip; }));

    // One commit for each song would cost at least 30 syncs here. The bound of 3 leaves room for
    // the few syncs that a single commit may need.
    EXPECT_LE(disk.syncs() - before, 3) << "a commit for each song";
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("L")), kSongs);
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleepingThreads() > 0; }));
    advance(HDlocalEditListViewController::kCloseDelayMs);
    ASSERT_TRUE(processEventsUntil([&] { return pops == 1; }));
    DataPersistenceFactory::reset(); // closed while the counting disk it was opened through lives
}

// The application's end meets the page in the second its result shows for: the end does not wait
// that second out, the songs are in the list, and nothing is popped from the ending screens.
TEST_F(PlayLists, TheEndCutsTheResultsSecondAndKeepsTheSongsAdded)
{
    addSongFile(QStringLiteral("One"));
    addSongFile(QStringLiteral("Two"));
    auto* add = show<HDlocalEditListViewController>(QStringLiteral("L"));
    advance(HDlocalEditListViewController::kBuildDelayMs);
    ASSERT_NE(add->hdSimpleTableView(), nullptr);
    add->hdSimpleTableView()->setSelectCellInfos(add->hdSimpleTableView()->cellInfos());
    add->PageHeadViewTypeButtonTouhcUpInside(add->pv_normal(), nullptr, 8);
    // A sleeping thread means that the adding is over and the pause showing its result has begun,
    // which is the moment this test is about.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleepingThreads() > 0; }));

    // The clock is not advanced first, so the pause cannot run out by itself; it has to be cut
    // short for no thread to be left sleeping.
    platform::AppThreads::joinAll();
    EXPECT_EQ(clock->sleepingThreads(), 0) << "the end left the page's pause to run its time";
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("L")), 2);
    // Gives a pop queued by the worker the chance to run, so that the zero below means none was
    // queued and not merely that none was delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(pops, 0);
    // Runs only when the check above has failed: it lets the sleeping worker finish its pause
    // instead of leaving it behind the test.
    if (clock->sleepingThreads() > 0) { // what the end would have waited for
        advance(HDlocalEditListViewController::kCloseDelayMs);
        processEventsUntil([&] { return pops == 1; });
    }
}

// The add-songs page badges songs of 300 kbit/s and more with the current skin's own HQ badge.
TEST_F(PlayLists, TheAddSongsPageBadgesHighRateSongsWithTheSkinsFlag)
{
    // The skin's badge is a 22 by 12 picture in one colour of its own, so both the frame's size
    // and a single pixel can tell which skin it came from. It is set up before the page builds its
    // rows.
    const SkinVariant pink(QStringLiteral("优雅粉色"), QStringLiteral("pink_hd_flag.png"), QSize(22, 12),
                           QColor(0xE0, 0x40, 0x90));

    // The two rates stand on either side of the limit: 299 must stay without a badge and 300 must
    // have one.
    addSongFile(QStringLiteral("Plain"), 60, QStringLiteral("mxmusic"), 299);
    addSongFile(QStringLiteral("High"), 50, QStringLiteral("mxmusic"), 300);
    auto* add = show<HDlocalEditListViewController>(QStringLiteral("L"));
    advance(HDlocalEditListViewController::kBuildDelayMs);
    ASSERT_NE(add->hdSimpleTableView(), nullptr);
    ASSERT_EQ(rowTitles(add->hdSimpleTableView()), QStringList({QStringLiteral("Plain"), QStringLiteral("High")}));
    const ui::TableView* inner = add->hdSimpleTableView()->m_tableView();
    // Gives null when the table has no cell of the expected type for that row, so the assertion
    // below stops the test before a badge is used.
    const auto badgeOf = [&](int row) {
        auto* cell = qobject_cast<HDSimpleTableViewCell*>(inner->cellForRow({0, row}));
        return cell ? cell->hdFlagImageView() : nullptr;
    };
    ASSERT_TRUE(badgeOf(0) && badgeOf(1));
    EXPECT_TRUE(badgeOf(0)->isHidden());
    EXPECT_FALSE(badgeOf(1)->isHidden());
    EXPECT_EQ(badgeOf(1)->frame(), QRectF(260, 19, 22, 12));
    EXPECT_EQ(badgeOf(1)->image().pixelColor(10, 10), QColor(0xE0, 0x40, 0x90));
    // The page's own rows: the check box nearer the edge and a title of a fixed width.
    auto* row = qobject_cast<HDSimpleTableViewCell*>(inner->cellForRow({0, 1}));
    EXPECT_EQ(row->checkView()->frame(), QRectF(18.5, 15.5, 19, 19));
    EXPECT_EQ(row->titleLabel()->frame(), QRectF(90, 0, 350, 50));
    render(QStringLiteral("add_songs_page_pink_skin"));
}

TEST_F(PlayLists, FinishWithNothingTickedClosesAtOnce)
{
    addSongFile(QStringLiteral("One"));
    auto* add = show<HDlocalEditListViewController>(QStringLiteral("L"));
    advance(HDlocalEditListViewController::kBuildDelayMs);
    add->PageHeadViewTypeButtonTouhcUpInside(add->pv_normal(), nullptr, 8);
    // The clock is not moved here: with no song to add there is no result to show, so the page
    // closes without the pause that follows an adding.
    ASSERT_TRUE(processEventsUntil([&] { return pops == 1; }));
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("L")), 0);
}

TEST_F(PlayLists, ListsSurviveARestart)
{
    addSongFile(QStringLiteral("One"));
    Grid* grid = openGrid();
    createList(grid, QStringLiteral("留下"));
    // Adds the song straight through the library, as this test is about what is stored and not
    // about the page. After the restart only the new grid is read; the first one belongs to the
    // run that ended.
    ManageMusicPlayList::AddMusic(fileengine::GetDocumentPath() + QStringLiteral("/mxmusic/One.mp3"), QStringLiteral("留下"), 1);

    restart();

    Grid* again = openGrid();
    EXPECT_EQ(listNames(again), QStringList({QStringLiteral("留下")}));
    EXPECT_EQ(again->collectionListArray().first().localItemSongsCount, 1);
}

// The local grid's table operations, and the last delete-badge tap told again.
TEST_F(PlayLists, TheGridKeepsItsTableAndRepeatsTheLastDeleteTap)
{
    // Writes down each call with its index, in order, so one comparison covers which calls came,
    // how often and for which tile.
    struct Owner : CollectionTableViewDelegate {
        void returnDelectItemTag(int index) override { heard << QStringLiteral("delete %1").arg(index); }
        void returnNextViewItemTag(int index) override { heard << QStringLiteral("open %1").arg(index); }
        void returnRenameItemTag(int index) override { heard << QStringLiteral("rename %1").arg(index); }
        QStringList heard;
    } owner;
    auto* grid = new HDCollectionSimpleTableView(QRectF(0, 0, 740, 600));
    root()->addSubview(grid);
    grid->setControlDelegate(&owner);
    // Tiles are filled in a bracketed batch: begin, add, end. Edit mode is turned on before the
    // badge of tile 1 is tapped.
    grid->beginAddCellInfo();
    grid->addCellInfos({{QStringLiteral("甲"), 1}, {QStringLiteral("乙"), 2}});
    grid->endAddCellInfo();
    grid->setEditStation(true);
    ASSERT_TRUE(grid->tileAt(1));
    tap(grid->tileAt(1)->itemBtnTwo());
    // Nothing is tapped here, yet the owner hears "delete 1" a second time, because this call
    // repeats the last delete tap with its index.
    grid->doHideViews();
    EXPECT_EQ(owner.heard, (QStringList{"delete 1", "delete 1"}));

    // A drag that ends, and a deceleration that ends, build the tiles again (covers that came
    // meanwhile show); a drag that goes on decelerating does not yet.
    const struct {
        bool dragDecelerates;
        bool rebuilt;
    } stops[] = {{true, false}, {false, true}};
    for (const auto& stop : stops) {
        // QPointer turns null when its tile is destroyed. A plain pointer could compare equal by
        // chance if the new tile were given the old one's address, and a rebuild would go
        // unnoticed.
        const QPointer<CollectionGridTile> before = grid->tileAt(0);
        grid->scrollViewDidEndDragging(grid->m_tableView(), stop.dragDecelerates);
        EXPECT_EQ(grid->tileAt(0) != before.data(), stop.rebuilt) << stop.dragDecelerates;
    }
    const QPointer<CollectionGridTile> before = grid->tileAt(0);
    grid->scrollViewDidEndDecelerating(grid->m_tableView());
    EXPECT_NE(grid->tileAt(0), before.data());

    grid->setMXcontentSize(QSizeF(740, 1800));
    EXPECT_EQ(grid->m_tableView()->contentSize(), QSizeF(740, 1800));
    ui::TableViewDelegate stranger;
    // Another delegate takes the table over, and SimpleDelegate() must put the grid back. Without
    // that the table's calls would go on to an object that lives only as long as this test's
    // scope.
    grid->m_tableView()->setDelegate(&stranger);
    grid->SimpleDelegate();
    EXPECT_EQ(grid->m_tableView()->delegate(), grid);
    EXPECT_EQ(grid->viewFrame(), QRectF());
    grid->removeCellItemIndex();
    // With nothing selected the two calls answer differently: -2 from cancelling and -1 for the
    // selected row. A caller must not treat them as one value.
    EXPECT_EQ(grid->cancelSelected(), -2);
    EXPECT_EQ(grid->selectedCellIndexPathRow(), -1);
}

TEST_F(PlayLists, TheDialogTakesTheCloudListToRenameAndTellsPortraitOrientations)
{
    AlertForCreateItem dialog(QStringLiteral("收藏"));
    dialog.setSelectCloudListInfoItemIndex(3);
    EXPECT_EQ(dialog.cloudListInfoItemIndex(), 3);
    const struct {
        int orientation;
        // Only 1 and 2 count as portrait; 3, 4 and also 0 do not, so a false answer does not by
        // itself mean landscape.
        bool portrait;
    } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(AlertForCreateItem::getScreenOrientationIsDownOrUP(c.orientation), c.portrait) << c.orientation;
}

// A row opened for its menu is taller; choosing a menu item closes it and tells the owner.
TEST_F(PlayLists, AMenuItemOfAnOpenRowClosesItAndReachesTheOwner)
{
    struct Owner : HDSimpleTableViewDelegate {
        void didMenuItemClick(const QVariant& item, int row, const CellInfoPtr& info) override
        {
            heard << QStringLiteral("%1 %2").arg(item.toString()).arg(row);
            record = info;
        }
        QStringList heard;
        CellInfoPtr record;
    } owner;
    auto* list = new HDLocalEditListSimpleView(QRectF(0, 0, 573, 500));
    root()->addSubview(list);
    list->setControlDelegate(&owner);
    for (const char* title : {"一", "二", "三"}) {
        auto song = std::make_shared<SongInfo>();
        song->setFileName(QString::fromUtf8(title));
        list->addCellInfo(song, QString::fromUtf8(title));
    }
    // The rows are collected first and the table is reloaded once, before the row heights are
    // asked for.
    list->mxreload();
    list->didMenuItemClick(QStringLiteral("分享"));
    EXPECT_TRUE(owner.heard.isEmpty()) << "no row open";

    // Selecting a row by its index is what opens it. The menu choice is then reported with that
    // index and the record of 二, after which the selection is back at -1 and the height at 50.
    list->setSelectedCellIndexPathRow(1);
    EXPECT_EQ(list->m_tableView()->rectForRow({0, 1}).height(), HDLocalEditListSimpleView::kExpandedRowHeight);
    list->didMenuItemClick(QStringLiteral("分享"));
    EXPECT_EQ(owner.heard, QStringList{QStringLiteral("分享 1")});
    ASSERT_TRUE(owner.record);
    EXPECT_EQ(owner.record->m_title(), QStringLiteral("二"));
    EXPECT_EQ(list->selectedCellIndexPathRow(), -1);
    EXPECT_EQ(list->m_tableView()->rectForRow({0, 1}).height(), 50);
}

// The add-songs page's handler of ticked rows sets the select-all button from the ticks, so its
// next press does what the button shows: with every row ticked one by one, a press clears them.
TEST_F(PlayLists, TheAddSongsPageSetsSelectAllFromTheTickedRows)
{
    addSongFile(QStringLiteral("One"));
    addSongFile(QStringLiteral("Two"));
    auto* add = show<HDlocalEditListViewController>(QStringLiteral("L"));
    advance(HDlocalEditListViewController::kBuildDelayMs);
    HDLocalEditListSimpleView* list = add->hdSimpleTableView();
    ASSERT_TRUE(list);
    ui::Button* selectAll = add->pv_normal()->getButtonWithType(0);
    ASSERT_TRUE(selectAll);
    const QList<CellInfoPtr> rows = list->cellInfos();
    ASSERT_EQ(rows.size(), 2);

    // The order matters: the ticks go from one row to both and back, so the button has to be
    // cleared as well as set, and {rows[1], rows[0]} shows that the order of ticking does not
    // count. The last case leaves every row ticked for the press after the loop.
    const struct {
        QList<CellInfoPtr> ticked;
        bool all;
    } cases[] = {{{rows[1]}, false}, {{rows[1], rows[0]}, true}, {{rows[0]}, false}, {{}, false}, {rows, true}};
    for (const auto& c : cases) {
        list->setSelectCellInfos(c.ticked);
        // The handler is given row 0 each time, even where that row is not ticked, so the result
        // has to come from the list's ticks and not from the arguments.
        add->didClickRowWhenEdit(0, rows[0]);
        EXPECT_EQ(selectAll->isSelected(), c.all) << c.ticked.size();
        EXPECT_EQ(add->isSelectAll(), c.all) << c.ticked.size();
    }
    add->PageHeadViewTypeButtonTouhcUpInside(add->pv_normal(), selectAll, 0);
    EXPECT_TRUE(list->selectCellInfos().isEmpty()) << "the press after every row was ticked clears them";
    EXPECT_FALSE(selectAll->isSelected());
}

// The ranking row shows the rank's picture where the number stands and the count at the right
// end of the row, beside the title.
TEST_F(PlayLists, TheRankingRowShowsItsNumberPictureAndCount)
{
    HDLocalEditListSimpleViewCell* row =
        HDLocalEditListSimpleViewCell::rang_initWithStyle(ui::TableViewCell::Style::Default, QStringLiteral("rank"));
    ASSERT_TRUE(row);
    // The factory returns a bare pointer to a cell that has no parent here, so the test takes
    // ownership to have it freed.
    std::unique_ptr<HDLocalEditListSimpleViewCell> owned(row);
    EXPECT_EQ(row->reuseIdentifier(), QStringLiteral("rank"));
    EXPECT_FALSE(row->checkView()) << "a ranking row has no check box";
    EXPECT_FALSE(row->cueButton());
    row->setFrame(0, 0, 573, 50);
    // A picture of one flat colour lets the single pixel at its centre show that it was drawn,
    // once that point is converted to the row's coordinates.
    QImage number(30, 30, QImage::Format_ARGB32);
    number.fill(QColor(0xE0, 0x40, 0x20));
    row->rankImageView()->setImage(number);
    row->titleLabel()->setText(QStringLiteral("Song"));
    row->countLabel()->setText(QStringLiteral("12345"));

    const QImage drawn = ui::Renderer::render(row);
    const QPointF picture = row->rankImageView()->convertRect(row->rankImageView()->bounds(), row).center();
    EXPECT_EQ(drawn.pixelColor(picture.toPoint()), QColor(0xE0, 0x40, 0x20));
    const QRectF count = row->countLabel()->convertRect(row->countLabel()->bounds(), row);
    // The allowance of 1 lets the count's label begin where the title's frame ends. Its right end
    // is expected at 573 - 20 = 553, half a unit either way.
    EXPECT_GT(count.left(), row->titleLabel()->frame().right() - 1) << "the count is right of the title";
    EXPECT_NEAR(count.right(), 573 - 20, 0.5) << "at the row's right end";
    // The count's text is drawn, right-aligned, inside its label.
    int inked = 0;
    for (int x = int(count.center().x()); x < int(count.right()); ++x)
        for (int y = 15; y < 35; ++y)
            inked += drawn.pixelColor(x, y).lightness() < 200;
    EXPECT_GT(inked, 10);
    EXPECT_TRUE(row->sequenceLabel()->isHidden()) << "the picture takes the number's place";
}
