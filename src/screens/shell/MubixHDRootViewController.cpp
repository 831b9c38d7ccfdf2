/*
 * Lays out the main screen: the tab column on the left, the play bar at the bottom and the current
 * tab's page stack between them. A tab button leads through switchNavViewWithTag() to a root page,
 * made at the first visit, and to the stack kept for its title. The page cache can evict a tab,
 * whose page and stack are then dropped and made again at the next visit. m_navControllerToShow is
 * a plain pointer to the stack on show, so m_controllers or m_orphanStack must keep that stack
 * alive. Login and play notices change the user's name and picture and start the next song.
 */
#include "screens/shell/MubixHDRootViewController.h"

#include "account/LoginFlags.h"
#include "account/LoginOutcome.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayMgr.h"
#include "playback/PlayState.h"
#include "playback/musicplayengine.h"
#include "screens/download/HDDownTip.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppTips.h"
#include "screens/shell/MubixHDNavigationController.h"
#include "screens/shell/MubixHDSettingView.h"
#include "screens/shell/PageCache.h"
#include "screens/shell/ScreenInfo.h"
#include "screens/shell/ShellLog.h"
#include "screens/shell/TabPages.h"
#include "settings/ConfigProtocol.h"
#include "settings/PictureDecodeQueue.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Window.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>


namespace {

// Guards the three hooks below. They are copied under the lock and called after it is released, so
// a hook may itself set a hook without blocking on this mutex.
QMutex g_hooksMutex;
MubixHDRootViewController::PlayBarFactory g_playBarFactory;
std::function<void()> g_userButtonHandler;
std::function<void()> g_pushSkipHandler;

const QString kNotLoggedIn = QStringLiteral("未登录");
const QString kDefaultHeadImage = QStringLiteral("nav_default_user_nomal.png");
// The Mine hub's side tab of the cloud lists, as remembered under "LocalMusicIndex".
constexpr int kCloudListsSideTab = 4;

// The head image filling the round user button.
QImage roundHead(const QImage& head, const QSizeF& size)
{
    const QSize pixels = size.toSize();
    QImage round(pixels, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF(0, 0), size));
    // The clip must be set before the image is drawn. What lies outside the circle stays
    // transparent, and the image is scaled to fill the whole square.
    painter.setClipPath(circle);
    painter.drawImage(QRect(QPoint(0, 0), pixels), head);
    return round;
}

} // namespace

MubixHDRootViewController::MubixHDRootViewController()
    : m_cache(std::make_unique<PageCache>(kCacheLimit))
{
    // The removal is passed to the main thread, and the screen may be gone by the time it runs.
    // The page is captured by value, so it lives until then.
    m_cache->setEvictionHandler([this](const Page& page) {
        QPointer<MubixHDRootViewController> self(this);
        platform::performOnMain([self, page] {
            if (self)
                self->removeCacheWithObj(page);
        });
    });
}

MubixHDRootViewController::~MubixHDRootViewController()
{
    // Comes first, so that no notice reaches a screen that is half taken down.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    m_settingView.reset();
    // Stacks and pages go before the root view that holds their views.
    m_navControllerToShow = nullptr;
    m_controllers.clear();
    m_tabPages = {};
    m_cache.reset();
}

void MubixHDRootViewController::setPlayBarFactory(PlayBarFactory factory)
{
    QMutexLocker l(&g_hooksMutex);
    g_playBarFactory = std::move(factory);
}

void MubixHDRootViewController::setUserButtonHandler(std::function<void()> handler)
{
    QMutexLocker l(&g_hooksMutex);
    g_userButtonHandler = std::move(handler);
}

void MubixHDRootViewController::setPushSkipHandler(std::function<void()> handler)
{
    QMutexLocker l(&g_hooksMutex);
    g_pushSkipHandler = std::move(handler);
}

bool MubixHDRootViewController::isScreenPortrait() { return ScreenInfo::isPortrait(); }

bool MubixHDRootViewController::isScreenLanscape() { return !ScreenInfo::isPortrait(); }

