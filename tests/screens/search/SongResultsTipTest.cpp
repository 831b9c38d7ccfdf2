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
