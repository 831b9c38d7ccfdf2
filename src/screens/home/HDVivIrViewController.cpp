/*
 * Lays out the library home as one vertically scrolling page. Loading the view shows a tip and
 * schedules initView(), which stacks the banner and four sections from top to bottom. Three
 * sections share the HDNetListData registry: each has its list registered, is made and placed, and
 * is then checked against the registry's current item, so these steps must not be interleaved
 * between sections. The static tap gate opened here is read and closed by HomeGridSection's tap
 * handler.
 */
#include "screens/home/HDVivIrViewController.h"
#include "screens/home/HomeTiles.h"

#include "catalogue/RankingListResponse.h"
#include "catalogue/RecommendResponse.h"
#include "catalogue/SingerListResponse.h"
#include "commonview/HDTipsView.h"
#include "foundation/MXCommonTools.h"
#include "onlinelist/HDNetListData.h"
#include "platform/Clock.h"
#include "screens/home/HDBannerView.h"
#include "screens/home/HDHotSingerView.h"
#include "screens/home/HDRadioView.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/RangeView.h"
#include "screens/home/SonglistView.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

#include <utility>

bool HDVivIrViewController::VivIrCanClick = false;

namespace {

// The banner's 244 plus four sections of 235: 244 + 4 * 235 = 1184. A section added or resized
// must change this and the y values in initView().
constexpr qreal kContentHeight = 1184;
constexpr qint64 kBuildDelayMs = 100;

// The home already holds the section's list when it was registered before (the page made
// again): a good reply of the section's class fills the section, no data asks again.
void dataCheck(HomeGridSection* section)
{
    // This reads whichever item is current, so it must run before the next section registers its
    // list.
    HDDataItemPtr item = HDNetListData::shareNetListData()->curDataItem();
    if (!item || !item->data) {
        section->initData();
        return;
    }
    // A section that already holds a reply is left as it is.
    if (item->data->status() == 1 && !section->reply())
        section->didReceiveData(item.get());
}

} // namespace

HDVivIrViewController::HDVivIrViewController(const QString& title)
    : MubixHDViewController(title)
{
}

HDVivIrViewController::~HDVivIrViewController() = default;

void HDVivIrViewController::viewDidLoad()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    const qreal sw = 768;
    const qreal sh = 1024;
    // Portrait gives 693 x 909 and landscape 949 x 653; both are lower than the content, so the
    // page scrolls.
    view()->setFrame(portrait ? QRectF(75, 0, sw - 75, sh - 115) : QRectF(75, 0, sh - 75, sw - 115));
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#ECE8E3")));
    showTips();
    // The page may be destroyed within the delay; the guarded pointer then reads null and nothing
    // is built.
    QPointer<HDVivIrViewController> self(this);
    platform::Clock::shared()->schedule(kBuildDelayMs, this, [self] {
        if (self)
            self->initView();
    });
    VivIrCanClick = true;
}

void HDVivIrViewController::showTips()
{
    const QRectF f = view()->frame();
    m_loadingTip = HomeTiles::loadingTip(f.size());
    view()->addSubview(m_loadingTip);
}

void HDVivIrViewController::addSeparator(ui::View* section, qreal w)
{
    auto* line = new ui::ImageView(QRectF(0, 233, w, 2));
    line->setImage(HomeArtwork::image(QStringLiteral("simpleTableViewSeparator.png")));
    line->setAutoresizingMask(ui::View::FlexibleWidth);
    section->addSubview(line);
}

void HDVivIrViewController::initView()
{
    // The scroll view is created near the end, so its presence marks a finished build and a second
    // call does nothing.
    if (m_vivirScrollView)
        return;
    // The tip is not shown again: it goes with its place on the page.
    delete std::exchange(m_loadingTip, nullptr);
    const qreal w = view()->width();
    auto registry = HDNetListData::shareNetListData();

    m_bannerView = std::make_shared<HDBannerView>(QStringLiteral("Banner"));
    m_bannerView->view()->setFrame(0, 0, w, 244);
    m_bannerView->view()->setAutoresizingMask(ui::View::FlexibleWidth);
    m_bannerBgView = new ui::ImageView(m_bannerView->view()->frame());
    m_bannerBgView->setImage(HomeArtwork::image(MubixHDRootViewController::isScreenLanscape()
                                                    ? QStringLiteral("banner_bg_lanc.png")
                                                    : QStringLiteral("banner_bg_port.png")));

    // Sections follow the banner without gaps, at 244, 479, 714 and 949, each 235 further down.
    const auto place = [this, w](MubixHDViewController* section, qreal y) {
        section->view()->setFrame(0, y, w, 235);
        section->view()->setAutoresizingMask(ui::View::FlexibleWidth);
        addSeparator(section->view(), w);
    };
    registry->setUinqueCode(SonglistView::kUniqueCode, 0, nullptr);
    m_songlist = HDNetListMainControllerBase::make<SonglistView>(QStringLiteral("歌单"));
    place(m_songlist.get(), 244);
    dataCheck(m_songlist.get());

    registry->setUinqueCode(RangeView::kUniqueCode, 1, nullptr);
    m_rangeView = HDNetListMainControllerBase::make<RangeView>(QStringLiteral("排行榜"));
    place(m_rangeView.get(), 479);
    dataCheck(m_rangeView.get());

    m_radioView = HDRadioView::make(QStringLiteral("热门电台"));
    place(m_radioView.get(), 714);

    registry->setUinqueCode(HDHotSingerView::kUniqueCode, 11, nullptr);
    registry->setTID(11, QString(), 0);
    m_singerView = HDNetListMainControllerBase::make<HDHotSingerView>(QStringLiteral("热门歌手"));
    place(m_singerView.get(), 949);
    dataCheck(m_singerView.get());

    m_vivirScrollView = new ui::ScrollView(QRectF(0, 0, view()->width(), view()->height()));
    m_vivirScrollView->setContentSize(QSizeF(w, kContentHeight));
    m_vivirScrollView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_vivirScrollView->setClipsToBounds(true);
    // The background image is added before the banner so that the banner is drawn over it.
    for (ui::View* v : {m_rangeView->view(), m_songlist->view(), m_singerView->view(), m_radioView->view(),
                        static_cast<ui::View*>(m_bannerBgView), m_bannerView->view()})
        m_vivirScrollView->addSubview(v);
    view()->addSubview(m_vivirScrollView);
}

void HDVivIrViewController::relayoutPortrait() { relayout(true); }
void HDVivIrViewController::relayoutLanscape() { relayout(false); }

void HDVivIrViewController::relayout(bool portrait)
{
    // Before the delayed build there is nothing to adjust; initView() reads the width and
    // orientation itself.
    if (!m_vivirScrollView)
        return;
    const qreal w = (portrait ? 768 : 1024) - 75;
    m_bannerBgView->setImage(
        HomeArtwork::image(portrait ? QStringLiteral("banner_bg_port.png") : QStringLiteral("banner_bg_lanc.png")));
    // The background has no autoresizing mask, unlike the sections, so its width is set by hand.
    m_bannerBgView->setFrame(0, 0, w, 244);
    m_vivirScrollView->setContentSize(QSizeF(w, kContentHeight));
}

void HDVivIrViewController::topViewWillAppear() { VivIrCanClick = true; }
