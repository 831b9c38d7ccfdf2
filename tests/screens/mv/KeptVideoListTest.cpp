#include "MVScreenFixture.h"

#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "commonview/HDdelectAlertView.h"
#include "foundation/MXCommonTools.h"
#include "screens/mv/HDMVCacheTableView.h"
#include "screens/mv/HDMVListViewController.h"
#include "screens/mv/HDMVTabView.h"
#include "settings/ConfigProtocol.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace {

// Three kept videos, the oldest first in the store, each with its file in the MV folder.
void keepThree()
{
    QDir().mkpath(MXCommonTools::MVFileDir());
    for (const char* name : {"one", "two", "three"}) {
        MVList v;
        v.filename = QString::fromLatin1(name);
        v.hash = QStringLiteral("cat-%1").arg(QLatin1String(name));
        const QString mvHash = QStringLiteral("file%1").arg(QLatin1String(name));
        QFile f(MXCommonTools::MVFilePath(mvHash));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("video");
        ASSERT_TRUE(MVPersistence::shareInstance()->addMVItem(v, mvHash));
    }
}

} // namespace

// The MV tab shows the kept count under "缓存MV", opens the kept list from the saved entry, and
// deleting the middle video removes exactly its row, store entry and file, and the count follows.
TEST_F(MVScreenTest, TheKeptListDeletesOneVideoAndTheTabCountFollows)
{
    keepThree();
    ConfigProtocol::setMVIndex(5);
    auto tab = std::make_shared<HDMVTabView>(QStringLiteral("MV"));
    window->rootView()->addSubview(tab->view());
    tab->view()->setFrame(0, 0, 949, 673);
    tab->initView();
    EXPECT_EQ(tab->secondView()->cellOnIndex(5)->txtTip(), QStringLiteral("3首"));
    HDMVCacheTableView* list = tab->contentController()->cacheTableView();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->cellItems().size(), 3);
    EXPECT_EQ(list->cellItems().at(1).filename, QStringLiteral("two"));
    EXPECT_TRUE(list->noMVView()->isHidden());

    list->setEditStation(true);
    list->deleteOneMV(1);
    ASSERT_TRUE(list->deleteAlertView());
    EXPECT_EQ(list->deleteAlertView()->MessageLabel()->text(), QStringLiteral("是否删除two"));
    list->doDelectAlertViewOkBtn(nullptr);
    ASSERT_EQ(list->cellItems().size(), 2);
    EXPECT_EQ(list->cellItems().at(0).filename, QStringLiteral("three"));
    EXPECT_EQ(list->cellItems().at(1).filename, QStringLiteral("one"));
    EXPECT_FALSE(QFile::exists(MXCommonTools::MVFilePath(QStringLiteral("filetwo"))));
    EXPECT_TRUE(QFile::exists(MXCommonTools::MVFilePath(QStringLiteral("fileone"))));
    EXPECT_EQ(MVPersistence::shareInstance()->mvItemCount(), 2);
    EXPECT_EQ(tab->secondView()->cellOnIndex(5)->txtTip(), QStringLiteral("2首"));

    list->deleteAllMV();
    list->doDelectAlertViewCancelBtn(nullptr);
    EXPECT_EQ(MVPersistence::shareInstance()->mvItemCount(), 2);
    list->deleteAllMV();
    list->doDelectAlertViewOkBtn(nullptr);
    EXPECT_TRUE(list->cellItems().isEmpty());
    EXPECT_EQ(tab->secondView()->cellOnIndex(5)->txtTip(), QStringLiteral("0首"));
    EXPECT_FALSE(list->noMVView()->isHidden());
    ASSERT_TRUE(window->savePng(output(QStringLiteral("MVKeptListEmpty.png"))));
}

// A kept video whose hash from the store is not a plain name never reaches a path outside the
// MV folder when it is deleted.
TEST_F(MVScreenTest, AKeptRowWithAPathInItsHashDeletesNothingOutside)
{
    const QString outside = QDir(MXCommonTools::MVFileDir()).absoluteFilePath(QStringLiteral("../victim.mp4"));
    QDir().mkpath(MXCommonTools::MVFileDir());
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    MVList v;
    v.filename = QStringLiteral("odd");
    v.hash = QStringLiteral("cat-odd");
    ASSERT_TRUE(MVPersistence::shareInstance()->addMVItem(v, QStringLiteral("../victim")));
    HDMVCacheTableView list(QRectF(0, 0, 600, 600));
    list.addCellInfos();
    list.deleteOneMV(0);
    list.doDelectAlertViewOkBtn(nullptr);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(MVPersistence::shareInstance()->mvItemCount(), 0);
}
