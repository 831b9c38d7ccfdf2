/*
 * Runs a strip of banners: it fetches their list, stores their pictures, shows them in a carousel
 * that turns by itself, and opens what a tapped banner points to. The carousel is built first, as
 * the answer and the turns use it. The list goes from didReceiveData to a worker that stores the
 * pictures, then back to the main thread for showPagesOnMain. m_resInfo holds it for display and
 * taps alike, and m_isRequested holds back a second request until one has failed.
 */
#include "screens/home/HDBannerView.h"

#include "catalogue/BannerExtraInfo.h"
#include "catalogue/BannerImageProtocol.h"
#include "catalogue/BannerImagesRespond.h"
#include "catalogue/BannerInfo.h"
#include "catalogue/PlainURLReader.h"
#include "commonview/JobRelay.h"
#include "foundation/MXCommonTools.h"
#include "foundation/PictureDecoder.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/fileengine.h"
#include "onlinelist/HDNetListData.h"
#include "platform/MainThread.h"
#include "platform/UrlOpener.h"
#include "screens/home/BannerCarousel.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HDVivIrViewController.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/HomeLog.h"
#include "screens/home/HomeNavigation.h"
#include "screens/home/HomeTiles.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/OperationQueue.h"
#include "settings/PictureDecodeQueue.h"
#include "statistic/StatisticMgr.h"
#include "statistic/VivirMonitor.h"
#include "ui/ImageView.h"

#include <QDateTime>

namespace {

constexpr qint64 kTurnEveryMs = 5000;
constexpr qint64 kTurnDelayMs = 4000;

// Makes a flat file name by dropping the slashes, so "x/y/1.png" becomes "xy1.png". Storing and
// showing both go through here, which is how they agree on the file.
QString fileNameFor(const QString& address)
{
    QString name = address;
    return name.remove(u'/');
}

} // namespace

HDBannerView::HDBannerView(const QString& title)
    : MubixHDViewController(title)
    , m_httpQueue(std::make_unique<OperationQueue>())
{
}

HDBannerView::~HDBannerView()
{
    // Both callbacks hold this, so neither may stay scheduled once the object is gone.
    platform::Clock::shared()->cancel(m_timer);
    platform::Clock::shared()->cancel(m_nextTurn);
}

void HDBannerView::viewDidLoad()
{
    m_isRequested = false;
    initbanner();
    downloadBannerInfos();
    changeImage();
}

void HDBannerView::initbanner()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    m_banner = new BannerCarousel(portrait ? QRectF(36, 0, 693, 244) : QRectF(-99, 0, 949, 244));
    m_banner->setAutoresizingMask(ui::View::FlexibleWidth);
    view()->addSubview(m_banner);
    // The number of items is fixed here and equals the count asked for in the request; each shows
    // the placeholder until a picture replaces it.
    for (int i = 0; i < kBannerCount; ++i) {
        auto* item = new ui::ImageView(QRectF(0, 0, 500, 200));
        item->setImage(HomeArtwork::image(QStringLiteral("normal_normal.png")));
        m_viewItems.append(item);
    }
    m_banner->setItems(m_viewItems);
    m_banner->setSelected([this](int index) { didSelectItemAtIndex(index); });
}

void HDBannerView::downloadBannerInfos()
{
    m_isRequested = true;
    JobRelay::send(
        *m_httpQueue, BannerImageProtocol::bannerImagesRequestURLWithCount(kBannerCount), QStringLiteral("RazOdezo"),
        QStringLiteral("BANNER_INFOS_FLAG"), m_alive, [this](const QByteArray& body) { didReceiveData(body); },
        [this](const QString&) { netError(); });
}

// The error strip's handler leads here. While a request is under way or has been answered, this
// only hides the strip.
void HDBannerView::requestBannerInfos()
{
    if (m_errorView)
        m_errorView->setHidden(true);
    if (!m_isRequested)
        downloadBannerInfos();
}

