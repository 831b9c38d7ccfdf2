#include "CollectFixture.h"

#include "account/LoginOutcome.h"

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDEditSimpleTableView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/PageHeadManagerView.h"
#include "library/ManageMusicPlayList.h"
#include "playback/FakePlayEngine.h"
#include "playback/PlayFlags.h"
#include "playback/RandomPlayQueue.h"
#include "screens/collect/HDNetCollectionTableView.h"
#include "screens/collect/HDnetCollectionPlaylistView.h"
#include "screens/local/AlertForCreateItem.h"
#include "screens/local/PlayListTextFiledView.h"
#include "screens/shell/AppTips.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <chrono>
#include <future>

namespace {

class CloudListsScreen : public CollectScreenTest {
protected:
    void SetUp() override
    {
        CollectScreenTest::SetUp();
        bubble = std::make_unique<AppTips>([this] { return root(); });
        CollectEntry::installCloudListTips([this] { return bubble.get(); });
        HDNetCollectionViewController::setPusher([this](const std::shared_ptr<MubixHDViewController>& next) {
            pushed = std::dynamic_pointer_cast<HDnetCollectionPlaylistView>(next);
        });
    }
    HDNetCollectionViewController& open()
    {
        page = std::make_shared<HDNetCollectionViewController>();
        root()->addSubview(page->view());
        page->topViewWillAppear();
        return *page;
    }
    QStringList tiles() const
    {
        QStringList names;
        for (const auto& tile : page->collectionListArray())
            names.append(QStringLiteral("%1 %2").arg(tile.localItemTitle).arg(tile.localItemSongsCount));
        return names;
    }
    void nameList(const QString& text)
    {
        AlertForCreateItem* dialog = page->nameDialog();
        ASSERT_TRUE(dialog);
        dialog->textFiledView()->playListTextField()->setText(text);
        dialog->clickAlertBtn(dialog->OkButton()->tag());
        finish();
        advance(500);
    }

    // The application-wide tip on screen, empty when none.
    QString bubbleText() const
    {
        HDTipsView* tip = bubble->loadingTip();
        return tip && tip->superview() ? tip->tipContent() : QString();
    }

    std::unique_ptr<AppTips> bubble;
    std::shared_ptr<HDNetCollectionViewController> page;
    std::shared_ptr<HDnetCollectionPlaylistView> pushed;
};

} // namespace

TEST_F(CloudListsScreen, CreateRenameAndDeleteAList)
{
    HDNetCollectionViewController& screen = open();
    EXPECT_EQ(tiles(), QStringList{"默认收藏 0"});
    EXPECT_FALSE(screen.noMusicView());
    EXPECT_EQ(screen.headView()->sizeLabel()->text(), "云存储空间：0首/1000首");

    screen.PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDNetCollectionViewController::NewList);
    nameList("晚安");
    EXPECT_EQ(tiles(), (QStringList{"默认收藏 0", "晚安 0"}));
    EXPECT_EQ(bubbleText(), "新建网络列表成功");
    HDaddMusicData::getHDaddMusicDataInstance()->addMoreMusicsToCollectionListOnThread(
        {onlineSong("a - one", 1), onlineSong("b - two", 2)}, "晚安");
    finish();
    EXPECT_EQ(tiles(), (QStringList{"默认收藏 0", "晚安 2"}));
    EXPECT_EQ(screen.headView()->sizeLabel()->text(), "云存储空间：2首/1000首");
    savePng("cloud-lists");

    // Edit mode: the first tile has no delete button and ignores taps; others rename.
    screen.PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDNetCollectionViewController::Edit);
    EXPECT_TRUE(screen.grid()->isEditIng());
    const AlertForCreateItem* createDialog = screen.nameDialog();
    screen.grid()->clickBtn(0);
    EXPECT_EQ(screen.nameDialog(), createDialog);
    screen.grid()->clickBtn(1);
    ASSERT_TRUE(screen.nameDialog());
    EXPECT_EQ(screen.nameDialog()->alertType(), AlertForCreateItem::Rename);
    savePng("cloud-lists-rename");
    nameList("早安");
    EXPECT_EQ(tiles(), (QStringList{"默认收藏 0", "早安 2"}));
    EXPECT_EQ(bubbleText(), "重命名收藏列表成功");

    screen.grid()->clickDelectBtn(1);
    ASSERT_TRUE(screen.delectAlertView());
    screen.doDelectAlertViewOkBtn(nullptr);
    finish();
    EXPECT_EQ(tiles(), QStringList{"默认收藏 0"});
    EXPECT_EQ(bubbleText(), "成功删除收藏列表");
    sync(QString::fromLatin1(kUser)); // the service agrees
    EXPECT_TRUE(ownLists().isEmpty());
}