void MubixHDRootViewController::viewDidLoad()
{
    ui::View* root = view();
    root->setFrame(0, 0, ScreenInfo::width(), ScreenInfo::height());
    root->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    auto* background = new ui::ImageView(QRectF(QPointF(0, 0), root->size()));
    background->setImage(ui::Image::named(QStringLiteral("backgroundImage.png")));
    background->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    background->setContentMode(ui::ImageView::ContentMode::ScaleAspectFill);
    root->addSubview(background);
    createLeftNavView();
    root->setBackgroundColor(Qt::black);

    m_panGesture = new ui::PanGestureRecognizer;
    m_panGesture->setCancelsTouchesInView(true);
    m_panGesture->setShouldReceiveTouch([this](const ui::Touch& t) { return panShouldReceive(t.view); });
    m_panGesture->addTarget([this](ui::GestureRecognizer* r) { pan(r); });
    root->addGestureRecognizer(m_panGesture);

    // Measured from the root view's bottom edge, so the view must already have its screen size
    // from the top of this method.
    const QRectF barFrame(0, root->height() - kPlayBarHeight, root->width(), kPlayBarHeight);
    PlayBarFactory factory;
    {
        QMutexLocker l(&g_hooksMutex);
        factory = g_playBarFactory;
    }
    if (factory)
        m_playBar = factory(barFrame, root);
    // Without a factory, or when it answers null, a plain picture takes the bar's place, so that
    // later code can rely on m_playBar.
    if (!m_playBar) {
        auto* bar = new ui::ImageView(barFrame);
        bar->setImage(ui::Image::named(QStringLiteral("play_bar_bg2.png")));
        bar->setUserInteractionEnabled(true);
        m_playBar = bar;
    }
    m_playBar->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin
                                   | ui::View::FlexibleBottomMargin);
    root->addSubview(m_playBar);
    if (PlayBarViewHD* bar = playBarView())
        bar->setBackgroundImage(ui::Image::named(QStringLiteral("play_bar_bg2.png")));
    // The bar is made for a screen wider than tall; upright, it takes its portrait places at once.
    if (isScreenPortrait())
        layoutPlayBar(true);

    // These steps need the views made above: the notices and the user's picture write to the
    // column, and showing the last tab brings the play bar to the front.
    registerNotify();
    setUserLonginMessage();
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("main_ui_displayed"));
    showLastNavigateView();
}

void MubixHDRootViewController::enableLeftNav()
{
    // Before the column is made there is nothing to enable.
    if (m_leftNavView)
        m_leftNavView->setUserInteractionEnabled(true);
}

