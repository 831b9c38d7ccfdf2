/*
 * Builds the list name dialog, reads the typed name and applies it as a creation or a rename. The
 * caller sets the list kind first, then the mode, which adds the text field, and then shows the
 * dialog. The OK button, and in create mode the return key, lead to applyName, which rejects blank
 * text, cuts long names and passes the rest to the local or the cloud path. Both paths hide the
 * dialog once they have run through.
 */
#include "screens/local/AlertForCreateItem.h"

#include "cloud/CloudMusicMenguData.h"
#include "commonview/RootScreen.h"
#include "commonview/WidgetArtwork.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "platform/NotificationCenter.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalScreensLog.h"
#include "screens/local/LocalTips.h"
#include "screens/local/PlayListTextFiledView.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QtMath>

namespace {

constexpr qreal kBodyWidth = 382;
constexpr qreal kBodyHeight = 212;
constexpr qreal kBodyTop = 72;
constexpr qreal kScreenShort = 768;
constexpr qreal kScreenLong = 1024;

// Shared by all dialogs and empty until setCloudCoverRenamer installs a function.
std::function<void(const QString&, const QString&)> g_cloudCoverRenamer;

QImage art(const char* name) { return WidgetArtwork::named(QString::fromLatin1(name)); }

bool cloudNameTaken(const QString& name)
{
    // The comparison is exact, so names that differ only in case or in spaces count as different.
    for (const auto& list : CloudMusicMenguData::CloudMusicMenu()->getCustomList()) {
        if (list.listName == name)
            return true;
    }
    return false;
}

} // namespace

AlertForCreateItem::AlertForCreateItem(const QString& title)
    : m_title(title)
{
    ui::View* root = RootScreen::view();
    // Without a root screen the dialog takes the landscape size, 1024 x 768.
    const qreal w = root ? root->width() : kScreenLong;
    const qreal h = root ? root->height() : kScreenShort;
    m_view = new ui::View(QRectF(0, 0, w, h));
    m_blackBg = new ui::View(QRectF(0, 0, w, h));
    // Black at 153 of 255, which is 60 percent opaque, dims the screen behind the dialog. It is
    // added before the body so that it lies beneath it.
    m_blackBg->setBackgroundColor(QColor(0, 0, 0, 153));
    m_blackBg->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_view->addSubview(m_blackBg);
    m_body = new ui::ImageView(art("alertForCreaterBgImage.png"));
    m_body->setFrame((w - kBodyWidth) / 2, kBodyTop, kBodyWidth, kBodyHeight);
    // The buttons and the text field are subviews of this picture, so it has to take part in touch
    // handling.
    m_body->setUserInteractionEnabled(true);
    m_body->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    m_view->addSubview(m_body);
    auto* head = new ui::ImageView(art("alertForCreaterHeadImage.png"));
    head->setFrame(0, 0, kBodyWidth, 55);
    m_body->addSubview(head);
    auto* headTag = new ui::ImageView(art("alertHeadAddTagImageForTextFiledAlert.png"));
    headTag->setFrame(51, 0, 90, 55);
    m_body->addSubview(headTag);
    m_headLable = new ui::Label(QRectF(151, 10, 180, 35));
    m_headLable->setFont(ui::Font::systemFont(18));
    m_headLable->setTextColor(Qt::white);
    m_headLable->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_body->addSubview(m_headLable);
    // Both buttons report to clickAlertBtn and differ only by tag: 0 for OK, 1 for cancel. The
    // inner lambda copies the tag, because it is called long after this constructor has returned.
    const auto button = [this](const QRectF& frame, const char* normal, const char* click, int tag) {
        auto* b = new ui::Button(frame);
        b->setBackgroundImage(art(normal));
        b->setBackgroundImage(art(click), ui::Control::Highlighted);
        b->setTag(tag);
        b->addTarget(ui::Control::TouchUpInside, [this, tag] { clickAlertBtn(tag); }, this);
        m_body->addSubview(b);
        return b;
    };
    m_ok = button(QRectF(145, 143, 102, 40), "alertForCreateOkNomal.png", "alertForCreateOkClick.png", 0);
    m_cancel = button(QRectF(257, 143, 102, 40), "alertForCreateCancelNomal.png", "alertForCreateCancelClick.png", 1);
    ui::EscapeKey::answerWith(m_cancel);
}

AlertForCreateItem::~AlertForCreateItem()
{
    // The dialog deletes its own view tree, shown or not. The guarded pointer reads null if the
    // view was already destroyed elsewhere, which prevents a second delete.
    if (m_view) {
        m_view->removeFromSuperview();
        delete m_view.data();
    }
}

void AlertForCreateItem::setCloudCoverRenamer(std::function<void(const QString&, const QString&)> renamer)
{
    g_cloudCoverRenamer = std::move(renamer);
}

QString AlertForCreateItem::defaultName(int listType)
{
    // A kind other than LocalList takes the cloud pattern and is checked against the cloud lists.
    const QString pattern = listType == LocalList ? QStringLiteral("新建本地列表%1") : QStringLiteral("新建网络列表%1");
    // Counts up from 1 until a name is free: with numbers 1 and 3 taken it returns number 2, so
    // gaps are filled first.
    for (int i = 1;; ++i) {
        const QString name = pattern.arg(i);
        const bool taken = listType == LocalList ? ManageMusicPlayList::IsCreated(name) : cloudNameTaken(name);
        if (!taken)
            return name;
    }
}

