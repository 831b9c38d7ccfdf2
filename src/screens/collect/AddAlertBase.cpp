/*
 * Builds the common frame of the add-to-list panels and the steps they share for putting songs
 * into a list. pushAddMusicArray turns the chosen rows into m_songs; createPlayList,
 * doReturnselectNetCollectionListSelectRow and waitForCloudList then pass those songs on for a new
 * local list, an existing list or a cloud list still to be made. The adding itself is left to
 * HDaddMusicData. Closing goes through the owner: hideAddAlertView only asks, and dismissAnimated
 * moves the panel out.
 */
#include "screens/collect/AddAlertBase.h"

#include "cloud/CloudMusicMenguData.h"
#include "cloud/CloudSongMaker.h"
#include "commonview/AlertPanelMotion.h"
#include "commonview/RootScreen.h"
#include "commonview/WidgetArtwork.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "platform/NotificationCenter.h"
#include "screens/collect/CollectArtwork.h"
#include "screens/collect/CollectLog.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalTips.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

AddAlertBase::AddAlertBase(const QString& headText)
{
    ui::View* root = RootScreen::view();
    // Without a root screen the panel is laid out for 1024 x 768, so construction still works.
    const QRectF bounds = root ? root->bounds() : QRectF(0, 0, 1024, 768);
    m_view = new ui::View(bounds);
    m_view->setBackgroundColor(Qt::transparent);
    // The dimming layer is a sibling of the body, added before it. Its alpha of 0.6 therefore
    // leaves the panel itself opaque, and the panel lies on top.
    m_blackBg = new ui::View(bounds);
    m_blackBg->setBackgroundColor(Qt::black);
    m_blackBg->setAlpha(0.6);
    m_blackBg->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_view->addSubview(m_blackBg);

    // Centred across, but at a fixed distance from the top. The four flexible margins let the
    // position follow a resize while the size stays.
    m_body = new ui::ImageView(QRectF((bounds.width() - kPanelWidth) / 2, kPanelTop, kPanelWidth, kPanelHeight));
    m_body->setImage(WidgetArtwork::named(QStringLiteral("alertForCreaterBgImage.png")));
    m_body->setUserInteractionEnabled(true);
    m_body->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    m_view->addSubview(m_body);

    auto* head = new ui::ImageView(QRectF(0, 0, kPanelWidth, 55));
    head->setImage(WidgetArtwork::named(QStringLiteral("alertForCreaterHeadImage.png")));
    m_body->addSubview(head);
    auto* tag = new ui::ImageView(QRectF(51, 0, 90, 55));
    tag->setImage(CollectArtwork::named(QStringLiteral("hdAddToCelleciontAlert_headTagImage.png")));
    m_body->addSubview(tag);
    m_headLable = new ui::Label(QRectF(151, 10, 180, 35));
    m_headLable->setFont(ui::Font::systemFont(18));
    m_headLable->setTextColor(Qt::white);
    m_headLable->setBackgroundColor(Qt::transparent);
    m_headLable->setTextAlignment(Qt::AlignLeft);
    m_headLable->setText(headText);
    m_body->addSubview(m_headLable);
    // The buttons are 102 wide with a gap of 10: OK ends at 145 + 102 = 247 and Cancel starts at
    // 257.
    m_ok = addButton(QRectF(145, 209, 102, 40), "alertForCreateOkNomal.png", "alertForCreateOkClick.png", kOkTag);
    m_cancel = addButton(QRectF(257, 209, 102, 40), "alertForCreateCancelNomal.png", "alertForCreateCancelClick.png",
                         kCancelTag);
    ui::EscapeKey::answerWith(m_cancel);
}

AddAlertBase::~AddAlertBase()
{
    // A view still on screen belongs to its superview; one never shown is ours.
    if (m_view && !m_view->superview())
        delete m_view;
}

