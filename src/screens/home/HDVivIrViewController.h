#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <memory>

class HDBannerView;
class HDHotSingerView;
class HDRadioView;
class HDTipsView;
class RangeView;
class SonglistView;
namespace ui {
class ImageView;
class ScrollView;
} // namespace ui

// The page of the music-library tab: one vertical scroll view with the banner carousel and the
// grids of song lists, rankings, hot radio and hot singers, built 0.1 s after the view loads
// (a loading tip shows meanwhile). Owns the tap gate of the home's tiles and banners.
class HDVivIrViewController : public MubixHDViewController {
    Q_OBJECT
public:
    // YES: a tap on a home tile or banner may open a page. Reopened when the page is on top
    // again; closed by a tile or banner tap that pushes a page over it (and by nothing else, so
    // that the home on top always takes taps). Main thread.
    static bool VivIrCanClick;

    explicit HDVivIrViewController(const QString& title = QStringLiteral("乐库"));
    ~HDVivIrViewController() override;

    void initView();
    void relayoutPortrait() override;
    void relayoutLanscape() override;
    void topViewWillAppear() override;

    ui::ScrollView* scrollView() const { return m_vivirScrollView; }
    HDBannerView* bannerView() const { return m_bannerView.get(); }
    SonglistView* songlist() const { return m_songlist.get(); }
    RangeView* rangeView() const { return m_rangeView.get(); }
    HDRadioView* radioView() const { return m_radioView.get(); }
    HDHotSingerView* singerView() const { return m_singerView.get(); }
    HDTipsView* loadingTip() const { return m_loadingTip; }

protected:
    void viewDidLoad() override;

private:
    void showTips();
    void relayout(bool portrait);
    void addSeparator(ui::View* section, qreal w);

    ui::ScrollView* m_vivirScrollView = nullptr;
    std::shared_ptr<HDBannerView> m_bannerView;
    std::shared_ptr<SonglistView> m_songlist;
    std::shared_ptr<RangeView> m_rangeView;
    std::shared_ptr<HDRadioView> m_radioView;
    std::shared_ptr<HDHotSingerView> m_singerView;
    ui::ImageView* m_bannerBgView = nullptr;
    HDTipsView* m_loadingTip = nullptr;
};