void MubixHDRootViewController::createLeftNavView()
{
    ui::View* root = view();
    m_leftNavView = new ui::View(QRectF(0, 0, 75, root->height() - kPlayBarHeight));
    m_leftNavView->setAutoresizingMask(ui::View::FlexibleHeight);
    root->addSubview(m_leftNavView);
    auto* bg = new ui::ImageView(QRectF(QPointF(0, 0), m_leftNavView->size()));
    bg->setImage(ui::Image::named(QStringLiteral("nav_left_bg.png")));
    bg->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_leftNavView->addSubview(bg);

    auto* headBg = new ui::ImageView(QRectF(5, 4, 65, 65));
    headBg->setImage(ui::Image::named(QStringLiteral("nav_user_head_bg.png")));
    headBg->setClipsToBounds(true);
    m_leftNavView->addSubview(headBg);
    m_headImageView = new ui::Button(QRectF(6, 5, 63, 63));
    m_headImageView->setImage(ui::Image::named(kDefaultHeadImage));
    m_headImageView->setClipsToBounds(true);
    // The handler is looked up at each tap, so one that is set after the column was built is used
    // too.
    m_headImageView->addTarget(ui::Control::TouchUpInside, [] {
        std::function<void()> handler;
        {
            QMutexLocker l(&g_hooksMutex);
            handler = g_userButtonHandler;
        }
        if (handler)
            handler();
    });
    m_leftNavView->addSubview(m_headImageView);
    m_userNameLabel = new ui::Label(QRectF(0, 72, 75, 20));
    m_userNameLabel->setText(kNotLoggedIn);
    m_userNameLabel->setFont(ui::Font::named(QStringLiteral("STHeitiSC-Light"), 13));
    m_userNameLabel->setTextAlignment(Qt::AlignCenter);
    m_userNameLabel->setTextColor(Qt::white);
    m_userNameLabel->setShadowColor(QColor(0, 0, 0, 102));
    m_userNameLabel->setShadowOffset(QPointF(0, 1));
    m_leftNavView->addSubview(m_userNameLabel);

    for (int i = 0; i < TabPages::Count; ++i) {
        const TabPages::Tab& tab = TabPages::tab(i);
        // The buttons follow one another every 70 points from y = 96; the third one starts at 236.
        auto* button = new ui::Button(QRectF(5, 96 + 70 * i, 70, 70));
        button->setImage(ui::Image::named(QString::fromLatin1(tab.normalImage)));
        // The selected look is decoded when first shown: only the current tab's shows at start.
        const QString selected = QString::fromLatin1(tab.selectedImage);
        for (int state : {int(ui::Control::Highlighted), int(ui::Control::Selected)}) {
            button->setImage([selected] { return ui::Image::named(selected); }, state);
            button->setBackgroundImage([] { return ui::Image::named(QStringLiteral("nav_icon_hover_bg.png")); }, state);
        }
        button->setImageEdgeInsets(ui::EdgeInsets{10, 20, 10, 20});
        // The tag is the tab's index plus kFirstTag. switchNavViewWithTag() subtracts it again to
        // find the page's slot.
        button->setTag(TabPages::kFirstTag + i);
        const int tag = TabPages::kFirstTag + i;
        button->addTarget(
            ui::Control::TouchUpInside, [this, tag] { onLeftBtnClicked(tag); }, this);
        m_leftNavView->addSubview(button);
        m_tabButtons[size_t(i)] = button;
    }
    // Stands 9 points above the column's lower end: 79 up, 70 tall. The flexible margins let it
    // move when the column's height changes.
    m_settingButton = new ui::Button(QRectF(5, m_leftNavView->height() - 79, 70, 70));
    m_settingButton->setAutoresizingMask(ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    m_settingButton->setImage(ui::Image::named(QStringLiteral("nav_setting_nomal.png")));
    m_settingButton->setImage([] { return ui::Image::named(QStringLiteral("nav_setting_click.png")); },
                              ui::Control::Highlighted);
    m_settingButton->setImageEdgeInsets(ui::EdgeInsets{10, 20, 10, 20});
    m_settingButton->addTarget(
        ui::Control::TouchUpInside, [this] { onSettingClicked(); }, this);
    m_leftNavView->addSubview(m_settingButton);
    auto* line = new ui::ImageView(QRectF(2, 94, 71, 1));
    line->setImage(ui::Image::named(QStringLiteral("nav_separate_line.png")));
    m_leftNavView->addSubview(line);
}

// The current tab's button is selected and takes no touches, so it cannot be tapped again.
void MubixHDRootViewController::setButtonStateWithTag(int tag)
{
    for (ui::Button* button : m_tabButtons) {
        const bool current = button->tag() == tag;
        button->setSelected(current);
        button->setUserInteractionEnabled(!current);
    }
}

// The index is stored at each change of tab, and showLastNavigateView() opens that tab at the next
// start.
void MubixHDRootViewController::onLeftBtnClicked(int tag)
{
    setButtonStateWithTag(tag);
    ConfigProtocol::setStackIndex(tag - TabPages::kFirstTag);
    switchNavViewWithTag(tag);
}

void MubixHDRootViewController::switchNavViewWithTag(int tag)
{
    // The stack being left is told while it is still the one on show.
    if (m_navControllerToShow)
        m_navControllerToShow->topViewWillSwitch();
    const int index = tag - TabPages::kFirstTag;
    // Keeps the index within m_tabPages; with any other tag the tab on show stays.
    if (index < 0 || index >= TabPages::Count)
        return;
    // A reference to the slot, so that the page made below is remembered for the next visit.
    Page& page = m_tabPages[size_t(index)];
    // First visit, or the tab was evicted since. The page is shown before it enters the cache, so
    // that removeObjectForTilte() already knows its stack as the current one if the new entry
    // causes an eviction.
    if (!page) {
        page = TabPages::makeRootPage(index);
        showViewController(page);
        // An entry left under the same title gives way to the new page.
        m_cache->removeObjectForKey(page->title());
        m_cache->setObject(page->title(), page, TabPages::tab(index).cost);
        return;
    }
    showViewController(page);
    // A rotation lays out only the stack on show, so a tab that was hidden at the time gets its
    // frames for the current screen here.
    m_navControllerToShow->resetStackFrame();
    m_navControllerToShow->topViewWillAppear();
}

void MubixHDRootViewController::showViewController(const Page& page)
{
    // The old stack leaves the screen but is not destroyed. Its pushed pages are there again when
    // the user returns to the tab, unless it was evicted.
    if (m_navControllerToShow)
        m_navControllerToShow->view()->removeFromSuperview();
    genNavigateViewControllerFromController(page);
    view()->addSubview(m_navControllerToShow->view());
    // The play bar and the column's overlays stay above the stacks.
    view()->bringSubviewToFront(m_playBar);
}

// Makes m_navControllerToShow point to the stack for the page's title. A page whose title is
// already known gets the existing stack with everything pushed on it, and the page passed in is
// then not used as a root.
void MubixHDRootViewController::genNavigateViewControllerFromController(const Page& page)
{
    auto it = m_controllers.find(page->title());
    if (it != m_controllers.end()) {
        m_navControllerToShow = it->get();
        return;
    }
    auto stack = std::make_shared<MubixHDNavigationController>(page);
    m_navControllerToShow = stack.get();
    // A page without a title cannot be looked up again, so its stack is held by m_orphanStack;
    // otherwise it would be destroyed at the end of this method. The orphan held before is
    // released.
    if (!page->title().isEmpty())
        m_controllers.insert(page->title(), stack);
    else
        m_orphanStack = stack;
}

MubixHDNavigationController* MubixHDRootViewController::stackForTitle(const QString& title) const
{
    const auto it = m_controllers.find(title);
    return it == m_controllers.end() ? nullptr : it->get();
}

void MubixHDRootViewController::removeCacheWithObj(const Page& page)
{
    // Titles are matched by prefix in both steps, in opposite directions: stacks whose title
    // begins with the evicted page's title go, then tab slots whose title the page's title begins
    // with. An emptied slot makes the next visit build the page anew.
    removeObjectForTilte(page->title());
    for (Page& tabPage : m_tabPages)
        if (tabPage && page->title().startsWith(tabPage->title()))
            tabPage.reset();
}

// The current tab's stack stays on screen (and alive) until the user leaves the tab.
void MubixHDRootViewController::removeObjectForTilte(const QString& title)
{
    for (auto it = m_controllers.begin(); it != m_controllers.end();) {
        if (it.key().startsWith(title)) {
            // The shared pointer is copied before the erase, because m_navControllerToShow does
            // not own the stack and would be left dangling.
            if (it->get() == m_navControllerToShow)
                m_orphanStack = *it;
            // erase() answers the next entry, so the iterator advances in the other branch only.
            it = m_controllers.erase(it);
        } else {
            ++it;
        }
    }
}

void MubixHDRootViewController::showLastNavigateView()
{
    int i = ConfigProtocol::getStackIndex();
    clearupIndex(i);
    // An index outside 0 to 5 opens the first tab. A stored 7 also passes clearupIndex() without
    // clearing anything.
    if (i < 0 || i > 5)
        i = 0;
    setButtonStateWithTag(i + TabPages::kFirstTag);
    switchNavViewWithTag(i + TabPages::kFirstTag);
    QPointer<MubixHDRootViewController> self(this);
    // Lays the stack out once more a moment after this call has returned. The guarded pointer
    // covers a screen closed in between.
    platform::Clock::shared()->schedule(1, this, [self] {
        if (self && self->m_navControllerToShow)
            self->m_navControllerToShow->resetStackFrame();
    });
}

void MubixHDRootViewController::clearupIndex(int stackIndex)
{
    // With a valid index the remembered side tabs of the other pages are cleared, while the tab
    // about to open keeps its own. For the Radio tab that means local music, singer and MV are
    // cleared.
    if (stackIndex < 0 || stackIndex > 5)
        return;
    // One write of the settings file for all of them: the start waits for it, and each write
    // waits for the disk.
    ConfigProtocol::clearSubTabIndexes({.localMusic = stackIndex != TabPages::Mine,
                                        .singer = stackIndex != TabPages::Singer,
                                        .radio = stackIndex != TabPages::Radio,
                                        .mv = stackIndex != TabPages::MV});
}

void MubixHDRootViewController::pushViewController(const Page& page, bool animated)
{
    // Until a tab has been shown there is no stack, and the page is dropped.
    if (m_navControllerToShow)
        m_navControllerToShow->pushSubViewController(page, animated);
}

void MubixHDRootViewController::popViewController(bool animated)
{
    if (m_navControllerToShow)
        m_navControllerToShow->popSubViewController(animated);
}

// Only a touch on the top page itself drags it: a panel or menu lying over the page (the sleep
// timer's dial, the settings) keeps its own drags.
bool MubixHDRootViewController::panShouldReceive(const ui::View* touched) const
{
    if (!m_navControllerToShow || !touched)
        return false;
    // A root page cannot be dragged away: with nothing pushed there is no top page and the gesture
    // gets no touch.
    MubixHDViewController* top = m_navControllerToShow->topViewController();
    return top && touched->isDescendantOf(top->view());
}

void MubixHDRootViewController::pan(ui::GestureRecognizer* recognizer)
{
    MubixHDViewController* top = m_navControllerToShow ? m_navControllerToShow->topViewController() : nullptr;
    if (!top)
        return;
    ui::View* topView = top->view();
    // Measured in the root view, which stands still. The page's own coordinates move with the
    // finger during the drag.
    const QPointF location = recognizer->locationInView(view());
    switch (recognizer->state()) {
    case ui::GestureRecognizer::State::Began:
        // The finger's start and the page's centre are kept together; Changed works out each
        // position from these two, so errors do not add up over a long drag.
        m_ptBegin = location;
        m_currentCenter = topView->center();
        break;
    case ui::GestureRecognizer::State::Changed:
        // Sideways only. A page centred at 534 whose finger went from 400 to 450 is centred at
        // 584.
        topView->setCenter(QPointF(m_currentCenter.x() + location.x() - m_ptBegin.x(), m_currentCenter.y()));
        break;
    case ui::GestureRecognizer::State::Ended:
    case ui::GestureRecognizer::State::Cancelled: {
        // A cancelled drag is settled like a finished one, so the page is never left halfway.
        const QPointF v = static_cast<ui::PanGestureRecognizer*>(recognizer)->velocityInView(topView);
        // Two ways to pop the page: a fast flick to the right with the page off the left edge, or
        // a drag of more than 200 points. A slow drag of 150 slides back.
        if (v.x() > 2000 && topView->frame().x() > 0)
            removeTopSubView();
        else if (location.x() - m_ptBegin.x() > 200)
            removeTopSubView();
        else
            restoreSubView();
        break;
    }
    default: break;
    }
}

void MubixHDRootViewController::removeTopSubView()
{
    // The slide out goes on from where the finger left the page, because the pop reckons its
    // distance from the page's present frame.
    if (m_navControllerToShow && m_navControllerToShow->topViewController())
        popViewController(true);
}

void MubixHDRootViewController::restoreSubView()
{
    MubixHDViewController* top = m_navControllerToShow ? m_navControllerToShow->topViewController() : nullptr;
    if (!top)
        return;
    // The centre stored when the drag began; a drag to the left ends here too.
    const QPointF center = m_currentCenter;
    ui::View* topView = top->view();
    ui::Animation::animate(0.25, [topView, center] { topView->setCenter(center); });
}

void MubixHDRootViewController::willRotateToInterfaceOrientation(bool portrait)
{
    // Hidden stacks are not touched; switchNavViewWithTag() lays them out when their tab is opened
    // again.
    if (m_navControllerToShow) {
        if (portrait)
            m_navControllerToShow->relayoutViewsPortrait();
        else
            m_navControllerToShow->relayoutViewsLanscape();
    }
    layoutPlayBar(portrait);
    // The download-quality dialog centres its panel for the new orientation.
    if (auto* tip = qobject_cast<HDDownTip*>(view()->viewWithTag(HDDownTip::kTag)))
        tip->setOrientation(portrait ? 1 : 4);
    // A drag in progress ends with the rotation.
    if (m_panGesture) {
        // Switching the recognizer off breaks off its current drag, and switching it on again lets
        // the next touch start a new one.
        m_panGesture->setEnabled(false);
        m_panGesture->setEnabled(true);
    }
}

// The bar the factory made lies in the area it answered; its controls have a place for each
// orientation that its autoresizing alone does not give.
PlayBarViewHD* MubixHDRootViewController::playBarView() const
{
    if (!m_playBar)
        return nullptr;
    // The factory may answer the bar itself or an area with the bar as a direct child. Deeper
    // levels are not searched, and the plain picture used in place of a bar gives null.
    if (auto* bar = qobject_cast<PlayBarViewHD*>(m_playBar))
        return bar;
    for (ui::View* child : m_playBar->subviews())
        if (auto* bar = qobject_cast<PlayBarViewHD*>(child))
            return bar;
    return nullptr;
}

void MubixHDRootViewController::layoutPlayBar(bool portrait)
{
    PlayBarViewHD* bar = playBarView();
    if (!bar)
        return;
    if (portrait)
        bar->layoutPortrait();
    else
        bar->layoutLansape();
}

// The window asks this before it turns; while g_isEnter is set the answer is no.
bool MubixHDRootViewController::shouldAutorotate() { return !g_isEnter; }

void MubixHDRootViewController::followWindow(ui::Window* window)
{
    window->rootView()->addSubview(view());
    view()->setFrame(window->rootView()->bounds());
    window->setShouldAutorotate(&MubixHDRootViewController::shouldAutorotate);
    // The frame is set before the layout for the new orientation, so that the stacks and the bar
    // are arranged in a root view of the new size. The connection ends with this object.
    connect(window, &ui::Window::orientationChanged, this, [this, window](bool portrait) {
        view()->setFrame(window->rootView()->bounds());
        willRotateToInterfaceOrientation(portrait);
    });
}

void MubixHDRootViewController::onSettingClicked()
{
    // A settings view still open is taken off the screen before its owner is replaced, so two
    // never lie over each other.
    if (m_settingView)
        m_settingView->view()->removeFromSuperview();
    m_settingView = std::make_unique<MubixHDSettingView>(QStringLiteral("设置"), view());
    m_settingView->showView();
}

void MubixHDRootViewController::setPlayBarSingerImage(const QImage& image)
{
    // A null image leaves the picture that the bar shows now.
    if (image.isNull())
        return;
    // A root screen made without the application's bar has no picture to show.
    if (PlayBarViewHD* bar = playBarView())
        bar->setPlaybarSingerImage(image);
    else
        qCInfo(lcShell) << "no play bar takes the singer picture";
}

// The factory's area holds the bar; a root screen made without one has none.
void MubixHDRootViewController::showVivIrWhenReceivePush()
{
    const int tag = TabPages::kFirstTag + TabPages::Library;
    // A tab button takes touches unless its tab is the current one, so this asks whether the
    // library tab still has to be opened.
    if (m_tabButtons[TabPages::Library]->isUserInteractionEnabled()) {
        setButtonStateWithTag(tag);
        ConfigProtocol::setStackIndex(TabPages::Library);
        switchNavViewWithTag(tag);
    }
    // Takes one pushed page off the library's stack, without a slide. With none pushed nothing
    // happens.
    popViewController(false);
}

void MubixHDRootViewController::setUserName(const QString& name)
{
    // May be called from any thread: the label is changed on the main thread, and only if the
    // screen still exists.
    QPointer<MubixHDRootViewController> self(this);
    platform::performOnMain([self, name] {
        if (self)
            self->m_userNameLabel->setText(name);
    });
}

void MubixHDRootViewController::updateUserHeadImage()
{
    QPointer<MubixHDRootViewController> self(this);
    platform::performOnMain([self] {
        if (self)
            self->setUserLonginMessage();
    });
}

// The logged-in user's downloaded head image, else the default picture.
void MubixHDRootViewController::setUserLonginMessage()
{
    // Decoded off the main thread; a head shown later (another login, a logout) wins over it.
    const quint64 ticket = ++m_headImageTicket;
    const QByteArray data = isLoginSucceed ? SingerMessageViewHeadImageData::headImageData() : QByteArray();
    // The ticket has already gone up at this point, so a picture still being decoded for an
    // earlier user cannot replace the default one afterwards.
    if (data.isEmpty()) {
        m_headImageView->setImage(ui::Image::named(kDefaultHeadImage));
        return;
    }
    PictureDecodeQueue::decode(
        data, m_headImageView->frame().size().toSize(), m_headImageView, [this, ticket](const QImage& head) {
            // A later call has taken over the button, so this result is dropped.
            if (ticket != m_headImageTicket)
                return;
            if (head.isNull())
                qCWarning(lcShell) << "the user's head image does not decode";
            // Data that does not decode ends with the default picture, as if there were none.
            m_headImageView->setImage(head.isNull() ? ui::Image::named(kDefaultHeadImage)
                                                    : roundHead(head, m_headImageView->frame().size()));
        });
}

void MubixHDRootViewController::registerNotify()
{
    // All of these are registered for this object, and the destructor removes them with a single
    // call.
    auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("PALY_STATE"), this,
                        [this](const QString&, const QVariantMap& info) { playStateChange(info); });
    center->addObserver(
        QStringLiteral("nofication_for_hdloginsuccess"), this,
        [this](const QString&, const QVariantMap&) { setUserName(ConfigProtocol::getUserNameMessage()); });
    // Besides the name, a cancelled login closes the page open over the cloud lists; the failures
    // below change the name only.
    center->addObserver(QStringLiteral("nofication_for_hdloginCancel"), this,
                        [this](const QString&, const QVariantMap&) {
                            setUserName(kNotLoggedIn);
                            popNetCollectionView();
                        });
    for (const char* name : {"nofication_for_hdloginsfail", "nofication_for_hdRegistefail"})
        center->addObserver(QString::fromLatin1(name), this,
                            [this](const QString&, const QVariantMap&) { setUserName(kNotLoggedIn); });
    // A refused automatic login tells no failure (the user asked for nothing), only this notice;
    // the column must not go on saying that it logs in. The same notice posted as a login starts
    // (a login under way) leaves the column as it is.
    center->addObserver(LoginOutcome::kLoginError, this, [this](const QString&, const QVariantMap&) {
        if (!isStartLogin)
            setUserName(kNotLoggedIn);
    });
    center->addObserver(QStringLiteral("updata_user_headimage"), this,
                        [this](const QString&, const QVariantMap&) { updateUserHeadImage(); });
    center->addObserver(QStringLiteral("nofication_for_hdloginning"), this,
                        [this](const QString&, const QVariantMap&) { setUserName(QStringLiteral("登录中")); });
    center->addObserver(QStringLiteral("push_view_need_skip"), this,
                        [this](const QString&, const QVariantMap&) { receivePushNotificationNeedSkip(); });
}

