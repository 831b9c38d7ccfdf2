#include "ui/UiFixture.h"

#include "../ShownTips.h"
#include "commonview/HDSearchSimpleTableView.h"
#include "commonview/PageHeadView.h"
#include "onlinelist/HDDataItem.h"
#include "onlinelist/NetListTypeTable.h"
#include "screens/search/HDSearchMusicViewController.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"

namespace {

class SongResultsTip : public UiFixture {
protected:
    void TearDown() override
    {
        page.reset();
        HDaddMusicData::resetInstance();
        settleWork();
        UiFixture::TearDown();
    }

    TempHome home;
    std::shared_ptr<HDSearchMusicViewController> page;
};

} // namespace

// Play later, add to list and download with no song chosen show the add worker's
// "你还没选择歌曲" over the root screen for a second; the page stays in edit mode.
TEST_F(SongResultsTip, ActionsWithNothingChosenShowTheAddWorkersTipForASecond)
{
    page = std::make_shared<HDSearchMusicViewController>(QStringLiteral("歌曲"));
    page->view()->setFrame(0, 0, 769, 673);
    root()->addSubview(page->view());
    HDDataItem item;
    item.data = NetListTypeTable::tokenData(
        18, R"({"status":1,"songcount":1,"songdata":[{"filename":"Singer - Found","hash":"H1","singer":"Singer"}]})");
    page->didReceiveData(&item);
    QApplication::processEvents();
    page->PageHeadViewTypeButtonTouhcUpInside(page->normalBar(), nullptr, 5);
    for (int type : {1, 2, 10}) {
        page->PageHeadViewTypeButtonTouhcUpInside(page->editBar(), nullptr, type);
        EXPECT_EQ(shownTipTexts(root()), QStringList{QStringLiteral("你还没选择歌曲")}) << type;
        EXPECT_EQ(workerTipForASecond(*clock, QStringLiteral("你还没选择歌曲")), "") << type;
        EXPECT_TRUE(page->tableView()->isEditing()) << type;
    }
}

// Both header bars keep 30 points at their ends after a turn of the screen either way, whatever
// spacing style the turn gives them.
TEST_F(SongResultsTip, TheHeaderBarsKeepTheirEndsAfterATurn)
{
    page = std::make_shared<HDSearchMusicViewController>(QStringLiteral("歌曲"));
    root()->addSubview(page->view());
    const struct {
        const char* name;
        std::function<void()> turn;
    } turns[] = {
        {"to landscape", [this] { page->relayoutLanscape(); }},
        {"to portrait", [this] { page->relayoutPortrait(); }},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.name);
        t.turn();
        for (PageHeadView* bar : {page->normalBar(), page->editBar()}) {
            EXPECT_EQ(bar->leftSpace(), 30);
            EXPECT_EQ(bar->rightSpace(), 30);
        }
        const ui::Button* edit = page->normalBar()->getButtonWithType(5);
        const ui::Button* playAll = page->normalBar()->getButtonWithType(9);
        ASSERT_TRUE(edit && playAll);
        EXPECT_EQ(edit->frame().x(), 30);
        EXPECT_EQ(page->normalBar()->width() - playAll->frame().right(), 30);
    }
}
