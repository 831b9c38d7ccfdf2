/*
 * Keeps the pages of one tab in m_subs, bottom to top, with their views laid over the root page's
 * view. A push appends the page, slides its view in and puts the dark cover right under it. A pop
 * slides the view out first, and removeView() drops the page from m_subs when the slide ends, so
 * for that time a leaving page still counts as the top one. A tap on the cover blocks the window's
 * touches and sets m_isShowingAnimation; removeView() and its helpers undo both.
 */
#include "screens/shell/MubixHDNavigationController.h"

#include "screens/shell/MubixHDViewController.h"
#include "screens/shell/ScreenInfo.h"
#include "ui/Animation.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

#include <algorithm>

MubixHDNavigationController::MubixHDNavigationController(Page root)
    : m_root(std::move(root))
{
    m_subs.reserve(2);
}

MubixHDNavigationController::~MubixHDNavigationController()
{
    // The pages' views are subviews of the stack view; each page takes its own view with it.
    m_subs.clear();
    m_root.reset();
    // The guarded pointer is null if the view is already gone, and deleting null does nothing.
    delete m_view.data();
}

// Built at the first request, and again if the view was deleted from outside. Methods that use
// m_view without a check call this first.
ui::View* MubixHDNavigationController::view()
{
    if (!m_view)
        viewDidLoad();
    return m_view.data();
}

QRectF MubixHDNavigationController::stackFrame() const
{
    // On a screen of 1024 by 768 this is 949 by 653, starting at x = 75.
    return QRectF(kColumnWidth, 0, ScreenInfo::width() - kColumnWidth, ScreenInfo::height() - kBottomSpace);
}

int MubixHDNavigationController::indent() const
{
    return ScreenInfo::isPortrait() ? m_root->indentLengthPortrait() : m_root->indentLengthLanscape();
}

void MubixHDNavigationController::test()
{
    if (m_view)
        m_view->setFrame(stackFrame());
}

void MubixHDNavigationController::viewDidLoad()
{
    m_view = new ui::View(stackFrame());
    m_view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_cover = new ui::View(QRectF(QPointF(0, 0), m_view->size()));
    m_cover->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_cover->setBackgroundColor(Qt::black);
    m_cover->setAlpha(0.5);
    ui::View* rootView = m_root->view();
    rootView->setFrame(QRectF(QPointF(0, 0), m_view->size()));
    rootView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_view->addSubview(rootView);
    m_view->addSubview(m_cover);
    m_cover->setHidden(true);
    auto* tap = new ui::TapGestureRecognizer;
    tap->addTarget([this] { this->tap(); });
    m_cover->addGestureRecognizer(tap);
    m_isShowingAnimation = false;
}

MubixHDViewController* MubixHDNavigationController::topViewController() const
{
    return m_subs.empty() ? nullptr : m_subs.back().get();
}

void MubixHDNavigationController::pushSubViewController(const Page& page, bool animated)
{
    Q_UNUSED(animated); // a push always slides
    if (!page)
        return;
    view();
    m_subs.push_back(page);
    const int w = ScreenInfo::width() - kColumnWidth - kSubPageX;
    const qreal stackWidth = m_view->width();
    const qreal stackHeight = m_view->height();
    ui::View* pageView = page->view();
    // The page is placed just past the right edge without animation, so that the slide starts from
    // there and not from the frame it had before.
    ui::Animation::performWithoutAnimation([&] { pageView->setFrame(stackWidth, 0, w, stackHeight); });
    pageView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_view->addSubview(pageView);
    const int x = kColumnWidth - indent();
    ui::Animation::animate(kSlideSeconds, [&] {
        // Pages below the new top move to the stack's left edge, from the 120-point strip at which
        // a top page stands.
        for (size_t i = 0; i + 1 < m_subs.size(); ++i) {
            ui::View* below = m_subs[i]->view();
            below->setFrame(0, below->frame().y(), below->width(), below->height());
        }
        pageView->setFrame(kSubPageX, 0, w, pageView->height());
        // The first pushed page also shifts the whole stack left by the root page's indent; later
        // pushes find it shifted already.
        if (m_subs.size() == 1)
            m_view->setFrame(x, m_view->frame().y(), m_view->width(), m_view->height());
    });
    // One cover serves all levels. It moves up to just below the new page, where it darkens
    // everything beneath and takes the taps.
    m_view->insertSubviewBelow(m_cover, pageView);
    m_cover->setHidden(false);
}

void MubixHDNavigationController::popSubViewController(bool animated)
{
    if (m_subs.empty()) {
        m_isShowingAnimation = false;
        return;
    }
    ui::View* top = m_subs.back()->view();
    const auto changes = [&] {
        const qreal x = top->frame().x();
        // Far enough to clear the stack's right edge, and at least the page's own width. At x =
        // 120 in a stack 949 wide, a page of 829 moves to 949; one already dragged to 300 moves to
        // 1129.
        const qreal shift = std::max(qreal(int(m_view->width() - x)), qreal(int(top->width())));
        top->setFrame(x + shift, top->frame().y(), top->width(), top->height());
        // With the last page leaving, the stack returns to the column's edge and the cover fades.
        // Otherwise the page below takes the top page's place at the strip.
        if (m_subs.size() == 1) {
            m_view->setFrame(kColumnWidth, m_view->frame().y(), m_view->width(), m_view->height());
            m_cover->setAlpha(0);
        } else {
            ui::View* below = m_subs[m_subs.size() - 2]->view();
            below->setFrame(kSubPageX, below->frame().y(), below->width(), below->height());
        }
    };
    // The slide ends with this page gone, whatever is on top by then: a page pushed during the
    // slide stays, and a second pop of the same page removes nothing more.
    const std::weak_ptr<MubixHDViewController> leaving = m_subs.back();
    if (!animated) {
        changes();
        removeView(leaving.lock());
        return;
    }
    // The controller may be gone before the slide ends, so the completion checks for it.
    QPointer<MubixHDNavigationController> self(this);
    ui::Animation::animate(kSlideSeconds, changes, [self, leaving](bool) {
        if (self)
            self->removeView(leaving.lock());
    });
}

