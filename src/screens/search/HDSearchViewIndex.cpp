/*
 * Turns one keyword into two registry list codes and shows the list of the chosen tab. Loading the
 * view builds the strip and then runs the same switch that a tab tap runs: it points the registry
 * at the tab's code first, then makes or reuses the page, shows it and hides the other. The counts
 * take another path: a notification makes the container read both totals from the song page's
 * item. Layout and top view calls go on to whichever pages exist by then.
 */
#include "screens/search/HDSearchViewIndex.h"

#include "catalogue/KeySearchSingerInfo.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "onlinelist/HDNetListData.h"
#include "platform/NotificationCenter.h"
#include "screens/mv/MVArtwork.h"
#include "screens/search/HDSearchMVViewController.h"
#include "screens/search/HDSearchMusicViewController.h"
#include "screens/search/HDSearchViewController.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "statistic/StatisticMgr.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace {

ui::Label* tabLabel(ui::View* parent, qreal x, qreal w, qreal size, const QString& text)
{
    auto* l = new ui::Label(QRectF(x, 0, w, 45));
    l->setBackgroundColor(Qt::transparent);
    l->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setTextColor(Qt::white);
    l->setFont(UIFontMXFont::MXFontWithSize(size));
    l->setText(text);
    parent->addSubview(l);
    return l;
}

} // namespace

// Tag 11 is the song tab and any other tag counts as the MV tab, so the tag must be set on the
// button before this is called.
QString HDSearchViewIndex::tabStem(const ui::Button* tab)
{
    return tab->tag() == 11 ? QStringLiteral("musicBtn") : QStringLiteral("MVBtn");
}

// The two codes must differ for the same keyword, or both tabs would share one list: "abc" gives
// "keysearch_@@@_abc" here and "abcmv_search|" from mvCode.
QString HDSearchViewIndex::songCode(const QString& keyword) { return QStringLiteral("keysearch_@@@_%1").arg(keyword); }

QString HDSearchViewIndex::mvCode(const QString& keyword) { return keyword + QStringLiteral("mv_search|"); }

// The keyword is copied once, so g_searchKeyName has to be set before construction; a later search
// that changes it leaves this container's codes as they were.
HDSearchViewIndex::HDSearchViewIndex(const QString& title)
    : MubixHDViewController(title)
    , m_keyword(g_searchKeyName)
{
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("music_search_return"), this, [this](const QString&, const QVariantMap&) { setMusicSearchCount(); });
}

HDSearchViewIndex::~HDSearchViewIndex()
{
    // The observer's lambda holds a bare this, so it has to be gone before the object is.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    // Takes the pages' views out of the container's view. A page may never have been made, or may
    // have no view loaded yet, and both are skipped.
    for (MubixHDViewController* page :
         {static_cast<MubixHDViewController*>(m_musicViewControl.get()), static_cast<MubixHDViewController*>(m_mvViewControl.get())})
        if (page && page->isViewLoaded())
            page->view()->removeFromSuperview();
}

// Builds one tab and hands its count label back through count, which must not be null. The tag
// picks the pictures, the label positions and the tap's target: 11 leads to switchView(0), 12 to
// switchView(1).
ui::Button* HDSearchViewIndex::tabButton(qreal x, int tag, const QString& title, ui::Label** count)
{
    auto* b = new ui::Button(QRectF(x, 0, 150, 50));
    b->setTag(tag);
    const QString stem = tabStem(b);
    b->setBackgroundImage(MVArtwork::image(stem + QStringLiteral("_normal.png")));
    b->setBackgroundImage(MVArtwork::image(stem + QStringLiteral("_click.png")), ui::Control::Selected);
    tabLabel(b, 35, tag == 11 ? 45 : 40, 22, title);
    *count = tabLabel(b, tag == 11 ? 80 : 75, tag == 11 ? 70 : 75, 13, QStringLiteral("(0)"));
    b->addTarget(ui::Control::TouchUpInside, [this, tag] { switchView(tag == 12 ? 1 : 0); }, this);
    return b;
}

// The chosen tab looks pressed in every state, the other one plain.
void HDSearchViewIndex::showChosen(ui::Button* chosen, ui::Button* other)
{
    chosen->setBackgroundImage(MVArtwork::image(tabStem(chosen) + QStringLiteral("_click.png")));
    other->setBackgroundImage(MVArtwork::image(tabStem(other) + QStringLiteral("_normal.png")));
}