void HDBannerView::didReceiveData(const QByteArray& body)
{
    if (m_errorView)
        m_errorView->setHidden(true);
    std::shared_ptr<BannerImagesRespond> banners = BannerImageProtocol::tokenData(body);
    if (!banners) {
        qCWarning(lcHome) << "banner list did not parse";
        return;
    }
    m_resInfo = banners;
    // Any status but 0 gets its pictures fetched, while opening a banner asks for exactly 1. With
    // 0 the list is kept but the items stay as they are.
    if (banners->status != 0)
        writeImagesToLoacl(banners);
    VivirMonitor::shareInstance()->sendBannerWithState(true);
}

void HDBannerView::writeImagesToLoacl(std::shared_ptr<BannerImagesRespond> banners)
{
    // The pictures are fetched off the main thread; the carousel reloads once they are stored.
    std::weak_ptr<int> alive = m_alive;
    OperationQueue::dispatchGlobal([this, alive, banners] {
        // Collects the name of each listed picture, including those already stored or not fetched,
        // so that the clean-up at the end is handed the full current list.
        QStringList names;
        for (const auto& banner : banners->bannerInfos) {
            const QString name = fileNameFor(banner->bannerURL);
            names.append(name);
            if (fileengine::isBannerFileExist(name))
                continue;
            const QByteArray bytes = PlainURLReader::readPicture(banner->bannerURL);
            // Only a picture is kept: a stored error page or broken body would stand in for the
            // banner on every later start, since a stored file is never fetched again.
            if (!PictureDecoder::isPicture(bytes))
                qCWarning(lcHome) << "banner picture" << banner->bannerURL << "not fetched or no picture";
            else
                fileengine::writeFileToBannerImagePath(bytes, name);
        }
        // The object is touched on the main thread alone, behind the alive check. The worker uses
        // the captured list, which its shared pointer keeps valid.
        platform::performOnMain(
            [this, alive] {
                if (!alive.expired())
                    showPagesOnMain();
            },
            true);
        fileengine::removeOutdateBannerimages(names);
    });
}

void HDBannerView::showPagesOnMain()
{
    if (!m_resInfo || m_resInfo->bannerInfos.isEmpty())
        return;
    const auto& list = m_resInfo->bannerInfos;
    const QImage fallback = HomeArtwork::image(QStringLiteral("normal_normal.png"));
    // The pictures are decoded off the main thread; each page shows its own once decoded. A
    // banner shows one list in its life (it asks again only after a failed request), so no
    // older list's picture can land over a newer one's.
    for (int i = 0; i < m_viewItems.size(); ++i) {
        // All or nothing: with 5 items and 4 banners, all 5 items show the placeholder. The test
        // also keeps list.at(i) in range; banners beyond the last item are not shown.
        if (list.size() < m_viewItems.size()) {
            m_viewItems.at(i)->setImage(fallback);
            continue;
        }
        PictureDecodeQueue::decodeFile(fileengine::pathFromBannerImagePath(fileNameFor(list.at(i)->bannerURL)),
                                       m_viewItems.at(i)->size().toSize(), this,
                                       [this, i, fallback](const QImage& picture) {
                                           if (i < m_viewItems.size())
                                               m_viewItems.at(i)->setImage(picture.isNull() ? fallback : picture);
                                       });
    }
    m_banner->reloadData();
}

void HDBannerView::netError()
{
    // Clearing the flag is what lets requestBannerInfos send again.
    m_isRequested = false;
    showErrorView();
    VivirMonitor::shareInstance()->sendBannerWithState(false);
}

// The strip is built on the first failure and reused afterwards, so repeated failures do not stack
// strips.
void HDBannerView::showErrorView()
{
    if (m_errorView) {
        m_errorView->setHidden(false);
        return;
    }
    const qreal w = view()->width();
    m_errorView = HomeTiles::errorStrip(QRectF(0, 60, w, 150), w - 25, [this] { requestBannerInfos(); });
    view()->addSubview(m_errorView);
}