// Cloud names: a new list's field offers the first free "新建网络列表N"; blank names, "默认收藏"
// and names of own lists leave the dialog open without a word; names are cut to 20 characters;
// Return applies only when creating.
TEST_F(CloudListsScreen, CloudNamesFollowTheCloudRules)
{
    controller()->addNetCloctionList("晚安");
    finish();
    HDNetCollectionViewController& screen = open();
    QStringList coverMoves;
    AlertForCreateItem::setCloudCoverRenamer(
        [&](const QString& from, const QString& to) { coverMoves << from + QStringLiteral(" > ") + to; });

    struct Case {
        int mode;
        QString typed;
        bool byReturn;
        bool stays;
        QStringList lists;
    };
    const Case cases[] = {
        {AlertForCreateItem::Create, "   ", false, true, {"晚安"}},
        {AlertForCreateItem::Create, "默认收藏", false, true, {"晚安"}},
        {AlertForCreateItem::Create, "晚安", false, true, {"晚安"}},
        {AlertForCreateItem::Rename, "晚安", false, true, {"晚安"}},
        {AlertForCreateItem::Rename, "默认收藏", false, true, {"晚安"}},
        {AlertForCreateItem::Rename, "早安", true, true, {"晚安"}},
        {AlertForCreateItem::Rename, "早安", false, false, {"早安"}},
        {AlertForCreateItem::Create, "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑", true, false,
         {"早安", "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString current = screen.collectionListArray().value(1).localItemTitle;
        if (c.mode == AlertForCreateItem::Create)
            screen.PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDNetCollectionViewController::NewList);
        else
            screen.returnRenameItemTag(1);
        AlertForCreateItem* dialog = screen.nameDialog();
        ASSERT_TRUE(dialog);
        ui::TextField* field = dialog->textFiledView()->playListTextField();
        EXPECT_EQ(field->text(), c.mode == AlertForCreateItem::Create ? QStringLiteral("新建网络列表1") : current);
        field->setText(c.typed);
        if (c.byReturn)
            dialog->textFiledView()->textFieldShouldReturn(field);
        else
            dialog->clickAlertBtn(dialog->OkButton()->tag());
        finish();
        EXPECT_EQ(shownTip(), QString());
        EXPECT_EQ(dialog->view()->superview() != nullptr, c.stays);
        EXPECT_EQ(ownLists(), c.lists);
        dialog->hideAlertForCreaterItem();
    }
    EXPECT_EQ(coverMoves, QStringList{"晚安 > 早安"});
    AlertForCreateItem::setCloudCoverRenamer({});
}

// A start with the page remembered: the page is built before the login's sync brings the lists
// the user keeps in the cloud. Each list shows its songs once they come, and the covers are asked
// for then.
// The default list's songs are not among those the sync awaits before its last lists' notice:
// they come after it (at every start of a user with the default list alone), and still show.
TEST_F(CloudListsScreen, TheListsKeptInTheCloudShowTheirSongsAfterTheLoginsSync)
{
    otherDeviceAddsSong(42, 1, "Kept - one.mp3", 1);
    for (const bool ownList : {false, true}) {
        SCOPED_TRACE(ownList ? "with an own list" : "the default list alone");
        if (ownList) {
            otherDeviceAddsList(42, "晚安");
            otherDeviceAddsSong(42, 2, "Kept - two.mp3", 2);
        }
        CloudMusicMenguData::resetInstance(); // a new start holds nothing
        HDNeCollectionHeadImageData::resetInstance();
        controller()->setHooks(hooks());
        HDNetCollectionViewController& screen = open();
        EXPECT_TRUE(tiles().isEmpty());
        netCollectionListMusicIsPlayed = false; // as a login leaves it
        LoginOutcome::syncCloudLists(QString::fromLatin1(kUser));
        finish();
        const QStringList shown = ownList ? QStringList{"默认收藏 1", "晚安 1"} : QStringList{"默认收藏 1"};
        EXPECT_EQ(tiles(), shown);
        EXPECT_EQ(screen.headView()->sizeLabel()->text(), QStringLiteral("云存储空间：%1首/1000首").arg(shown.size()));
        auto* covers = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
        for (const QString& tile : shown) {
            const QString list = tile.section(' ', 0, 0);
            EXPECT_TRUE(covers->getCollectionItemInfoForListName(list)) << "no cover asked for " << list.toStdString();
        }
        page->view()->removeFromSuperview();
        page.reset();
    }
}

TEST_F(CloudListsScreen, SyncShowsItsOutcomeAndLoggedOutShowsNothing)
{
    HDNetCollectionViewController& screen = open();
    otherDeviceAddsList(42, "另一台");
    screen.PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDNetCollectionViewController::Sync);
    EXPECT_TRUE(screen.isNetCollectionMusicSying());
    EXPECT_EQ(shownTip(), "同步中，请稍候...");
    finish();
    EXPECT_FALSE(screen.isNetCollectionMusicSying());
    EXPECT_EQ(shownTip(), "同步完成");
    EXPECT_EQ(tiles(), (QStringList{"默认收藏 0", "另一台 0"}));

    logout();
    platform::NotificationCenter::defaultCenter()->post(CloudMusicMenguData::kRefreshList);
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_TRUE(screen.noMusicView());
    EXPECT_EQ(screen.headView()->sizeLabel()->text(), "");
    screen.PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDNetCollectionViewController::NewList);
    EXPECT_EQ(shownTip(), "您还没登录");
    EXPECT_FALSE(screen.nameDialog());
}

