#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class MubixHDViewController;
namespace ui {
class View;
}

// One tab's page stack: the root page fills the stack's area (right of the 75-point column,
// above the 115 points of the play bar); pushed pages slide in from the right over all of it but
// a 120-point strip, over a half-dark cover that pops the top page when tapped. Slides take
// 0.25 s. Main thread only.
class MubixHDNavigationController : public QObject {
    Q_OBJECT
public:
    using Page = std::shared_ptr<MubixHDViewController>;

    static constexpr int kColumnWidth = 75;
    static constexpr int kBottomSpace = 115;
    static constexpr int kSubPageX = 120;
    static constexpr double kSlideSeconds = 0.25;

    explicit MubixHDNavigationController(Page root);
    ~MubixHDNavigationController() override;

    ui::View* view();
    ui::View* coverView() const { return m_cover; }
    const Page& rootController() const { return m_root; }
    const std::vector<Page>& subControllerArray() const { return m_subs; }
    // The top pushed page, or null (the root page is never answered).
    MubixHDViewController* topViewController() const;

    void pushSubViewController(const Page& page, bool animated = true);
    void popSubViewController(bool animated);
    // Pops the top page with its slide.
    void popBackAnimated() { popSubViewController(true); }
    void relayoutViewsPortrait();
    void relayoutViewsLanscape();
    void resetStackFrame();
    // Puts the stack's view back in the stack's area, as the view's set-up does first.
    void test();
    void topViewWillAppear();
    void topViewWillSwitch();

private:
    void viewDidLoad();
    QRectF stackFrame() const;
    int indent() const;
    void relayoutViews(bool portrait);
    static void relayout(MubixHDViewController* page, bool portrait, bool animated);
    void removeView(const Page& page);
    void removeCoveredView(std::vector<Page>::iterator it);
    void removeTopView();
    void tap();

    Page m_root;
    std::vector<Page> m_subs;
    QPointer<ui::View> m_view;
    ui::View* m_cover = nullptr;
    bool m_isShowingAnimation = false;
};