// The tick re-arms itself every 5 s and sets a turn 4 s later, so the first turn comes 9 s after
// loading and the next at 14 s. Keeping the two apart lets a tap cancel one turn without stopping
// the ticks: a tap at 7 s drops the turn due at 9 s, and the one at 14 s still comes.
void HDBannerView::changeImage()
{
    m_timer = platform::Clock::shared()->schedule(kTurnEveryMs, this, [this] {
        platform::Clock::shared()->cancel(m_nextTurn);
        m_nextTurn = platform::Clock::shared()->schedule(kTurnDelayMs, this, [this] { changeToNextImage(); });
        changeImage();
    });
}

// Null until a list with status 1 is there. value() also gives null when the carousel stands on an
// index past the end of the list.
std::shared_ptr<BannerInfo> HDBannerView::getCurrentBannerInfo() const
{
    if (!m_resInfo || m_resInfo->status != 1 || !m_banner)
        return nullptr;
    return m_resInfo->bannerInfos.value(m_banner->currentItemIndex());
}

qreal HDBannerView::carouselItemWidth() { return MubixHDRootViewController::isScreenPortrait() ? 200 : 500; }

// Turns by 9 degrees about the y axis and moves one item width along z for each step of offset. Qt
// multiplies these on the right, so a point is moved first and turned second: in landscape, offset
// 1 moves it by 500 and then turns it by 9 degrees.
QMatrix4x4 HDBannerView::itemTransformForOffset(qreal offset, const QMatrix4x4& baseTransform)
{
    QMatrix4x4 t = baseTransform;
    t.rotate(float(offset * 180.0 / 20.0), 0, 1, 0);
    t.translate(0, 0, float(offset * carouselItemWidth()));
    return t;
}

// The index may run one past the last item, as the carousel wraps it to 0.
void HDBannerView::changeToNextImage() { m_banner->scrollToItemAtIndex(m_banner->currentItemIndex() + 1, true); }

void HDBannerView::didSelectItemAtIndex(int index)
{
    // Done for each tap, even one that opens nothing, so that a turn already due does not move the
    // strip right after it.
    platform::Clock::shared()->cancel(m_nextTurn);
    // Only the front item opens; a tap on a neighbour ends here. The last test is needed because
    // the carousel can have more items than the list has banners.
    if (index != m_banner->currentItemIndex() || !HDVivIrViewController::VivIrCanClick || !m_resInfo
        || m_resInfo->status != 1 || index >= m_resInfo->bannerInfos.size())
        return;
    const auto banner = m_resInfo->bannerInfos.at(index);
    if (banner->action == 1) {
        StatisticMgr::statisticMgr()->setCurPageClass(4);
        if (!banner->extra)
            return;
        // The time to the millisecond serves as a key. The registry and the page must be given the
        // same string, so it is made once and reused.
        const QString code = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        auto registry = HDNetListData::shareNetListData();
        registry->setUinqueCode(code, 4, nullptr);
        registry->setTID(banner->extra->cid, QString(), banner->extra->ctype);
        const QString title = banner->extra->cname.isNull() ? QString(QStringLiteral("")) : banner->extra->cname;
        auto page = HDNetListMainControllerBase::make<HDRazOdezoListViewController>(title);
        page->setUniqueCode(code);
        HomeNavigation::push(page);
        page->setTitle(title, banner->description, banner->extra->imageurl);
        page->setHeadeViewImageWithURL(banner->extra->imageurl);
        StatisticMgr::statisticMgr()->sendOnlineListClick(11, title);
        // Closes the gate so that a further tap does not push a second page. The return for a
        // banner without extra data leaves it open, as nothing was pushed.
        HDVivIrViewController::VivIrCanClick = false;
    } else if (banner->action == 2) {
        // The address goes to the desktop's browser and the home stays on top: no page will come
        // back over it to reopen the gate, so it stays open.
        if (banner->extra && !banner->extra->href.isNull())
            platform::UrlOpener::open(banner->extra->href);
    }
}
