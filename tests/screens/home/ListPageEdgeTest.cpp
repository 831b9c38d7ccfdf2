#include "HomeFixture.h"

#include "commonview/HDSmallSimpleTableView.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/shell/MubixHDNavigationController.h"

#include <QImage>

#include <cmath>

namespace {

// A black root page: over it the stack's half-dark cover stays black, so anything light beside a
// pushed page was drawn by that page outside its frame.
class BlackRootPage : public MubixHDViewController {
protected:
    void viewDidLoad() override { view()->setBackgroundColor(Qt::black); }
};

// The pixels of the strip of the given width just left of x, over the rows top..bottom, that are
// not black.
int marksLeftOf(const QImage& shot, int x, int width, int top, int bottom)
{
    int marks = 0;
    for (int col = x - width; col < x; ++col)
        for (int row = top; row < bottom; ++row)
            if (qGray(shot.pixel(col, row)) > 8)
                ++marks;
    return marks;
}

} // namespace

// A song list slides in from the right over the cover of the home: nothing of its rows shows
// beside its left edge, neither while it slides nor once it rests.
TEST_F(HomeScreenTest, APushedListPageDrawsNothingLeftOfItsEdge)
{
    serveDemo();
    MubixHDNavigationController stack(std::make_shared<BlackRootPage>());
    root()->addSubview(stack.view());
    HomeNavigation::setPusher([&](const HomeNavigation::Page& next) { stack.pushSubViewController(next); });
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(QStringLiteral("edge"), 4, nullptr);
    registry->setTID(503, QString(), 2);
    auto detail = HDRazOdezoListViewController::make<HDRazOdezoListViewController>(QStringLiteral("Rainy"));
    detail->setUniqueCode(QStringLiteral("edge"));
    detail->view(); // built now, so that its rows are there when it slides in
    advance(300);
    ASSERT_GT(detail->tableView()->cellInfos().size(), 3u);

    HomeNavigation::push(detail);
    const ui::View* pageView = detail->view();
    const auto check = [&](const QString& name) {
        const QImage shot = window->renderImage();
        const QRectF edge = pageView->superview()->convertRect(pageView->presentedFrame(), nullptr);
        const int left = int(std::floor(edge.left()));
        EXPECT_EQ(marksLeftOf(shot, left, 12, int(edge.top()), int(edge.bottom())), 0) << name.toStdString();
        savePng(name);
    };
    pump(100);
    check(QStringLiteral("list-page-sliding"));
    pump(300);
    ASSERT_EQ(pageView->frame().x(), MubixHDNavigationController::kSubPageX);
    check(QStringLiteral("list-page-pushed"));
}
