/*
 * Runs one grid section from reply to tiles to tap. Replies arrive through didGotData() or
 * didReceiveData(); takeReply() keeps a usable one and has fillContent() put captions and icons on
 * the tiles. An unusable reply in didReceiveData() or a request error leads to one request to the
 * origin, and the error strip appears if that fails too or there is no network. m_isRequstSource
 * is set while the origin is being asked and decides between these two steps.
 */
#include "screens/home/HomeGridSection.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "onlinelist/HDNetListData.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/home/HDRazOdezoImageViewController.h"
#include "screens/home/HDVivIrItemView.h"
#include "screens/home/HDVivIrViewController.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/HomeLog.h"
#include "screens/home/HomeTiles.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

HomeGridSection::HomeGridSection(const QString& title, Config config)
    : HDNetListMainControllerBase(title)
    , m_config(std::move(config))
{
}

// The observer's lambda holds a bare this, so it must be gone before the object is.
HomeGridSection::~HomeGridSection() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void HomeGridSection::viewDidLoad()
{
    platform::NotificationCenter::defaultCenter()->addObserver(
        HDRazOdezoImageViewController::kUpdateHeadImage, this,
        [this](const QString&, const QVariantMap& info) { updateImage(info); });
    view()->setFrame(HomeTiles::sectionFrame());
    build();
    // A reply taken before the tiles existed was kept but not shown, as fillContent() returns
    // without a strip.
    if (m_reply)
        fillContent();
}

void HomeGridSection::build()
{
    ui::Label* title = HomeTiles::titleLabel(m_config.title);
    m_strip = HomeTiles::strip(view()->width(), m_config.contentWidth);
    m_buttonItems = HomeTiles::tiles(m_strip, m_config.tileCount, [this](int tag) { mainControlEvent(tag); });
    if (!m_config.placeholder.isEmpty()) {
        for (HDVivIrItemView* tile : std::as_const(m_buttonItems)) {
            // Only small tiles have a background view. They take the matching small picture:
            // singer_big_normal.png becomes singer_small_normal.png, and a name without _big_ is
            // used unchanged.
            const bool big = tile->backgroundView() == nullptr;
            tile->itemBtn()->setBackgroundImage(HomeArtwork::image(
                big ? m_config.placeholder
                    : QString(m_config.placeholder).replace(QStringLiteral("_big_"), QStringLiteral("_small_"))));
        }
    }
    if (m_config.coloured)
        view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#ECE8E3")));
    view()->addSubview(title);
    // The error strip has to stay on top of the tiles, or they would cover it and take its taps.
    if (m_sectionErrorView)
        view()->insertSubviewBelow(m_strip, m_sectionErrorView);
    else
        view()->addSubview(m_strip);
}

void HomeGridSection::fillContent()
{
    if (!m_strip)
        return;
    const QList<Entry> list = entries();
    // Both limits count: a short list leaves the remaining tiles as they are, and entries past the
    // tile count are not shown.
    for (int i = 0; i < m_config.tileCount && i < list.size(); ++i) {
        const Entry& entry = list.at(i);
        HDVivIrItemView* tile = m_buttonItems.at(i);
        tile->titleLabel()->setText(entry.caption);
        if (entry.iconAddress.isEmpty())
            continue;
        const QImage icon = m_icons.memory(entry.iconAddress);
        if (!icon.isNull()) {
            tile->itemBtn()->setBackgroundImage(icon);
            continue;
        }
        QPointer<HomeGridSection> self(this);
        // The third argument is true only while the strip is neither dragged nor gliding.
        m_icons.load(
            i, entry.iconAddress, !m_strip->isDragging() && !m_strip->isDecelerating(),
            [self](int index, const QImage& loaded) {
                if (self)
                    self->setTileImage(index, loaded);
            },
            HomeTiles::isOnScreen(tile));
    }
}

void HomeGridSection::setTileImage(int index, const QImage& image)
{
    if (index >= 0 && index < m_buttonItems.size())
        m_buttonItems.at(index)->itemBtn()->setBackgroundImage(image);
}

void HomeGridSection::updateImage(const QVariantMap& info)
{
    if (info.isEmpty())
        return;
    // Only the map's first pair is read, an icon address and its picture; every shown entry with
    // that address gets it.
    const QString key = info.firstKey();
    const QImage image = info.first().value<QImage>();
    if (image.isNull())
        return;
    const QList<Entry> list = entries();
    for (int i = 0; i < m_config.tileCount && i < list.size(); ++i) {
        if (list.at(i).iconAddress == key)
            setTileImage(i, image);
    }
}

