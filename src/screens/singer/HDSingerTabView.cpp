/*
 * Builds a two-column page half a second after its view loads, then fills the right column
 * according to the cell selected in the left one. A selection arrives through the strip's delegate
 * callback, which swaps the content and then saves the tab index. One content controller, made on
 * the first selection, serves all categories and is told of rotations and reappearances through
 * this page. Until initView has run there are no columns and no controller, so the layout calls do
 * nothing.
 */
#include "screens/singer/HDSingerTabView.h"
#include "screens/home/HomeTiles.h"

#include "commonview/HDTipsView.h"
#include "commonview/SecondTagViewHD.h"
#include "foundation/MXCommonTools.h"
#include "platform/Clock.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/singer/HDSingerListViewController.h"
#include "settings/ConfigProtocol.h"
#include "ui/Animation.h"

#include <utility>

namespace {

// In tab order, which is the order of the strip's cells and of the saved index. The table page
// orders its slots differently, so a tab index has to go through slotForTab first.
const char* const kTitles[HDSingerTabView::kCategoryCount] = {
    "华语男歌手", "华语女歌手", "华语组合",   "日韩男歌手", "日韩女歌手",
    "日韩组合",   "欧美男歌手", "欧美女歌手", "欧美组合",   "其他歌手",
};
constexpr qint64 kBuildDelayMs = 500;

} // namespace

HDSingerTabView::HDSingerTabView(const QString& title)
    : MubixHDViewController(title)
{
}

HDSingerTabView::~HDSingerTabView() = default;

QString HDSingerTabView::categoryTitle(int tabIndex) { return QString::fromUtf8(kTitles[tabIndex]); }

void HDSingerTabView::viewDidLoad()
{
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#ece8e3")));
    const QSizeF s = view()->size();
    m_loadingTip = HomeTiles::loadingTip(s);
    view()->addSubview(m_loadingTip);
    // Never cancelled: the page is complete when the user comes back.
    QPointer<HDSingerTabView> self(this);
    // If the page is deleted within the delay, the guarded pointer is null and nothing is built.
    platform::Clock::shared()->schedule(kBuildDelayMs, this, [self] {
        if (self)
            self->initView();
    });
}

void HDSingerTabView::initView()
{
    // The strip doubles as the mark that the page is built, so a second call adds no second set of
    // columns.
    if (m_secondView)
        return;
    // The tip is not shown again: it goes with its place on the page.
    delete std::exchange(m_loadingTip, nullptr);
    view()->setAutoresizingMask(63);
    const qreal w = view()->width();
    const qreal h = view()->height();
    m_leftView = new ui::View(QRectF(0, 0, 180, h));
    m_leftView->setAutoresizingMask(60);
    view()->addSubview(m_leftView);
    m_contentView = new ui::View(QRectF(180, 0, w - 180, h));
    m_contentView->setAutoresizingMask(62);
    m_contentView->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#ece8e3")));
    m_contentView->setClipsToBounds(true);
    view()->addSubview(m_contentView);
    m_secondView = new SecondTagViewHD(m_leftView->bounds());
    m_secondView->setAutoresizingMask(63);
    m_secondView->setDelegate(this);
    m_leftView->addSubview(m_secondView);
    for (const char* title : kTitles)
        m_secondView->AddCellWithTitle(QString::fromUtf8(title));
    // The columns are sized before a cell is selected, because ChangeContentView fits the page to
    // the content view's current size. No content controller exists yet, so these calls only place
    // the columns.
    if (MubixHDRootViewController::isScreenPortrait())
        relayoutPortrait(false);
    else
        relayoutLanscape(false);
    int index = ConfigProtocol::getSingerIndex();
    if (index < 0 || index >= kCategoryCount)
        index = 0;
    m_secondView->SetSelectedIndex(index);
}

void HDSingerTabView::SecondTagViewHD_cellDidSelected(SecondTagViewHD*, SecondTagViewHDCell*, int index)
{
    ChangeContentView(index);
    // The list controller finds the table to lay out after a rotation from this saved index, so it
    // must follow the category on show.
    ConfigProtocol::setSingerIndex(index);
}

void HDSingerTabView::ChangeContentView(int tabIndex)
{
    if (m_contentController)
        m_contentController->view()->removeFromSuperview();
    else
        m_contentController = std::make_shared<HDSingerListViewController>(QStringLiteral("华语"));
    const int slot = HDSingerListViewController::slotForTab(tabIndex);
    if (slot >= 0)
        m_contentController->setSingerListView(slot);
    ui::View* page = m_contentController->view();
    // Making a table gives the page a fixed frame shifted right by 75, so the page is fitted to
    // the content column only after setSingerListView. The table's flexible width and height let
    // it follow this resize.
    page->setFrame(0, 0, m_contentView->width(), m_contentView->height());
    page->setAutoresizingMask(63);
    m_contentView->addSubview(page);
}

void HDSingerTabView::layout(bool portrait, bool animated)
{
    // A rotation before the page is built needs no record: initView reads the orientation itself.
    if (!m_secondView)
        return;
    const qreal column = portrait ? 135 : 180;
    const auto changes = [this, column] {
        // The content column takes what the strip leaves: a view 693 wide gives 135 + 558 in
        // portrait, one 949 wide gives 180 + 769 in landscape.
        const qreal w = view()->width();
        const qreal h = view()->height();
        m_leftView->setFrame(0, 0, column, h);
        m_contentView->setFrame(column, 0, w - column, h);
    };
    ui::Animation::animate(animated ? 0.4 : 0, changes);
    m_secondView->setCellType(portrait ? 0 : 1);
}

void HDSingerTabView::relayoutPortrait(bool animated)
{
    layout(true, animated);
    if (m_contentController)
        m_contentController->relayoutPortrait();
}

void HDSingerTabView::relayoutLanscape(bool animated)
{
    layout(false, animated);
    if (m_contentController)
        m_contentController->relayoutLanscape();
}

void HDSingerTabView::topViewWillAppear()
{
    if (m_contentController)
        m_contentController->topViewWillAppear();
}