void AlertForCreateItem::setHeadTagAddImageView(int mode)
{
    // The mode is stored even when it is neither Create nor Rename. Such a mode gets no text
    // field, and the OK button then does nothing.
    m_alertType = mode;
    if (mode != Create && mode != Rename)
        return;
    m_headLable->setText(mode == Rename ? QStringLiteral("重命名列表") : QStringLiteral("新建列表"));
    m_field = new PlayListTextFiledView(QRectF(23, 85, 336, 45));
    // A rename starts from the current name, a creation from the first free default name, which is
    // why the list kind must already be set.
    m_field->playListTextField()->setText(mode == Rename ? m_title : defaultName(m_listType));
    // Only create mode gets a return handler; a rename is applied through the OK button.
    if (mode == Create)
        m_field->setReturnHandler([this](const QString& text) { doReturnKey(text); });
    m_body->addSubview(m_field);
}

void AlertForCreateItem::showCreateAlerView()
{
    ui::View* root = RootScreen::view();
    if (!root) {
        qCWarning(lcLocalScreens) << "no root screen for the list name dialog";
        return;
    }
    // The field takes the keyboard only when the user taps it.
    root->addSubview(m_view);
}

void AlertForCreateItem::hideAlertForCreaterItem()
{
    // The view is only detached, not deleted, so the same dialog can be shown again.
    if (m_view)
        m_view->removeFromSuperview();
}

void AlertForCreateItem::placeBody(qreal width, qreal height)
{
    if (!m_blackBg)
        return;
    // The body is placed last, since resizing its parent can shift it through its flexible
    // margins. It keeps its top at 72 in both orientations; its x is 321 for a width of 1024 and
    // 193 for 768.
    m_view->setFrame(0, 0, width, height);
    m_blackBg->setFrame(m_view->frame());
    m_body->setFrame(qFloor((width - kBodyWidth) / 2), kBodyTop, kBodyWidth, kBodyHeight);
}

void AlertForCreateItem::setAlertFramePortrait() { placeBody(kScreenShort, kScreenLong); }

void AlertForCreateItem::setAlertFrameLanscape() { placeBody(kScreenLong, kScreenShort); }

void AlertForCreateItem::clickAlertBtn(int tag)
{
    if (tag == 1) {
        hideAlertForCreaterItem();
        return;
    }
    // The field is null until setHeadTagAddImageView has run with Create or Rename.
    if (tag == 0 && m_field)
        applyName(m_field->playListTextField()->text());
}

void AlertForCreateItem::doReturnKey(const QString& text) { applyName(text); }

void AlertForCreateItem::applyName(const QString& text)
{
    // A blank name changes nothing and leaves the dialog open for another try.
    if (text.trimmed().isEmpty())
        return;
    // The name keeps its own spaces; trimming only tells a blank name.
    const QString name = text.left(kMaxLength);
    if (m_listType == LocalList)
        applyLocalName(name);
    else
        applyCloudName(name);
}

void AlertForCreateItem::applyLocalName(const QString& name)
{
    const auto center = platform::NotificationCenter::defaultCenter();
    // A name that already exists skips the whole block: no list is changed, no notice is posted,
    // and the dialog just closes. This also covers a rename that leaves the name as it was.
    if (!ManageMusicPlayList::IsCreated(name)) {
        if (m_alertType == Create) {
            if (!ManageMusicPlayList::CreateMusicListWithName(name)) {
                qCWarning(lcLocalScreens) << "could not create the play list";
                HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(LocalTips::kListNotCreated);
            }
            MyMusicData::setmubixmusicList();
            center->post(QStringLiteral("nofication_for_refreshLocalPlayList"));
        } else if (m_alertType == Rename && ManageMusicPlayList::ReListName(name, m_title)) {
            MyMusicData::setmubixmusicList();
            // Carries both names, so that an observer can match the list it knows by its old name.
            center->post(QStringLiteral("LocalColletionItemRenameNotify"),
                         {{QStringLiteral("newName"), name}, {QStringLiteral("oldName"), m_title}});
            center->post(QStringLiteral("nofication_for_refreshLocalPlayList"));
        } else if (m_alertType == Rename) {
            // Reached only after ReListName was tried in the branch above and returned false.
            qCWarning(lcLocalScreens) << "the play list was not renamed";
            HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(LocalTips::kListNotRenamed);
        }
    }
    hideAlertForCreaterItem();
}

void AlertForCreateItem::applyCloudName(const QString& name)
{
    // The default list's name is reserved. A reserved or taken name returns before the hide call,
    // so the dialog stays open.
    if (name == kDefaultCloudList || cloudNameTaken(name))
        return;
    const auto store = CloudMusicMenguData::CloudMusicMenu();
    if (m_alertType == Rename) {
        const auto lists = store->getCustomList();
        // The index is a position in the store's custom lists, read afresh here. It is -1 until
        // the caller sets it, and an index out of range sends no rename.
        if (m_cloudIndex >= 0 && m_cloudIndex < lists.size()) {
            store->reNameNetCloctionList(m_title, name, qint32(lists.at(m_cloudIndex).listOrderWeight));
            // The check is needed because calling an empty std::function throws.
            if (g_cloudCoverRenamer)
                g_cloudCoverRenamer(m_title, name);
        }
    } else if (m_alertType == Create) {
        store->addNetCloctionList(name);
    }
    hideAlertForCreaterItem();
}
