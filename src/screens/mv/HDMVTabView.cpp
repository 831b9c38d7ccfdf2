/*
 * Builds the tab in two steps: viewDidLoad() puts up a loading tip, and initView(), 100 ms later,
 * replaces it with the strip and the content area. A selection on the strip goes through
 * ChangeContentView() to the one list page, which is made at the first selection and then reused,
 * and the index is stored as the setting. Until initView() has run, refreshMV() and layout() do
 * nothing, so notifications and rotations may come early.
 */
#include "screens/mv/HDMVTabView.h"

#include "commonview/HDTipsView.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "foundation/MXCommonTools.h"
#include "library/MVPersistence.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "screens/mv/HDMVListViewController.h"
#include "screens/mv/MVScreenParts.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/ConfigProtocol.h"
#include "ui/Animation.h"

namespace {
const char* const kTitles[HDMVTabView::kEntries] = {"华语最新", "欧美", "日韩", "现场Live", "热播MV", "缓存MV"};
}

HDMVTabView::HDMVTabView(const QString& title)
    : MubixHDViewController(title)
{
}

HDMVTabView::~HDMVTabView()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_contentController && m_contentController->isViewLoaded())
        m_contentController->view()->removeFromSuperview();
}

void HDMVTabView::viewDidLoad()
{
    const QColor background = MXCommonTools::colorWithHexString(QStringLiteral("#ece8e3"));
    view()->setBackgroundColor(background);
    m_loadingTip = MVScreenParts::addLoadingTip(view());
    // The weak pointer turns the delayed call into a no-op if the tab is gone before the 100 ms
    // are over.
    const QPointer<HDMVTabView> self(this);
    platform::Clock::shared()->schedule(100, this, [self] {
        if (self)
            self->initView();
    });
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("mv_cache_change"), this, [this](const QString&, const QVariantMap&) { refreshMV(); });
}

void HDMVTabView::initView()
{
    if (m_secondView)
        return;
    if (m_loadingTip) {
        m_loadingTip->removeFromSuperview();
        delete m_loadingTip;
    }
    const qreal w = view()->width(), h = view()->height();
    view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_leftView = new ui::View(QRectF(0, 0, 180, h));
    m_leftView->setAutoresizingMask(ui::View::FlexibleHeight | ui::View::FlexibleRightMargin);
    view()->addSubview(m_leftView);
    m_contentView = new ui::View(QRectF(180, 0, w - 180, h));
    m_contentView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_contentView->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#ece8e3")));
    m_contentView->setClipsToBounds(true);
    view()->addSubview(m_contentView);
    m_secondView = new SecondTagViewHD(m_leftView->bounds());
    m_secondView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // Has to be set before SetSelectedIndex() below, since the list page is made only from this
    // delegate's callback.
    m_secondView->setDelegate(this);
    m_leftView->addSubview(m_secondView);
    for (const char* title : kTitles)
        m_secondView->AddCellWithTitle(QString::fromUtf8(title));
    int index = ConfigProtocol::getMVIndex();
    // A stored index outside 0 to 5 falls back to the first category: 7 becomes 0, while 5 stays.
    if (index < 0 || index >= kEntries)
        index = 0;
    m_secondView->SetSelectedIndex(index);
    // The cell at index 5 exists only from here on; a change announced before the strip was made
    // had been skipped, so the count is read now.
    refreshMV();
    if (MubixHDRootViewController::isScreenPortrait())
        relayoutPortrait(false);
    else
        relayoutLanscape(false);
}

void HDMVTabView::refreshMV()
{
    if (m_secondView)
        m_secondView->cellOnIndex(5)->setTxtTip(QStringLiteral("%1首").arg(MVPersistence::shareInstance()->mvItemCount()));
}

void HDMVTabView::SecondTagViewHD_cellDidSelected(SecondTagViewHD*, SecondTagViewHDCell*, int index)
{
    ChangeContentView(index);
    // The list page's relayout() reads this setting to find the entry to lay out, so it has to
    // follow the selection.
    ConfigProtocol::setMVIndex(index);
}

void HDMVTabView::ChangeContentView(int index)
{
    if (m_contentController)
        m_contentController->view()->removeFromSuperview();
    else
        m_contentController = std::make_shared<HDMVListViewController>(QStringLiteral("华语"));
    if (index >= 0 && index < kEntries)
        m_contentController->setMVlistView(index);
    ui::View* page = m_contentController->view();
    // Set after setMVlistView(), which on making a grid or the kept list gives the page a nominal
    // frame at x 75; here the page fills the content area from 0.
    page->setFrame(0, 0, m_contentView->width(), m_contentView->height());
    page->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_contentView->addSubview(page);
}

void HDMVTabView::layout(bool portrait, bool animated)
{
    if (!m_leftView)
        return;
    // A view 768 wide in portrait leaves 633 for the content; one 1024 wide in landscape leaves
    // 844.
    const qreal column = portrait ? 135 : 180;
    const qreal w = view()->width(), h = view()->height();
    const auto changes = [this, column, w, h] {
        m_leftView->setFrame(0, 0, column, h);
        m_contentView->setFrame(column, 0, w - column, h);
    };
    if (animated)
        ui::Animation::animate(0.4, changes);
    else
        changes();
    m_secondView->setCellType(portrait ? 0 : 1);
}

void HDMVTabView::relayoutPortrait(bool animated)
{
    layout(true, animated);
    if (m_contentController)
        m_contentController->relayoutPortrait();
}

void HDMVTabView::relayoutLanscape(bool animated)
{
    layout(false, animated);
    if (m_contentController)
        m_contentController->relayoutLanscape();
}

void HDMVTabView::topViewWillAppear()
{
    if (m_contentController)
        m_contentController->topViewWillAppear();
}
