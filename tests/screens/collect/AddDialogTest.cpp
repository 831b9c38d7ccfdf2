#include "CollectFixture.h"

#include "screens/collect/AddAlertListPage.h"
#include "screens/collect/AddAlertListTextFiledView.h"
#include "screens/collect/HDAddMusicAlertViewController.h"
#include "screens/collect/HDAlbumAddAlertViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TextField.h"

namespace {

class AddDialog : public CollectScreenTest {
protected:
    std::unique_ptr<HDAddMusicAlertViewController> open(const QList<SongInfoPtr>& rows)
    {
        auto dialog = std::make_unique<HDAddMusicAlertViewController>();
        dialog->setRemoveRequest([this](AddAlertBase*) { ++removals; });
        dialog->pushSongs(rows);
        dialog->showAddAlertView();
        advance(500);
        return dialog;
    }
    static void name(HDAddMusicAlertViewController& dialog, const QString& text)
    {
        dialog.secondtView()->tapRow(0);
        ui::TextField* field = dialog.alertplayListTextField()->addAlertplayListTextField();
        for (const QChar c : text)
            field->insertText(QString(c));
    }
    QList<SongInfoPtr> songs = {onlineSong("a - one", 1), onlineSong("b - two", 2)};
    int removals = 0;
};

} // namespace

TEST_F(AddDialog, ANewLocalListIsCreatedWithTheSongs)
{
    auto dialog = open(songs);
    savePng("add-dialog-kinds");
    dialog->firstView()->tapRow(0);
    ASSERT_TRUE(dialog->secondtView());
    EXPECT_EQ(dialog->secondtView()->rowTitle(0), "新建列表");
    EXPECT_EQ(dialog->secondtView()->selectRow(), -1); // no local lists yet: nothing marked

    name(*dialog, QStringLiteral("一二三四五六七八九十一二三四五六七八九十多余的字"));
    const QString typed = dialog->alertplayListTextField()->addAlertplayListTextField()->text();
    EXPECT_EQ(typed.size(), 20);
    EXPECT_TRUE(dialog->alertplayListTextField()->addAlertplayListTextField()->isClearButtonShown())
        << "the name being edited has a clear button";
    savePng("add-dialog-naming");
    dialog->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(ManageMusicPlayList::IsCreated(typed));
    QStringList held = localSongs(typed);
    held.sort();
    EXPECT_EQ(held, (QStringList{hashText(1), hashText(2)}));
    EXPECT_EQ(shownTip(), "添加2首歌曲");
    advance(1000);
    EXPECT_EQ(shownTip(), "");

    // The same name again is refused and the dialog stays; an existing list is marked first.
    auto again = open(songs);
    again->firstView()->tapRow(0);
    EXPECT_EQ(again->secondtView()->selectRow(), 1);
    name(*again, typed);
    again->clickAlertBtn(AddAlertBase::kOkTag);
    EXPECT_EQ(shownTip(), "列表已存在");
    EXPECT_EQ(removals, 1);
    // Cancel in the field marks the first list again; OK adds to it (nothing new: both are held).
    again->doTextFieldCancelReturn();
    EXPECT_EQ(again->localSelectRow(), 1);
    again->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(shownTip(), "添加0首歌曲");
}

TEST_F(AddDialog, CloudSideAddsToAListOrCreatesOneAndRefusesKnownNames)
{
    auto dialog = open(songs);
    dialog->firstView()->tapRow(1);
    EXPECT_EQ(dialog->netCollectionListArray(), QStringList{CloudMusicMenguData::kDefaultListName});
    savePng("add-dialog-cloud");
    name(*dialog, CloudMusicMenguData::kDefaultListName);
    dialog->clickAlertBtn(AddAlertBase::kOkTag);
    EXPECT_EQ(shownTip(), "列表已存在");

    // A 20-character name makes a list of its first 15; the songs follow once it exists.
    dialog->alertplayListTextField()->addAlertplayListTextField()->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    dialog->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(ownLists(), QStringList{"ABCDEFGHIJKLMNO"});
    EXPECT_EQ(songsOf("ABCDEFGHIJKLMNO"), (QStringList{"a - one.mp3", "b - two.mp3"}));
    EXPECT_EQ(shownTip(), "添加2首到网络收藏");

    // OK right away adds to the first list, the default one.
    auto toDefault = open({onlineSong("c - three", 3)});
    toDefault->firstView()->tapRow(1);
    toDefault->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(songsOf(CloudMusicMenguData::kDefaultListName), QStringList{"c - three.mp3"});
}