void MubixHDNavigationController::removeView(const Page& page)
{
    // A page that an earlier pop removed, or that no longer exists, is not found. The flag and the
    // window's touches are still restored, or the window would stay deaf after a tap.
    const auto it = std::find(m_subs.begin(), m_subs.end(), page);
    if (it == m_subs.end()) {
        m_isShowingAnimation = false;
        ScreenInfo::setWindowTouches(true);
        return;
    }
    if (page != m_subs.back()) {
        removeCoveredView(it);
        return;
    }
    removeTopView();
}

// A page pushed while the one below slid out is the top and was already told of nothing: the
// page that slid out just goes, and the new top keeps its half-dark cover and the stack its
// indent, which the slide had taken away.
void MubixHDNavigationController::removeCoveredView(std::vector<Page>::iterator it)
{
    (*it)->view()->removeFromSuperview();
    // Erased after its view has left the stack, since this may release the last reference to the
    // page. The page was not the last in the list, so a top page remains for the lines below.
    m_subs.erase(it);
    m_view->setFrame(kColumnWidth - indent(), m_view->frame().y(), m_view->width(), m_view->height());
    m_cover->setAlpha(0.5);
    m_cover->setHidden(false);
    m_view->insertSubviewBelow(m_cover, m_subs.back()->view());
    m_isShowingAnimation = false;
    ScreenInfo::setWindowTouches(true);
}

void MubixHDNavigationController::removeTopView()
{
    if (!m_subs.empty()) {
        m_subs.back()->view()->removeFromSuperview();
        m_subs.pop_back();
    }
    if (m_subs.empty()) {
        // The root page is on show again. The cover is hidden first and then gets back the
        // half-dark alpha which the slide took to 0, ready for the next push.
        m_root->topViewWillAppear();
        m_cover->setHidden(true);
        m_cover->setAlpha(0.5);
    } else {
        m_subs.back()->topViewWillAppear();
        // The cover goes down one level, to just below the page that is now on top.
        m_view->insertSubviewBelow(m_cover, m_subs.back()->view());
    }
    m_isShowingAnimation = false;
    ScreenInfo::setWindowTouches(true);
}

void MubixHDNavigationController::tap()
{
    // Further taps during the slide are dropped, so one tap pops one page. The flag is cleared
    // when the page has been removed.
    if (m_isShowingAnimation)
        return;
    m_isShowingAnimation = true;
    ScreenInfo::setWindowTouches(false);
    popSubViewController(true);
}

void MubixHDNavigationController::relayout(MubixHDViewController* page, bool portrait, bool animated)
{
    // Both forms of the page's layout call are made, the one without an argument first.
    if (portrait) {
        page->relayoutPortrait();
        page->relayoutPortrait(animated);
    } else {
        page->relayoutLanscape();
        page->relayoutLanscape(animated);
    }
}

void MubixHDNavigationController::relayoutViews(bool portrait)
{
    view();
    // Goes by the orientation handed in, not by ScreenInfo as indent() does.
    const int rootIndent = portrait ? m_root->indentLengthPortrait() : m_root->indentLengthLanscape();
    const int x = m_subs.empty() ? kColumnWidth : kColumnWidth - rootIndent;
    m_view->setFrame(x, m_view->frame().y(), m_view->width(), m_view->height());
    for (size_t i = 0; i < m_subs.size(); ++i) {
        ui::View* v = m_subs[i]->view();
        // Only the x positions are set here: the top page at the strip, covered pages at the left
        // edge. Sizes stay as they are, while resetStackFrame() sets them too.
        v->setFrame(i + 1 == m_subs.size() ? kSubPageX : 0, v->frame().y(), v->width(), v->height());
    }
    relayout(m_root.get(), portrait, true);
    for (const Page& page : m_subs)
        relayout(page.get(), portrait, true);
}

void MubixHDNavigationController::relayoutViewsPortrait() { relayoutViews(true); }

void MubixHDNavigationController::relayoutViewsLanscape() { relayoutViews(false); }

void MubixHDNavigationController::resetStackFrame()
{
    view();
    const bool portrait = ScreenInfo::isPortrait();
    const int w = ScreenInfo::width() - kColumnWidth - kSubPageX;
    m_view->setFrame(stackFrame());
    const qreal h = m_view->height();
    m_root->view()->setFrame(0, 0, m_view->width(), h);
    relayout(m_root.get(), portrait, false);
    for (size_t i = 0; i < m_subs.size(); ++i) {
        m_subs[i]->view()->setFrame(i + 1 == m_subs.size() ? kSubPageX : 0, 0, w, h);
        relayout(m_subs[i].get(), portrait, false);
    }
}

void MubixHDNavigationController::topViewWillAppear()
{
    // Goes to the page the user sees: the top pushed page, or the root page when none is pushed.
    if (MubixHDViewController* top = topViewController())
        top->topViewWillAppear();
    else
        m_root->topViewWillAppear();
}

void MubixHDNavigationController::topViewWillSwitch()
{
    if (m_subs.empty()) {
        m_root->topViewWillSwitch();
        return;
    }
    m_subs.back()->topViewWillSwitch();
    // An online list page directly below the top hears of the switch as well; pages deeper down do
    // not.
    if (m_subs.size() >= 2 && m_subs[m_subs.size() - 2]->isOnlineListPage())
        m_subs[m_subs.size() - 2]->topViewWillSwitch();
}