// While the login's sync waits for the service the page says that it loads, not that there is no
// list; the lists show once they come. A sync that fails before them ends the loading: then the
// page says there is none.
TEST_F(CloudListsScreen, WhileTheLoginsSyncBringsTheListsThePageSaysItLoads)
{
    struct Case {
        const char* name;
        int status;
        QStringList tiles;
    };
    const Case cases[] = {{"answered", 200, {"默认收藏 0"}}, {"failed", 500, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        script([&, held](const QByteArray& request) -> std::optional<FakeService::Reply> {
            held.wait_for(std::chrono::seconds(10));
            FakeService::Reply reply;
            reply.body = c.status == 200 ? cloud.answer(request) : QByteArray();
            reply.contentType = "application/octet-stream";
            reply.status = c.status;
            return reply;
        });
        LoginOutcome::syncCloudLists(QString::fromLatin1(kUser));
        HDNetCollectionViewController& screen = open();
        QApplication::processEvents();
        EXPECT_FALSE(screen.noMusicView()) << "said there is no list while they load";
        ASSERT_TRUE(screen.loadingTip());
        EXPECT_EQ(screen.loadingTip()->tipContent(), "加载中...");
        release.set_value();
        finish();
        EXPECT_EQ(tiles(), c.tiles);
        EXPECT_EQ(bool(screen.noMusicView()), c.tiles.isEmpty());
        EXPECT_FALSE(screen.loadingTip());
        script(nullptr);
        screen.view()->removeFromSuperview();
        page.reset();
    }
}

// The cloud lists page is narrower than the screen less the side column (the hub's width), and a
// list page may be shown narrower than it was built: the art of the empty page stands on the
// middle of the page it is seen in.
TEST_F(CloudListsScreen, AnEmptyPagesArtIsCentredOnThePage)
{
    const auto artCentre = [](HDLocalPlayListNoMusicView* placeholder, ui::View* seenIn) {
        ui::ImageView* art = placeholder->pictureView();
        return art->convertRect(art->bounds(), seenIn).center().x();
    };
    logout();
    HDNetCollectionViewController& screen = open();
    platform::NotificationCenter::defaultCenter()->post(CloudMusicMenguData::kRefreshList);
    ASSERT_TRUE(screen.noMusicView());
    EXPECT_EQ(artCentre(screen.noMusicView(), screen.view()), screen.view()->width() / 2) << "the lists page";

    HDnetCollectionPlaylistView listPage(QStringLiteral("晚上"));
    ui::View* listView = listPage.view();
    listView->setFrame(QRectF(listView->frame().topLeft(), QSizeF(listView->width() - 60, listView->height())));
    listPage.topViewWillAppear(); // a list with no songs
    ASSERT_TRUE(listPage.noMusicView());
    EXPECT_EQ(artCentre(listPage.noMusicView(), listView), listView->width() / 2) << "a list's page";
}

TEST_F(CloudListsScreen, OpeningAListShowsItsSongsAndRemovesSelectedOnes)
{
    controller()->addNetCloctionList("歌单");
    finish();
    HDaddMusicData::getHDaddMusicDataInstance()->addMoreMusicsToCollectionListOnThread(
        {onlineSong("a - one", 1), onlineSong("b - two", 2), onlineSong("c - three", 3)}, "歌单");
    finish();
    HDNetCollectionViewController& screen = open();
    screen.returnNextViewItemTag(1);
    screen.returnNextViewItemTag(0); // the gate lets one open through until the page shows again
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->listTitle(), "歌单");
    EXPECT_EQ(controller()->ListID(), "歌单");

    root()->addSubview(pushed->view());
    advance(300);
    HDEditSimpleTableView* table = pushed->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->cellInfos().size(), 3);
    EXPECT_EQ(table->cellInfos()[0]->m_title(), "a - one");
    savePng("cloud-list-songs");

    // Played after a radio station, the list becomes the kind of list that plays.
    g_playListType = PlayListRadio;
    pushed->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::PlayAll);
    EXPECT_EQ(g_playListType, PlayListCloud);
    g_playListType = 0;

    // An action without a selection only tips.
    pushed->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::Edit);
    pushed->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::Remove);
    EXPECT_EQ(shownTip(), "你还没选择歌曲");
    EXPECT_TRUE(table->isEditing());

    // A removal the edits cannot send (a refused list-info answer made them forget the lists)
    // gets no answer: it says so at once, not leaving the spinner's sheet over the screen.
    const QList<CloudListInfo> known = CollectListMgr::collectLisgMgr()->lists();
    CollectListMgr::collectLisgMgr()->removeAllLists();
    table->selectAll(true);
    pushed->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::Remove);
    EXPECT_EQ(shownTip(), "移出歌曲失败");
    finish();
    advance(1100);
    EXPECT_EQ(shownTip(), "");
    EXPECT_EQ(table->cellInfos().size(), 3);
    for (const CloudListInfo& list : known)
        CollectListMgr::collectLisgMgr()->addListInfo(list);
    pushed->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::Edit);

    table->selectAll(true);
    pushed->PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::Remove);
    EXPECT_EQ(shownTip(), "移出中，请稍候...");
    finish();
    EXPECT_TRUE(songsOf("歌单").isEmpty());
    EXPECT_EQ(shownTip(), "") << "the outcome takes the spinner down";
    EXPECT_FALSE(table->isEditing());
    EXPECT_TRUE(table->isHidden());
    EXPECT_TRUE(pushed->noMusicView());
    screen.topViewWillAppear();
    EXPECT_EQ(tiles(), (QStringList{"默认收藏 0", "歌单 0"}));
}

