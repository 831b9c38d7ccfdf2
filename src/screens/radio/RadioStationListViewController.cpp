/*
 * Builds the radio station page: a row of recommended stations above a grid of the others, both in
 * one scroll view, with a tip where stations are missing. Setting a station list rebuilds its
 * tiles, lays them out and then places the tip again. A tap on a tile ends in PlayRadio with the
 * data source of its part, which starts the station or toggles it. The views are created in
 * viewDidLoad, so entry points such as setRankCount call view() before they touch them.
 */
#include "screens/radio/RadioStationListViewController.h"

#include "catalogue/RadioInfo.h"
#include "commonview/HDTipsView.h"
#include "foundation/MXCommonTools.h"
#include "onlinelist/RadioData.h"
#include "playback/PlayFlags.h"
#include "screens/radio/RadioStationListViewControllerNormalCell.h"
#include "screens/radio/RadioStationPlay.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace {

constexpr qreal kTile = 150;
constexpr qreal kRowGap = 25;
constexpr qreal kRecommendHeight = 190;
constexpr qreal kRecommendGap = 30;

} // namespace

RadioStationListViewController::RadioStationListViewController()
    : MubixHDViewController(QString())
{
}

RadioStationListViewController::~RadioStationListViewController()
{
    // A tip that no view shows belongs to nobody else.
    if (m_tipView && !m_tipView->superview())
        delete m_tipView.data();
}

void RadioStationListViewController::viewDidLoad()
{
    view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#ECE8E3")));
    m_tipView = new HDTipsView(QRectF(0, 0, 10, 10));
    m_tipView->setAutoresizingMask(45);
    auto* tap = new ui::TapGestureRecognizer(m_tipView);
    tap->addTarget([this] {
        if (!(m_normalRadioOnLoad || m_recommendRadioOnLoad) && m_reload)
            m_reload();
    });
    m_tipView->addGestureRecognizer(tap);
    const qreal w = view()->width();
    m_scrollView = new ui::ScrollView(QRectF(0, 35, w, view()->height() - 35));
    m_scrollView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_scrollView->setAlwaysBounceVertical(true);
    view()->addSubview(m_scrollView);
    m_recommendView = new ui::View(QRectF(0, 0, w, kRecommendHeight));
    m_recommendView->setAutoresizingMask(ui::View::FlexibleWidth);
    m_scrollView->addSubview(m_recommendView);
    m_normalView = new ui::View(QRectF(0, kRecommendHeight + kRecommendGap, w, 300));
    m_normalView->setAutoresizingMask(ui::View::FlexibleWidth);
    m_scrollView->addSubview(m_normalView);
    // Earlier calls to showOrHideTip returned at once for want of the tip view, so the current
    // state is applied here.
    showOrHideTip();
}

void RadioStationListViewController::setRadioData(const std::shared_ptr<RadioData>& data)
{
    // The first source given stays: it records every started station as recently played.
    if (!m_radioData)
        m_radioData = data;
}

void RadioStationListViewController::setArrRadio(const QList<std::shared_ptr<RadioInfo>>& radios)
{
    m_arrRadio = radios;
    // The grid is laid out first, since the tip is centred in bounds that this call changes.
    ReViewNormalView();
    showOrHideTip();
}

void RadioStationListViewController::setRecommendRadios(const QList<std::shared_ptr<RadioInfo>>& radios)
{
    m_recommendRadios = radios;
    // The old tiles must go: RepointiRecommendView creates missing tiles only and never gives an
    // existing one another station.
    for (auto* cell : std::as_const(m_recommendCells)) {
        cell->removeFromSuperview();
        cell->deleteLater();
    }
    m_recommendCells.clear();
    RepointiRecommendView();
    showOrHideTip();
}

