#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class HDTipsView;
class RadioData;
class RadioStationListViewControllerNormalCell;
struct RadioInfo;
namespace ui {
class ScrollView;
}

// The station grid of the radio tab: the chosen class's stations as square tiles and, for the
// first class, one row of recommended stations above them. A tap starts the station (and records
// it as recently played); the tip shows "正在加载" while a list loads and "重新加载" where a
// list is empty, and a tap on it asks the radio page to request the empty lists again.
class RadioStationListViewController : public MubixHDViewController {
    Q_OBJECT
public:
    RadioStationListViewController();
    ~RadioStationListViewController() override;

    void setRadioData(const std::shared_ptr<RadioData>& data);
    std::shared_ptr<RadioData> radioData() const { return m_radioData; }
    void setRecommendRadioData(const std::shared_ptr<RadioData>& data) { m_recommendRadioData = data; }
    void setArrRadio(const QList<std::shared_ptr<RadioInfo>>& radios);
    void setRecommendRadios(const QList<std::shared_ptr<RadioInfo>>& radios);
    void setIsShowRecommend(bool show);
    void setRankCount(int count);
    void setSpaceWidth(qreal width);
    void setNormalRadioOnLoad(bool onLoad);
    void setRecommendRadioOnLoad(bool onLoad);
    void OnRadioIconDidLoad(const std::shared_ptr<RadioInfo>& radio);
    void setReloadEvent(std::function<void()> reload) { m_reload = std::move(reload); }

    void PlayRadio(const std::shared_ptr<RadioInfo>& radio, const std::shared_ptr<RadioData>& source);
    // Takes the loading and reload tip off the page (the page keeps it).
    void HiddenTipView();
    // A tip view of the caller's for the station rows, centred across them at y 150, and one for
    // the recommended row, centred in it; each replaces (and drops) the one set before.
    void SetTipViewWithNormalRadio(ui::View* tip);
    void SetTipViewWithRecommendRadio(ui::View* tip);
    ui::View* tipNormalView() const { return m_tipNormalView; }
    ui::View* tipRecommendView() const { return m_tipRecommendView; }

    const QList<RadioStationListViewControllerNormalCell*>& normalCells() const { return m_normalCells; }
    const QList<RadioStationListViewControllerNormalCell*>& recommendCells() const { return m_recommendCells; }
    HDTipsView* tipView() const { return m_tipView; }
    bool isShowRecommend() const { return m_isShowRecommend; }
    bool normalRadioOnLoad() const { return m_normalRadioOnLoad; }
    bool recommendRadioOnLoad() const { return m_recommendRadioOnLoad; }

protected:
    void viewDidLoad() override;

private:
    void ReViewNormalView();
    void RePointNormalView();
    void RepointiRecommendView();
    void showOrHideTip();
    void fitContent();

    ui::ScrollView* m_scrollView = nullptr;
    ui::View* m_recommendView = nullptr;
    ui::View* m_normalView = nullptr;
    QList<RadioStationListViewControllerNormalCell*> m_normalCells;
    QList<RadioStationListViewControllerNormalCell*> m_recommendCells;
    QPointer<HDTipsView> m_tipView; // in one of the page's views, or held here while none shows it
    QPointer<ui::View> m_tipNormalView;
    QPointer<ui::View> m_tipRecommendView;
    std::weak_ptr<RadioData> m_curentRadio;
    int m_rankCount = 4;
    qreal m_spaceWidth = 33.8;
    bool m_isShowRecommend = false;
    QList<std::shared_ptr<RadioInfo>> m_arrRadio;
    QList<std::shared_ptr<RadioInfo>> m_recommendRadios;
    std::shared_ptr<RadioData> m_radioData;
    std::shared_ptr<RadioData> m_recommendRadioData;
    bool m_normalRadioOnLoad = true;
    bool m_recommendRadioOnLoad = true;
    std::function<void()> m_reload;
};