void HomeGridSection::mainControlEvent(int tag)
{
    if (!HDVivIrViewController::VivIrCanClick)
        return;
    const QList<Entry> list = entries();
    // A tile without an entry (before the first reply, or past the list) opens nothing. The gate
    // stays open then: only a page pushed over the home reopens it when it goes, so closing it
    // here would leave every tile and banner dead while the home stays on top.
    if (tag < 0 || tag >= list.size())
        return;
    // The gate closes once the entry is opened, so further taps on the home are ignored until it
    // reopens.
    openEntry(tag, m_icons.memory(list.at(tag).iconAddress));
    HDVivIrViewController::VivIrCanClick = false;
}

// --- replies ---

bool HomeGridSection::takeReply(const NetListReplyPtr& reply)
{
    if (!reply || reply->status() != 1 || !isOwnReply(reply))
        return false;
    m_reply = reply;
    // From here the section counts as served, so clearing the flag gives a later failure its own
    // origin request.
    m_isRequstSource = false;
    QPointer<HomeGridSection> self(this);
    platform::performOnMain(
        [self] {
            if (self)
                self->fillContent();
        },
        false);
    return true;
}

bool HomeGridSection::didGotData(const NetListReplyPtr& reply)
{
    if (m_sectionErrorView)
        m_sectionErrorView->setHidden(true);
    takeReply(reply);
    return true;
}

void HomeGridSection::didReceiveData(HDDataItem* item)
{
    if (m_sectionErrorView)
        m_sectionErrorView->setHidden(true);
    const NetListReplyPtr reply = item ? item->data : nullptr;
    if (!takeReply(reply)) {
        if (m_isRequstSource) {
            // The origin's answer could not be used either: without the strip the tiles stay
            // blank with nothing to tap.
            qCWarning(lcHome, "home grid \"%s\": the origin's list is unusable too", qPrintable(m_config.title));
            m_isRequstSource = false;
            refreshErroViewOnMain();
            return;
        }
        doNewSongsRequestFail();
    }
    reportLoaded();
}

void HomeGridSection::didRequestDataError(const QString& error)
{
    onNetError(error);
    // A first failure goes to the origin without showing the strip. If the origin was already
    // asked, the strip is shown and the flag cleared, because a tap on the strip does nothing
    // while the flag is set.
    if (!m_isRequstSource) {
        doNewSongsRequestFail();
        return;
    }
    refreshErroViewOnMain();
    m_isRequstSource = false;
}

void HomeGridSection::doNewSongsRequestFail()
{
    if (m_isRequstSource)
        return;
    // Returning before the flag is set keeps a tap on the error strip able to try again.
    if (!MXCommonTools::connectedToNetwork()) {
        refreshErroViewOnMain();
        return;
    }
    m_isRequstSource = true;
    if (m_sectionErrorView)
        m_sectionErrorView->setHidden(true);
    auto registry = HDNetListData::shareNetListData();
    HDDataItemPtr item = registry->findDataItemWithView(static_cast<const HDNetListView*>(this));
    if (!item || !item->data) {
        // The section's own list becomes the current one again before the origin is asked.
        registry->setUinqueCode(m_config.uniqueCode, m_config.protocolType, asListView());
        registry->setTID(m_config.tID, QString(), 0);
        initDataWithoutCDN();
        return;
    }
    // The request takes no list argument, so the section's item must be made current first;
    // another section may have registered its list since.
    registry->setCurUniqueCode(item->uniqueCode);
    registry->setPageSize(m_config.pageSize);
    registry->requestDataWithoutCDN();
}

void HomeGridSection::refreshErroViewOnMain()
{
    // The strip is made once and afterwards only hidden and shown.
    if (m_sectionErrorView) {
        m_sectionErrorView->setHidden(false);
        return;
    }
    m_sectionErrorView = HomeTiles::errorStrip(view()->width(), [this] { doNewSongsRequestFail(); });
    if (m_strip)
        view()->insertSubviewAbove(m_sectionErrorView, m_strip);
    else
        view()->addSubview(m_sectionErrorView);
}
