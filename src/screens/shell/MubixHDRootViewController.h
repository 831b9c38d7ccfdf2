#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <QHash>
#include <QImage>
#include <QPointF>

#include <array>
#include <functional>
#include <memory>

class MubixHDNavigationController;
class MubixHDSettingView;
class PlayBarViewHD;
class PageCache;
class PlayBarViewHD;
namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class PanGestureRecognizer;
class View;
class Window;
}

// The window's root screen: a background picture, the 75-point left column (user area, six tab
// buttons, settings button), the page stack of the current tab right of the column, and the
// play bar along the bottom. Each tab keeps its stack while another is shown; the current tab is
// remembered as "StackIndex". Every screen opens its detail pages through pushViewController.
// Main thread only.
class MubixHDRootViewController : public MubixHDViewController {
    Q_OBJECT
public:
    using Page = std::shared_ptr<MubixHDViewController>;
    using PlayBarFactory = std::function<ui::View*(const QRectF& frame, ui::View* root)>;

    static constexpr int kPlayBarHeight = 95;
    static constexpr int kCacheLimit = 100;
    static constexpr int kDownTipTag = 11112;

    MubixHDRootViewController();
    ~MubixHDRootViewController() override;

    // The play bar's maker, given the bar's frame and the root view its screens open over. The
    // default host is an empty bar with its background image; the application installs the real
    // bar before the root screen is built.
    static void setPlayBarFactory(PlayBarFactory factory);

    void pushViewController(const Page& page, bool animated = true);
    void popViewController(bool animated);
    static bool isScreenPortrait();
    static bool isScreenLanscape();

    MubixHDNavigationController* currentStack() const { return m_navControllerToShow; }
    MubixHDNavigationController* stackForTitle(const QString& title) const;
    Page tabPage(int index) const { return m_tabPages.at(size_t(index)); }
    ui::Button* tabButton(int index) const { return m_tabButtons.at(size_t(index)); }
    ui::Button* settingButton() const { return m_settingButton; }
    ui::View* playBar() const { return m_playBar; }
    ui::View* leftNavView() const { return m_leftNavView; }
    ui::Label* userNameLabel() const { return m_userNameLabel; }
    ui::Button* headImageButton() const { return m_headImageView; }
    MubixHDSettingView* settingView() const { return m_settingView.get(); }
    PageCache& pageCache() const { return *m_cache; }

    void onLeftBtnClicked(int tag);
    void switchNavViewWithTag(int tag);
    void setButtonStateWithTag(int tag);
    void showLastNavigateView();
    static void clearupIndex(int stackIndex);
    void onSettingClicked();
    // The left column takes touches again.
    void enableLeftNav();
    // The user area: the head button's handler comes with the account screens.
    static void setUserButtonHandler(std::function<void()> handler);
    // What closes the overlays of other screens that this one holds over its view (the login
    // page, the download-quality dialog) before a push message opens its page.
    static void setPushSkipHandler(std::function<void()> handler);
    void setPlayBarSingerImage(const QImage& image);
    void willRotateToInterfaceOrientation(bool portrait);
    // No turn while a full-screen page lies over the screen: those pages stand only in landscape.
    static bool shouldAutorotate();
    // Fills the window's root view and turns with the window (a window taller than wide is
    // portrait), unless it should not turn then.
    void followWindow(ui::Window* window);
    void showVivIrWhenReceivePush();
    // After a log-out: the Mine hub's open cloud-list sub-page, if that side tab is chosen, closes.
    void popNetCollectionView();
    void receivePushNotificationNeedSkip();

protected:
    void viewDidLoad() override;

private:
    // The application's play bar in the bar area, or null.
    PlayBarViewHD* playBarView() const;
    void createLeftNavView();
    void layoutPlayBar(bool portrait);
    void showViewController(const Page& page);
    void genNavigateViewControllerFromController(const Page& page);
    void removeCacheWithObj(const Page& page);
    void removeObjectForTilte(const QString& title);
    bool panShouldReceive(const ui::View* touched) const;
    void pan(ui::GestureRecognizer* recognizer);
    void restoreSubView();
    void removeTopSubView();
    void registerNotify();
    void setUserName(const QString& name);
    // The user button shows the logged-in user's head image ("updata_user_headimage").
    void updateUserHeadImage();
    void setUserLonginMessage();
    void playStateChange(const QVariantMap& info);
    // The application's tip with what the engine tells of a song that broke off (nothing when empty).
    static void tellBrokenOff(const QString& message);

    std::unique_ptr<PageCache> m_cache;
    QHash<QString, std::shared_ptr<MubixHDNavigationController>> m_controllers;
    MubixHDNavigationController* m_navControllerToShow = nullptr;
    // The current stack after its tab was dropped from the cache, kept while it is shown.
    std::shared_ptr<MubixHDNavigationController> m_orphanStack;
    std::array<Page, 6> m_tabPages;
    std::array<ui::Button*, 6> m_tabButtons{};
    ui::View* m_leftNavView = nullptr;
    ui::Button* m_settingButton = nullptr;
    ui::Button* m_headImageView = nullptr;
    // Counts the heads shown: one decoded after a newer one was shown is dropped.
    quint64 m_headImageTicket = 0;
    ui::Label* m_userNameLabel = nullptr;
    ui::View* m_playBar = nullptr;
    ui::PanGestureRecognizer* m_panGesture = nullptr;
    QPointF m_ptBegin;
    QPointF m_currentCenter;
    std::unique_ptr<MubixHDSettingView> m_settingView;
};
