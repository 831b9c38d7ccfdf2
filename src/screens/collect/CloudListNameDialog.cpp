/*
 * Asks for a cloud list name and sends it to the cloud list controller as a new list or a rename.
 * OK and Return both end in clickAlertBtn, which cuts and checks the name, asks for the dialog's
 * removal and only then starts the edit. A rename is also passed to the head image data.
 */
#include "screens/collect/CloudListNameDialog.h"

#include "cloud/CloudMusicMenguData.h"
#include "commonview/RootScreen.h"
#include "screens/collect/AddAlertListTextFiledView.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

CloudListNameDialog::CloudListNameDialog(int ownIndex, const QString& oldName)
    : AddAlertBase(ownIndex < 0 ? QStringLiteral("新建列表") : QStringLiteral("重命名列表"))
    , m_ownIndex(ownIndex)
    , m_oldName(oldName)
{
    m_nameField = new AddAlertListTextFiledView(QRectF(0, 90, kPanelWidth, 46));
    m_nameField->cancelBtn()->setHidden(true);
    m_nameField->addAlertplayListTextField()->setText(isRename() ? oldName : QString());
    m_nameField->setOnReturn([this](const QString&) { clickAlertBtn(kOkTag); });
    bodyImageView()->addSubview(m_nameField);
}

void CloudListNameDialog::showAddAlertView()
{
    if (ui::View* root = RootScreen::view(); root && view())
        root->addSubview(view());
    m_nameField->addAlertplayListTextField()->becomeFirstResponder();
}

void CloudListNameDialog::clickAlertBtn(int tag)
{
    if (tag == kCancelTag)
        return hideAddAlertView();
    // Cut before the checks, since the field takes 20 characters: an 18-character name is compared
    // by its first 15.
    const QString name = cut(m_nameField->addAlertplayListTextField()->text(), kCloudNameMax);
    if (name.trimmed().isEmpty())
        return;
    // Has to precede the duplicate check, which would find the list's own name and refuse it.
    if (isRename() && name == m_oldName)
        return hideAddAlertView();
    rebuildNetNames();
    if (netCollectionListArray().contains(name))
        return showTip(QStringLiteral("列表已存在"));
    m_nameField->addAlertplayListTextField()->resignFirstResponder();
    // Members are still read below, so the owner's removal request must not delete the dialog on
    // the spot.
    hideAddAlertView();
    const auto controller = CloudMusicMenguData::CloudMusicMenu();
    if (!isRename())
        return controller->addNetCloctionList(name);
    const auto own = controller->CustomList();
    // The index dates from the opening of the dialog; if the lists have become fewer since, the
    // rename is dropped.
    if (m_ownIndex >= own.size())
        return;
    controller->reNameNetCloctionList(m_oldName, name, qint32(own[m_ownIndex].listOrderWeight));
    HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->reNameCollectionListItem(m_oldName, name);
}
