#include "ui/UiFixture.h"

#include "../ShownTips.h"
#include "catalogue/TestPicture.h"
#include "commonview/SearchResultSingerCell.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "commonview/HDSearchSimpleTableView.h"
#include "commonview/PageHeadView.h"
#include "onlinelist/HDDataItem.h"
#include "onlinelist/NetListTypeTable.h"
#include "screens/search/HDSearchMusicViewController.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/SettleWork.h"
#include "platform/AppThreads.h"
#include "support/TempHome.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {

class SongResultsTip : public UiFixture {
protected:
    void TearDown() override
    {
        page.reset();
        HDaddMusicData::resetInstance();
        settleWork();
        // The singer's picture is read from the home's cache on a thread of its own, which a busy
        // machine may run after the page went: it ends before the home does.
        platform::AppThreads::joinAll();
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

// The singer picture source's answer, handed to the page directly, shows in the singer header
// when it names the singer found, and nowhere when it names another.
TEST_F(SongResultsTip, ASingerPictureHandedOverShowsOnlyForTheSingerFound)
{
    // The page asks for the singer's own picture too: at an address where nothing listens.
    int port = 0;
    {
        FakeService gone;
        port = gone.port();
    }
    ServiceHost::setOverride(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        settleWork();
        ServiceHost::setOverride(QString());
    });
    const struct {
        const char* name;
        QString singer;
        bool shown;
    } answers[] = {
        {"another singer", QStringLiteral("Other"), false},
        {"the singer found", QStringLiteral("Singer"), true},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        // No picture held from before: the header starts on its placeholder.
        SingerMessageViewHeadImageData::getHeadImageDataInstance()->setSingerHeadImageData();
        page = std::make_shared<HDSearchMusicViewController>(QStringLiteral("歌曲"));
        page->view()->setFrame(0, 0, 769, 673);
        root()->addSubview(page->view());
        HDDataItem item;
        item.data = NetListTypeTable::tokenData(
            18, R"({"status":1,"songcount":1,"singerdata":[{"singer":"Singer","singerid":7,"songcount":1,)"
                R"("albumcount":2}],"songdata":[{"filename":"Singer - Found","hash":"H1","singer":"Singer"}]})");
        page->didReceiveData(&item);
        QApplication::processEvents();
        ASSERT_TRUE(page->tableView()->isSinger());
        ui::TableViewCell* header = page->tableView()->m_tableView()->cellForRow(ui::IndexPath{0, 0});
        ASSERT_TRUE(header);
        auto* picture = qobject_cast<ui::ImageView*>(header->contentView()->viewWithTag(SearchResultSingerCell::kSingerViewTag));
        ASSERT_TRUE(picture);
        page->respondGetSingerHeadImageSuccess(QVariantList{a.singer, pngBytes(8, Qt::darkCyan)});
        settleWork();
        QApplication::processEvents();
        const QImage shown = picture->image();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::darkCyan), a.shown);
        page->view()->removeFromSuperview();
    }
}