void RadioStationListViewController::ReViewNormalView()
{
    view();
    for (auto* cell : std::as_const(m_normalCells)) {
        cell->removeFromSuperview();
        cell->deleteLater();
    }
    m_normalCells.clear();
    for (const auto& radio : std::as_const(m_arrRadio)) {
        auto* cell = new RadioStationListViewControllerNormalCell(QRectF(0, 0, kTile, kTile), false);
        cell->setRadioInfo(radio);
        // m_radioData is read at the tap, not here, so a source set after the tiles were built is
        // used too.
        cell->addTarget(
            ui::Control::TouchUpInside, [this, cell] { PlayRadio(cell->radioInfo(), m_radioData); }, cell);
        m_normalView->addSubview(cell);
        m_normalCells.append(cell);
    }
    RePointNormalView();
    m_scrollView->setContentOffset(QPointF(0, 0));
}

void RadioStationListViewController::RePointNormalView()
{
    // With 4 tiles a row and a space of 20, tile 5 is in column 1 of row 1: x = 20 + 170 = 190 and
    // y = 175.
    for (int i = 0; i < m_normalCells.size(); ++i) {
        const qreal x = m_spaceWidth + (kTile + m_spaceWidth) * (i % m_rankCount);
        const qreal y = (kTile + kRowGap) * (i / m_rankCount);
        m_normalCells.at(i)->setFrame(x, y, kTile, kTile);
    }
    // The last tile is in the lowest row, so its bottom is the grid's height. An empty grid keeps
    // 300, which leaves room for a tip.
    const qreal h = m_normalCells.isEmpty() ? 300 : m_normalCells.last()->frame().bottom();
    QRectF f = m_normalView->frame();
    f.setHeight(h);
    m_normalView->setFrame(f);
    fitContent();
}

void RadioStationListViewController::RepointiRecommendView()
{
    view();
    // At most one row is shown. With 6 stations and 4 per row there are 4 tiles; if the row then
    // shrinks to 3, the fourth is detached but kept in the list, and it is put back when the row
    // grows again.
    const int n = qMin(m_rankCount, int(m_recommendRadios.size()));
    while (m_recommendCells.size() < n) {
        auto* cell = new RadioStationListViewControllerNormalCell(QRectF(0, 0, kTile, 195), true);
        cell->setRadioInfo(m_recommendRadios.at(m_recommendCells.size()));
        cell->tapTarget()->addTarget(
            ui::Control::TouchUpInside, [this, cell] { PlayRadio(cell->radioInfo(), m_recommendRadioData); }, cell);
        m_recommendCells.append(cell);
    }
    for (int i = 0; i < m_recommendCells.size(); ++i) {
        auto* cell = m_recommendCells.at(i);
        if (i >= n) {
            cell->removeFromSuperview();
            continue;
        }
        cell->setFrame(m_spaceWidth + (kTile + m_spaceWidth) * i, 0, kTile, 195);
        if (!cell->superview())
            m_recommendView->addSubview(cell);
    }
}

void RadioStationListViewController::setIsShowRecommend(bool show)
{
    view();
    m_isShowRecommend = show;
    m_recommendView->setAlpha(show ? 1 : 0);
    QRectF f = m_normalView->frame();
    // Shown, the grid starts at 190 + 30 = 220; hidden, it takes the row's own top. The row is
    // only made transparent, so its tiles stay in place for the next showing.
    f.moveTop(show ? m_recommendView->frame().bottom() + kRecommendGap : m_recommendView->frame().top());
    m_normalView->setFrame(f);
    fitContent();
}

// Must follow each change of the grid's height or position, or the scroll range no longer matches
// its end.
void RadioStationListViewController::fitContent()
{
    m_scrollView->setContentSize(QSizeF(0, m_normalView->frame().bottom()));
}

void RadioStationListViewController::setRankCount(int count)
{
    // At least 1, because RePointNormalView divides by it.
    m_rankCount = qMax(1, count);
    view();
    RePointNormalView();
    RepointiRecommendView();
}

// Moves nothing by itself: the new gap applies at the next layout, so set it before setRankCount
// or the lists.
void RadioStationListViewController::setSpaceWidth(qreal width) { m_spaceWidth = width; }

void RadioStationListViewController::setNormalRadioOnLoad(bool onLoad)
{
    m_normalRadioOnLoad = onLoad;
    showOrHideTip();
}

