/*
 * Lets the user add songs to a local or a cloud list in two steps: a page with the two kinds, then
 * a page with the lists of the chosen kind. The tapped kind is kept in m_selectRow, where 0 means
 * local, and the tapped list row in m_localSelectRow, where 0 means a new list. OK and the field's
 * Return both reach clickAlertBtn, which reads these two numbers to pick one of four actions.
 * Pages and the name field are removed at once but deleted later, because the taps that replace
 * them run inside their own handlers.
 */
#include "screens/collect/HDAddMusicAlertViewController.h"

#include "account/LoginFlags.h"
#include "commonview/AlertPanelMotion.h"
#include "commonview/RootScreen.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "screens/collect/AddAlertListPage.h"
#include "screens/collect/AddAlertListTextFiledView.h"
#include "screens/collect/HDaddMusicData.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"

namespace {
// Filled here when no local screen has filled them yet (the sheet of the now-playing screen may
// open first after a start).
QStringList localNames() { return MyMusicData::mubixMusicListFilled(); }
} // namespace

HDAddMusicAlertViewController::HDAddMusicAlertViewController()
    : AddAlertBase(QStringLiteral("收藏"))
{
    switchFirstViewAndSecondViewWithTag(1);
}

void HDAddMusicAlertViewController::showAddAlertView()
{
    ui::View* root = RootScreen::view();
    // Without a root screen or a view nothing is shown and no animation starts.
    if (!root || !view())
        return;
    root->addSubview(view());
    AlertPanelMotion::dropIn(view(), bodyImageView());
}

namespace {
// Pages go later: the tap that replaces a page runs inside that page's own handler.
void dropLater(ui::View* view)
{
    if (!view)
        return;
    view->removeFromSuperview();
    view->deleteLater();
}
} // namespace

void HDAddMusicAlertViewController::dropPages()
{
    dropLater(m_firstView);
    dropLater(m_secondView);
    dropLater(m_loginHint);
}

// Tag 1 shows the kinds and tag 2 the lists of the chosen kind; other tags do nothing. The old
// pages go first, so one page at a time is on the panel.
void HDAddMusicAlertViewController::switchFirstViewAndSecondViewWithTag(int tag)
{
    if (tag == 1) {
        dropPages();
        m_firstView = new AddAlertListPage(pageArea(), {}, AddAlertListPage::Kinds);
        m_firstView->setOnRow([this](int row) { FirstTableVieReturnClickRowTag(row); });
        bodyImageView()->addSubview(m_firstView);
        return;
    }
    if (tag != 2)
        return;
    // Matches the row a fresh Lists page marks, so OK without a tap on the page takes the first
    // list.
    m_localSelectRow = 1;
    dropPages();
    QStringList names;
    if (m_selectRow == 0) {
        names = localNames();
    } else if (!isLoginSucceed) {
        // The hint takes the place of the list page, so there are no rows to tap.
        m_loginHint = new ui::Label(pageArea());
        m_loginHint->setText(QStringLiteral("请先登录Mubix帐号"));
        m_loginHint->setFont(UIFontMXFont::MXFontWithSize(16));
        m_loginHint->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#3a3a3a")));
        m_loginHint->setTextAlignment(Qt::AlignCenter);
        m_loginHint->setBackgroundColor(Qt::transparent);
        bodyImageView()->addSubview(m_loginHint);
        return;
    } else {
        // Must run before the names are read, as it refreshes the array that the page and
        // clickAlertBtn both use.
        rebuildNetNames();
        names = netCollectionListArray();
    }
    m_secondView = new AddAlertListPage(pageArea(), names, AddAlertListPage::Lists);
    m_secondView->setOnRow([this](int row) { SecondTableViewReturnClickRowTag(row); });
    bodyImageView()->addSubview(m_secondView);
}

// The kind has to be stored first, since the switch reads it to choose the names.
void HDAddMusicAlertViewController::FirstTableVieReturnClickRowTag(int row)
{
    m_selectRow = row;
    switchFirstViewAndSecondViewWithTag(2);
}

