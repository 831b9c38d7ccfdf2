/*
 * Puts a whole online list into a new list that takes the title given at creation, using a
 * one-page dialog. A row tap only stores the row; the OK tap makes clickAlertBtn choose between
 * the local path (row 0) and the cloud path, which needs a login. Both paths shorten the title,
 * turn down a name that already exists and leave the creation itself to AddAlertBase.
 */
#include "screens/collect/HDAlbumAddAlertViewController.h"

#include "account/LoginFlags.h"
#include "account/NetUserInfo.h"
#include "account/UserOpBLL.h"
#include "cloud/CloudMusicMenguData.h"
#include "commonview/RootScreen.h"
#include "library/ManageMusicPlayList.h"
#include "platform/NotificationCenter.h"
#include "screens/collect/AddAlertListPage.h"
#include "ui/ImageView.h"

HDAlbumAddAlertViewController::HDAlbumAddAlertViewController(const QString& albumTitle)
    : AddAlertBase(QStringLiteral("专辑收藏到..."))
    , m_albumTitle(albumTitle)
{
    m_firstView = new AddAlertListPage(pageArea(), {}, AddAlertListPage::KindMarks);
    m_firstView->setOnRow([this](int row) { FirstTableVieReturnClickRowTag(row); });
    bodyImageView()->addSubview(m_firstView);
}

void HDAlbumAddAlertViewController::showAddAlertView()
{
    if (ui::View* root = RootScreen::view(); root && view())
        root->addSubview(view());
}

void HDAlbumAddAlertViewController::clickAlertBtn(int tag)
{
    if (tag == kCancelTag)
        return hideAddAlertView();
    if (m_selectRow == 0)
        return addPlayListWithTextFieldText(m_albumTitle);
    if (!isLoginSucceed) {
        hideAddAlertView();
        return showTip(QStringLiteral("请先登录Mubix帐号"));
    }
    // Has to come before the next call, whose duplicate check reads the names in
    // netCollectionListArray().
    rebuildNetNames();
    AddNetCollectionListName(m_albumTitle);
}

void HDAlbumAddAlertViewController::addPlayListWithTextFieldText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    const QString name = cut(text, kLocalNameMax);
    if (ManageMusicPlayList::IsCreated(name)) {
        hideAddAlertView();
        return showTip(QStringLiteral("列表已存在"));
    }
    createPlayList(name);
}

void HDAlbumAddAlertViewController::AddNetCollectionListName(const QString& text)
{
    const QString name = cut(text, kCloudNameMax);
    if (name.isEmpty())
        return;
    if (netCollectionListArray().contains(name)) {
        hideAddAlertView();
        return showTip(QStringLiteral("列表已存在"));
    }
    hideAddAlertView();
    const qint32 capacity = UserOpBLL::shareUserInfo().userCloudCount();
    const quint64 wanted = quint64(CloudMusicMenguData::CloudMusicMenu()->usedCount()) + addMusicObjectArray().size();
    // A capacity of -1 means no limit. Otherwise the songs already stored plus the new ones must
    // fit: with 95 used, 10 to add and a capacity of 100, 105 > 100 posts kSizeLimit and no list
    // is made.
    if (capacity != -1 && wanted > quint64(quint32(capacity))) {
        platform::NotificationCenter::defaultCenter()->post(CloudMusicMenguData::kSizeLimit);
        return;
    }
    waitForCloudList(name);
}