ui::Button* AddAlertBase::addButton(const QRectF& frame, const char* normal, const char* highlighted, int tag)
{
    auto* button = new ui::Button(frame);
    button->setBackgroundImage(WidgetArtwork::named(QString::fromLatin1(normal)));
    button->setBackgroundImage(WidgetArtwork::named(QString::fromLatin1(highlighted)), ui::Control::Highlighted);
    button->setTag(tag);
    // Both buttons report to clickAlertBtn and are told apart there by the tag captured here.
    button->addTarget(ui::Control::TouchUpInside, [this, tag] { clickAlertBtn(tag); }, this);
    m_body->addSubview(button);
    return button;
}

void AddAlertBase::pushAddMusicArray(const QList<CellInfoPtr>& rows)
{
    // Each call replaces the earlier selection rather than adding to it.
    m_songs.clear();
    for (const CellInfoPtr& row : rows) {
        if (!row)
            continue;
        // Local songs are taken as they are and cloud files are converted, so m_songs holds one
        // kind of entry. Null rows, null objects and rows of another kind are skipped, which can
        // leave the list shorter than the input, or empty.
        if (const auto* song = std::get_if<SongInfoPtr>(&row->m_object()); song && *song)
            m_songs.append(*song);
        else if (const auto* file = std::get_if<std::shared_ptr<CloudListFile>>(&row->m_object()); file && *file)
            m_songs.append(CloudSongMaker::songOf(**file));
    }
}

void AddAlertBase::hideAddAlertView()
{
    // The owner decides what removal means; with no handler set, the call does nothing.
    if (m_removeRequest)
        m_removeRequest(this);
}

// Makes the dimming layer invisible but keeps it in place over the full view.
void AddAlertBase::setAddAlertViewBackColorAlpha() { m_blackBg->setAlpha(0); }

void AddAlertBase::dismissAnimated()
{
    if (!m_view)
        return;
    AlertPanelMotion::liftOut(m_view, m_body, this);
}

void AddAlertBase::rebuildNetNames()
{
    // Starts afresh with the default list in front. Custom lists named "A", "" and "B" would give
    // the default name, "A" and "B".
    m_netNames = {CloudMusicMenguData::kDefaultListName};
    for (const CloudListInfo& list : CloudMusicMenguData::CloudMusicMenu()->CustomList())
        if (!list.listName.isEmpty())
            m_netNames.append(list.listName);
}

bool AddAlertBase::createPlayList(const QString& name)
{
    // The store must accept the list before anything else happens. On refusal the panel stays open
    // with a tip, and the false result tells the caller that nothing was added.
    if (!ManageMusicPlayList::CreateMusicListWithName(name)) {
        qCWarning(lcCollect) << "the store refused the new list" << name;
        showTip(LocalTips::kListNotCreated);
        return false;
    }
    // m_songs is still read below, so the remove handler must leave this object alive until this
    // method returns.
    hideAddAlertView();
    MyMusicData::setmubixmusicList();
    // Sent after the MyMusicData call, so that observers refresh from its updated state. The songs
    // follow last, when the list they go into exists.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nofication_for_refreshLocalPlayList"));
    HDaddMusicData::getHDaddMusicDataInstance()->onClickOKBtnToAddMusicToLocalCollectionOnThread(m_songs, name);
    return true;
}

void AddAlertBase::showTip(const QString& text) { HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(text); }

void AddAlertBase::doReturnselectNetCollectionListSelectRow(const QString& name)
{
    // The songs are handed over before the panel asks to be removed.
    HDaddMusicData::getHDaddMusicDataInstance()->addMoreMusicsToCollectionListOnThread(m_songs, name);
    hideAddAlertView();
}

void AddAlertBase::waitForCloudList(const QString& name)
{
    // The songs are stored under the list's name before the list is requested, so they are in
    // place however soon the answer comes. The panel is not closed here.
    HDaddMusicData::getHDaddMusicDataInstance()->setNetCollectionListAddDict(name, m_songs);
    CloudMusicMenguData::CloudMusicMenu()->addNetCloctionList(name);
}