// Tabs are 150 wide at x 0 and 151, which leaves a gap of 1 and makes the strip 301 wide. The
// separators stretch with the view through their flexible width.
void HDSearchViewIndex::viewDidLoad()
{
    ui::View* v = view();
    v->setFrame(MubixHDRootViewController::isScreenPortrait() ? QRectF(0, 88, 693, 821) : QRectF(0, 88, 949, 565));
    auto* separate = new ui::View(QRectF(0, 0, v->width(), 1));
    separate->setBackgroundColor(QColor(0xdb, 0xd6, 0xd1));
    separate->setAutoresizingMask(ui::View::FlexibleWidth);
    v->addSubview(separate);
    m_musicBtn = tabButton(0, 11, QStringLiteral("歌曲"), &m_musicCountLabel);
    m_mvBtn = tabButton(151, 12, QStringLiteral("MV"), &m_mvCountLabel);
    m_tagView = new ui::View(QRectF(0, 1, 301, 50));
    m_tagView->setBackgroundColor(Qt::transparent);
    m_tagView->addSubview(m_musicBtn);
    m_tagView->addSubview(m_mvBtn);
    v->addSubview(m_tagView);
    auto* bottom = new ui::View(QRectF(0, 46.5, v->width(), 1));
    bottom->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#999999")));
    bottom->setAutoresizingMask(ui::View::FlexibleWidth);
    v->addSubview(bottom);
    v->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#F3F0E8")));
    // Comes last because switchView uses both buttons and the strip built above.
    switchView(0);
}

// Needs the loaded view, since the buttons are used unchecked. An index other than 0 or 1 changes
// neither tab nor list.
void HDSearchViewIndex::switchView(int index)
{
    auto reg = HDNetListData::shareNetListData();
    if (index == 0) {
        m_musicBtn->setSelected(true);
        m_mvBtn->setSelected(false);
        showChosen(m_musicBtn, m_mvBtn);
        // Done before the page is made or shown, so that the page meets a registry already set to
        // its list.
        reg->setUinqueCode(songCode(m_keyword), 18, nullptr);
        if (!m_musicViewControl) {
            m_musicViewControl = HDNetListMainControllerBase::make<HDSearchMusicViewController>(QString());
            view()->addSubview(m_musicViewControl->view());
        }
        m_musicViewControl->setUniqueCode(songCode(m_keyword));
        m_musicViewControl->view()->setHidden(false);
        if (m_mvViewControl)
            m_mvViewControl->view()->setHidden(true);
    } else if (index == 1) {
        m_musicBtn->setSelected(false);
        m_mvBtn->setSelected(true);
        showChosen(m_mvBtn, m_musicBtn);
        reg->setUinqueCode(mvCode(m_keyword), 20, nullptr);
        // Hands back the tID the current item already has, along with the keyword; with no current
        // item it passes 0. It follows setUinqueCode so that the item read is the one for the
        // video code.
        reg->setTID(reg->curDataItem() ? reg->curDataItem()->tID : 0, m_keyword, 20);
        StatisticMgr::statisticMgr()->setCurPageClass(10);
        if (!m_mvViewControl) {
            m_mvViewControl = HDNetListMainControllerBase::make<HDSearchMVViewController>(QStringLiteral("searchMV"));
            view()->addSubview(m_mvViewControl->view());
        }
        // A relayout reaches only a page that exists, so a page first made after a rotation gets
        // its number per row here: 3 in portrait, 5 in landscape.
        m_mvViewControl->setRowItemNumber(MubixHDRootViewController::isScreenPortrait() ? 3 : 5);
        m_mvViewControl->refreshNow();
        m_mvViewControl->view()->setHidden(false);
        if (m_musicViewControl)
            m_musicViewControl->view()->setHidden(true);
    }
    // A page's view is added after the strip and would otherwise lie on top of it.
    view()->bringSubviewToFront(m_tagView);
}

// Both counts come from the song list's item, even while the MV tab is showing. The first check
// also covers the labels, which are built before the song page is. An item without search data
// shows "(0)" on both tabs, while a missing item leaves the old texts.
void HDSearchViewIndex::setMusicSearchCount()
{
    if (!m_musicViewControl)
        return;
    const HDDataItemPtr item = HDNetListData::shareNetListData()->findDataItemWithView(m_musicViewControl.get());
    if (!item)
        return;
    const KeySearchSingerInfo* info = item->data ? item->data->as<KeySearchSingerInfo>() : nullptr;
    m_musicCountLabel->setText(QStringLiteral("(%1)").arg(info ? info->recordCount : 0));
    m_mvCountLabel->setText(QStringLiteral("(%1)").arg(info ? info->mvCount : 0));
}

// Hidden pages are adjusted too, so a tab chosen after the rotation already fits. The song page
// lays itself out; the video page only needs its new number per row and a refresh.
void HDSearchViewIndex::relayoutPortrait()
{
    if (m_musicViewControl)
        m_musicViewControl->relayoutPortrait();
    if (m_mvViewControl) {
        m_mvViewControl->setRowItemNumber(3);
        m_mvViewControl->refreshNow();
    }
}

void HDSearchViewIndex::relayoutLanscape()
{
    if (m_musicViewControl)
        m_musicViewControl->relayoutLanscape();
    if (m_mvViewControl) {
        m_mvViewControl->setRowItemNumber(5);
        m_mvViewControl->refreshNow();
    }
}

void HDSearchViewIndex::topViewWillSwitch()
{
    if (m_musicViewControl)
        m_musicViewControl->topViewWillSwitch();
    if (m_mvViewControl)
        m_mvViewControl->topViewWillSwitch();
}