// The cloud lists ask for a login: their pages do not stay open for nobody.
void MubixHDRootViewController::popNetCollectionView()
{
    // There is no such stack if the Mine tab was not opened yet or was evicted, and then nothing
    // needs closing.
    MubixHDNavigationController* mine = stackForTitle(TabPages::title(TabPages::Mine));
    // The remembered side tab tells whether the cloud lists are the open ones. Pages pushed from
    // the hub's other side tabs stay.
    if (mine && ConfigProtocol::getLocalMusicIndex() == kCloudListsSideTab)
        mine->popSubViewController(false);
}

// Posted on the main thread, before the pushed page opens over this screen.
void MubixHDRootViewController::receivePushNotificationNeedSkip()
{
    std::function<void()> handler;
    {
        QMutexLocker l(&g_hooksMutex);
        handler = g_pushSkipHandler;
    }
    if (handler)
        handler();
}

// A song that ended moves on to the next by the play mode, off the main thread. One whose stream
// broke off and could not be had again ended short: the tip says why as the next one starts,
// where the song would otherwise stop in the middle without a word.
void MubixHDRootViewController::playStateChange(const QVariantMap& info)
{
    // Other play states pass through here as well and are ignored.
    if (info.value(QStringLiteral("CurState")).toInt() != PlayStateSongOver)
        return;
    // The engine and the tip are dealt with on the main thread. The message is read before the
    // next song is asked for, so it belongs to the song that has just ended.
    platform::performOnMain([] {
        const auto engine = musicplayengine::CreateSingleton();
        engine->setNeedProgress(false);
        tellBrokenOff(engine->brokenOffMessage());
        platform::AppThreads::start([] { PlayMgr::shareInstance()->playNextMusic(false); });
    });
}

void MubixHDRootViewController::tellBrokenOff(const QString& message)
{
    // An empty message means there is nothing to explain, so the next song starts without a tip.
    if (message.isEmpty())
        return;
    AppDelegate* app = AppDelegate::App();
    // Without an application object or its tips the message goes to the log, so it is not lost.
    if (app && app->tips())
        app->tips()->showTipsViewOnMain(message);
    else
        qCInfo(lcShell) << "no application tip for the song that broke off:" << message;
}