// A tap on the row of the song the engine holds pauses or plays it on through the engine's own
// toggle; the song restored at start, which no one has asked for yet, is played through the list.
TEST_F(CloudListsScreen, ATapOnTheHeldSongTogglesItOnTheEngineUnlessItWasOnlyRestored)
{
    InstalledFakePlayEngine engine;
    controller()->addNetCloctionList("歌单");
    finish();
    HDaddMusicData::getHDaddMusicDataInstance()->addMoreMusicsToCollectionListOnThread(
        {onlineSong("a - one", 1), onlineSong("b - two", 2)}, "歌单");
    finish();
    HDNetCollectionViewController& screen = open();
    screen.returnNextViewItemTag(1);
    ASSERT_TRUE(pushed);
    root()->addSubview(pushed->view());
    advance(300);
    const auto rows = pushed->tableView()->cellInfos();
    ASSERT_EQ(rows.size(), 2);
    auto held = std::make_shared<SongInfo>();
    held->setFileName(QStringLiteral("a - one"));
    engine.setCurPlaySongInfo(held);

    g_isFirstPlayLocalMusic = false;
    engine.playing = false;
    pushed->didClickRow(0, rows[0]);
    engine.playing = true;
    pushed->didClickRow(0, rows[0]);
    EXPECT_EQ(engine.calls(), (QStringList{"play", "pause"}));
    EXPECT_TRUE(engine.plays().isEmpty());

    g_isFirstPlayLocalMusic = true; // as the queue restored at start leaves it
    engine.playing = false;
    pushed->didClickRow(0, rows[0]);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.plays().isEmpty(); }));
    EXPECT_EQ(engine.plays().first().song->fileName(), "a - one");
    EXPECT_FALSE(g_isFirstPlayLocalMusic);
    EXPECT_EQ(engine.calls().count("play"), 1) << "the restored song was toggled";
}