TEST_F(AddDialog, LoggedOutCloudSideShowsTheHintAndOkOnlyCloses)
{
    logout();
    auto dialog = open(songs);
    dialog->firstView()->tapRow(1);
    ASSERT_TRUE(dialog->loginHint());
    EXPECT_EQ(dialog->loginHint()->text(), "请先登录Mubix帐号");
    const int before = service.requestCount(kPath);
    dialog->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(service.requestCount(kPath), before);
}

TEST_F(AddDialog, AlbumDialogCreatesAListNamedAfterTheTitleWithinTheCapacity)
{
    auto album = [this](const QString& title, const QList<SongInfoPtr>& rows) {
        auto dialog = std::make_unique<HDAlbumAddAlertViewController>(title);
        dialog->setRemoveRequest([this](AddAlertBase*) { ++removals; });
        dialog->pushSongs(rows);
        dialog->showAddAlertView();
        return dialog;
    };
    // Local (marked at first): a list named after the title with every song.
    auto local = album(QStringLiteral("专辑"), songs);
    local->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(localSongs("专辑").size(), 2);

    // Cloud: an 18-character title names the list by its first 15.
    auto toCloud = album(QStringLiteral("123456789012345678"), songs);
    toCloud->firstView()->tapRow(1);
    EXPECT_EQ(toCloud->selectRow(), 1);
    toCloud->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(ownLists(), QStringList{"123456789012345"});
    EXPECT_EQ(songsOf("123456789012345").size(), 2);

    // Beyond the capacity of 1000 songs: the notice, and nothing is created.
    QList<SongInfoPtr> many;
    for (int i = 0; i < 999; ++i)
        many.append(onlineSong(QStringLiteral("s%1").arg(i), 100 + i));
    auto tooMany = album(QStringLiteral("太多"), many);
    tooMany->FirstTableVieReturnClickRowTag(1);
    tooMany->clickAlertBtn(AddAlertBase::kOkTag);
    finish();
    EXPECT_EQ(notices.count(CloudMusicMenguData::kSizeLimit), 1);
    EXPECT_EQ(ownLists(), QStringList{"123456789012345"});
    EXPECT_EQ(removals, 3);
}

// The name field's 取消 is drawn inside its 50 x 35 button with room on both sides, not out to
// (or past) the edges of its box.
TEST_F(AddDialog, TheNameFieldsCancelFitsItsBox)
{
    AddAlertListTextFiledView field(QRectF(0, 0, 382, 46));
    ui::Button* cancel = field.cancelBtn();
    ASSERT_EQ(cancel->frame().size(), QSizeF(50, 35));
    constexpr qreal scale = 2;
    const QImage shown = ui::Renderer::render(cancel, scale);
    // The text's dark ink, within the box's outline (which is drawn in the same ink).
    int left = shown.width();
    int right = -1;
    for (int y = int(4 * scale); y < shown.height() - int(4 * scale); ++y)
        for (int x = int(2 * scale); x < shown.width() - int(2 * scale); ++x)
            if (qGray(shown.pixel(x, y)) < 128 && qAlpha(shown.pixel(x, y)) > 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_GE(left / scale, 5) << "the text reaches the left edge";
    EXPECT_LE(right / scale, 45) << "the text reaches the right edge";
}