void RadioStationListViewController::setRecommendRadioOnLoad(bool onLoad)
{
    m_recommendRadioOnLoad = onLoad;
    showOrHideTip();
}

void RadioStationListViewController::showOrHideTip()
{
    if (!m_tipView)
        return;
    const bool onLoad = m_normalRadioOnLoad || m_recommendRadioOnLoad;
    if (onLoad)
        m_tipView->setTipContent(QStringLiteral("正在加载"), HDTipsView::Indicator);
    else
        m_tipView->setTipContent(QStringLiteral("重新加载"), HDTipsView::Normal);
    m_tipView->setUserInteractionEnabled(!onLoad);
    ui::View* host = nullptr;
    // One tip serves the whole page. With both lists empty it sits in the scroll view, with only
    // the grid empty in the grid, and an empty recommended row gets it only while that row is
    // shown. Two filled lists have no tip, even during loading.
    if (m_arrRadio.isEmpty() && m_recommendRadios.isEmpty())
        host = m_scrollView;
    else if (m_arrRadio.isEmpty())
        host = m_normalView;
    else if (m_recommendRadios.isEmpty() && m_isShowRecommend)
        host = m_recommendView;
    m_tipView->removeFromSuperview();
    if (!host)
        return;
    m_tipView->setCenter(QPointF(host->bounds().center().x(), host->bounds().center().y()));
    host->addSubview(m_tipView);
}

// Lasts until the next showOrHideTip, which a new list or a loading-state call brings.
void RadioStationListViewController::HiddenTipView()
{
    if (m_tipView)
        m_tipView->removeFromSuperview();
}

namespace {

// Takes over the tip it is given: a different tip later, or null, removes and deletes it. Giving
// the same tip again only centres and adds it anew.
void replaceTip(QPointer<ui::View>& held, ui::View* tip, ui::View* host, const QPointF& center)
{
    if (held && held != tip) {
        held->removeFromSuperview();
        held->deleteLater();
    }
    held = tip;
    if (!tip || !host)
        return;
    tip->setCenter(center);
    host->addSubview(tip);
}

} // namespace

void RadioStationListViewController::SetTipViewWithNormalRadio(ui::View* tip)
{
    view();
    // Puts the tip's top edge at 150 whatever its height: for one 40 high, the centre is at 170.
    const qreal top = 150 + (tip ? tip->height() / 2 : 0);
    replaceTip(m_tipNormalView, tip, m_normalView, QPointF(m_normalView->bounds().center().x(), top));
}

void RadioStationListViewController::SetTipViewWithRecommendRadio(ui::View* tip)
{
    view();
    replaceTip(m_tipRecommendView, tip, m_recommendView, m_recommendView->bounds().center());
}

void RadioStationListViewController::OnRadioIconDidLoad(const std::shared_ptr<RadioInfo>& radio)
{
    // Tiles match by the same RadioInfo object, not by equal contents, and the search goes on
    // after a match because one station can have a tile in both parts.
    for (auto* cell : std::as_const(m_normalCells)) {
        if (cell->radioInfo() == radio)
            cell->setStationImage(radio->radioIcon);
    }
    for (auto* cell : std::as_const(m_recommendCells)) {
        if (cell->radioInfo() == radio)
            cell->setStationImage(radio->radioIcon);
    }
}

void RadioStationListViewController::PlayRadio(const std::shared_ptr<RadioInfo>& radio,
                                               const std::shared_ptr<RadioData>& source)
{
    if (!radio || !source)
        return;
    const bool sameSource = m_curentRadio.lock() == source;
    // A tap toggles only if this station is the source's current one and the play list is still
    // the radio's; otherwise it starts the station. An expired m_curentRadio locks to null and so
    // never equals source, which is not null here.
    if (sameSource && source->curRadio() == radio && g_playListType == PlayListRadio) {
        RadioStationPlay::toggle();
        return;
    }
    if (m_radioData)
        m_radioData->saveRadioToDB(radio);
    m_curentRadio = source;
    RadioStationPlay::start(radio, source, RadioStationPlay::From::StationGrid);
}