// The list page's removal from a local list of its title, and the stop of the song that plays
// when it is the one removed.
TEST_F(CloudListsScreen, TheListPageRemovesRowsFromItsLocalListAndStopsTheirSong)
{
    const QString hash = hashText(7);
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName("晚上"));
    ASSERT_TRUE(ManageMusicPlayList::AddMusic(hash, "晚上", 1));
    ASSERT_TRUE(ManageMusicPlayList::AddMusic(hashText(8), "晚上", 1));
    auto file = std::make_shared<CloudListFile>();
    file->fileHash = QByteArray::fromHex(hash.toLatin1());
    file->fileName = "a - seven.mp3";
    HDnetCollectionPlaylistView listPage("晚上");
    listPage.reMoveMusic({std::make_shared<CellInfo>(file, QStringLiteral("a - seven"))});
    EXPECT_FALSE(ManageMusicPlayList::MusicIdIsInPlaylist(hash, "晚上"));
    EXPECT_TRUE(ManageMusicPlayList::MusicIdIsInPlaylist(hashText(8), "晚上"));

    FakePlayEngine engine;
    PlayEngine::setInstance(&engine);
    int asked = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(QStringLiteral("nextmusic"), this,
                                                               [&](const QString&, const QVariantMap&) { ++asked; });
    const SongInfoPtr current = onlineSong("a - seven", 7);
    engine.setCurPlaySongInfo(current);
    engine.mode = 1;
    RandomPlayQueue::randomPlayQueue()->initRandomPlayQueue({current, onlineSong("b - eight", 8)});
    listPage.removeItemFromList(onlineSong("b - eight", 8));
    EXPECT_EQ(asked, 0) << "another song: nothing";
    listPage.removeItemFromList(onlineSong("A - SEVEN", 7));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(engine.calls().contains("stop"));
    EXPECT_EQ(RandomPlayQueue::randomPlayQueue()->songs().size(), 1) << "random play forgets it";
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    RandomPlayQueue::reset();
    PlayEngine::setInstance(nullptr);
}