void HDAddMusicAlertViewController::SecondTableViewReturnClickRowTag(int row)
{
    m_localSelectRow = row;
    if (row == 0) {
        // An earlier field is dropped first, so at most one is on the panel. The new one starts at
        // y = 55, the top of the page area, and so covers the create row.
        dropLater(m_nameField);
        m_nameField = new AddAlertListTextFiledView(QRectF(0, 55, kPanelWidth, 46));
        m_nameField->setOnReturn([this](const QString& text) { doReturnKey(text); });
        m_nameField->setOnCancel([this] { doTextFieldCancelReturn(); });
        bodyImageView()->addSubview(m_nameField);
        m_nameField->addAlertplayListTextField()->becomeFirstResponder();
    }
    if (m_nameField)
        m_nameField->addAlertplayListTextField()->setText(QString());
}

// Runs inside the field's own cancel button, hence the delayed deletion. The row returns to 1
// together with the page's mark; if there are no local lists, 1 is out of range and OK adds
// nothing.
void HDAddMusicAlertViewController::doTextFieldCancelReturn()
{
    m_localSelectRow = 1;
    if (m_nameField) {
        m_nameField->addAlertplayListTextField()->resignFirstResponder();
        dropLater(m_nameField);
    }
    if (m_secondView)
        m_secondView->reFreshAddAlertSecondTableViewForCancelTextField();
}

// The text is not needed here, because clickAlertBtn reads it from the field again through
// fieldText.
void HDAddMusicAlertViewController::doReturnKey(const QString&) { clickAlertBtn(kOkTag); }

// Also takes the focus from the field, which ends editing before the text is read. Without a field
// the result is a null text, which both callers turn away.
QString HDAddMusicAlertViewController::fieldText() const
{
    if (!m_nameField)
        return {};
    ui::TextField* field = m_nameField->addAlertplayListTextField();
    field->resignFirstResponder();
    return field->text();
}

void HDAddMusicAlertViewController::clickAlertBtn(int tag)
{
    if (tag == kCancelTag)
        return hideAddAlertView();
    if (m_selectRow == 0) {
        if (m_localSelectRow == 0)
            return addPlayListWithTextFieldText(fieldText());
        // Read again at the tap, so the range check guards against a list that has become shorter
        // since the page was built. Row 3 stands for names[2] because row 0 is the create row.
        const QStringList names = localNames();
        if (m_localSelectRow >= 1 && m_localSelectRow <= names.size())
            doReturnselectLocalSelectRow(names[m_localSelectRow - 1]);
        return;
    }
    if (m_localSelectRow == 0)
        return AddNetCollectionListName(fieldText());
    const QStringList names = netCollectionListArray();
    // With no cloud names there is nothing to add to, so OK closes the dialog as Cancel does.
    if (names.isEmpty())
        return hideAddAlertView();
    if (m_localSelectRow >= 1 && m_localSelectRow <= names.size())
        doReturnselectNetCollectionListSelectRow(names[m_localSelectRow - 1]);
}

void HDAddMusicAlertViewController::addPlayListWithTextFieldText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // Cut before the check, so that the name looked up is exactly the one that would be created.
    const QString name = cut(text, kLocalNameMax);
    if (ManageMusicPlayList::IsCreated(name))
        return showTip(QStringLiteral("列表已存在"));
    createPlayList(name);
}

void HDAddMusicAlertViewController::AddNetCollectionListName(const QString& text)
{
    const QString name = cut(text, kCloudNameMax);
    if (name.isEmpty())
        return;
    // Compares with the names read when the list page was built; they are not refreshed here.
    if (netCollectionListArray().contains(name))
        return showTip(QStringLiteral("列表已存在"));
    // The dialog is still used on the next line, so the removal request must leave the object
    // alive.
    hideAddAlertView();
    waitForCloudList(name);
}

void HDAddMusicAlertViewController::doReturnselectLocalSelectRow(const QString& name)
{
    // The worker gets the songs before removal is requested, because they are read from this
    // dialog.
    HDaddMusicData::getHDaddMusicDataInstance()->onClickOKBtnToAddMusicToLocalCollectionOnThread(addMusicObjectArray(),
                                                                                                 name);
    hideAddAlertView();
}
