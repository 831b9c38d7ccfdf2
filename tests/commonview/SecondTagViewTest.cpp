/*
 * Tests a vertical strip of tabs and the cells it makes: stacking, selection, the callback to the
 * host, the request for the login page, and the layout of title, tip, badge and icon. A tap or
 * SetSelectedIndex changes the selection and then calls the strip's delegate, which here logs the
 * index. The fixture listens for the login notification and writes it into its own host's log, so
 * a test can tell it from the selections logged by another host. Fades run on the fixture's clock,
 * which tests move forward before they read the final values.
 */
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "commonview/TiledImageView.h"
#include "platform/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPointer>

namespace {

// Logs selections as text and keeps the cells beside them. Whether it counts as the mine hub is
// fixed when it is made.
class Host : public SecondTagViewHDDelegate {
public:
    explicit Host(bool mineHub = false)
        : m_mineHub(mineHub)
    {
    }
    void SecondTagViewHD_cellDidSelected(SecondTagViewHD*, SecondTagViewHDCell* cell, int index) override
    {
        events.append(QStringLiteral("select %1").arg(index));
        cells.append(cell);
    }
    bool isMineHub() const override { return m_mineHub; }
    QStringList events;
    QList<SecondTagViewHDCell*> cells;

private:
    bool m_mineHub;
};

// A plain block of colour: only its size matters, because frames are worked out from it.
QImage badge(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

class TabStrip : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        strip = new SecondTagViewHD(QRectF(0, 0, 180, 600));
        root()->addSubview(strip);
        loginObserver = platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("hd_to_login_page"), this, [this](const QString&, const QVariantMap& info) {
                host.events.append(QStringLiteral("login page"));
                // The notification has to come without an object.
                EXPECT_TRUE(info.value(QStringLiteral("object")).isNull());
            });
    }
    void TearDown() override
    {
        // The observer's lambda holds the fixture, so it must be gone before the fixture is.
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        // The login source is shared by all strips, and one test leaves a lambda in it that refers
        // to that test's local data. It must not outlive the test.
        SecondTagViewHD::setLoginStateSource({});
        UiFixture::TearDown();
    }
    void addTabs(int n)
    {
        for (int i = 0; i < n; ++i)
            strip->AddCellWithTitle(QStringLiteral("标签%1").arg(i));
    }
    QPointF centreOf(const ui::View* view) const { return view->convertRect(view->bounds(), nullptr).center(); }

    SecondTagViewHD* strip = nullptr;
    Host host;
    platform::NotificationCenter::Token loginObserver = 0;
};

TEST_F(TabStrip, TabsStackDownwardsAtTheirOwnSizeAndFollowTheStripsWidth)
{
    EXPECT_EQ(strip->selectedIndex(), -1);
    EXPECT_EQ(strip->subviews(), (QList<ui::View*>{strip->backView(), strip->scrollView(), strip->rightShadow()}));
    EXPECT_EQ(strip->backView()->capInsets(), (ui::EdgeInsets{0, 0, 0, 4}));
    EXPECT_EQ(strip->rightShadow()->frame().right(), 180);
    // Narrowed before the tabs are made, to show that a new tab ignores the strip's width. Going
    // from 135 back to 180 then adds 45 to each tab: 180 + 45 = 225.
    strip->setFrame(0, 0, 135, 600);
    addTabs(2);
    EXPECT_EQ(strip->cellOnIndex(0)->frame(), QRectF(0, 0, 180, 60)) << "made at 180 whatever the strip";
    EXPECT_EQ(strip->cellOnIndex(1)->frame(), QRectF(0, 60, 180, 60));
    strip->setFrame(0, 0, 180, 600);
    EXPECT_EQ(strip->cellOnIndex(1)->frame().width(), 225) << "tabs follow the strip's change of width";
    EXPECT_EQ(strip->rightShadow()->frame().right(), 180);

    strip->SetSelectedIndex(1);
    // Has to reset the selection and the stacking position too; otherwise the next tab would start
    // at y 120 instead of 0.
    strip->RemoveAllCells();
    EXPECT_TRUE(strip->cells().isEmpty());
    EXPECT_EQ(strip->selectedIndex(), -1);
    SecondTagViewHDCell* first = strip->AddCellWithTitle(QStringLiteral("新"));
    EXPECT_EQ(first->frame().y(), 0);
}

TEST_F(TabStrip, TappingATabSelectsItOnceAndTheSelectedTabTakesNoTouches)
{
    addTabs(3);
    strip->setDelegate(&host);
    strip->SetSelectedIndex(0);
    tap(centreOf(strip->cellOnIndex(2)));
    tap(centreOf(strip->cellOnIndex(2))); // now selected: untouchable
    strip->SetSelectedIndex(2);           // the current index: ignored
    // Four attempts leave two events: the second tap meets a tab that takes no touches, and the
    // last call asks for the index already selected.
    EXPECT_EQ(host.events, (QStringList{QStringLiteral("select 0"), QStringLiteral("select 2")}));
    EXPECT_EQ(host.cells.last(), strip->cellOnIndex(2));
    EXPECT_FALSE(strip->cellOnIndex(0)->isSelected());
    EXPECT_TRUE(strip->cellOnIndex(0)->isUserInteractionEnabled());
    EXPECT_TRUE(strip->cellOnIndex(2)->isSelected());
    EXPECT_EQ(strip->cellOnIndex(2)->labelTxt()->textColor(), QColor(0x0e, 0xa9, 0xe4));
    EXPECT_EQ(strip->cellOnIndex(0)->labelTxt()->textColor(), QColor(0x44, 0x44, 0x44));

    // After removing every tab the same index reaches the host again.
    strip->RemoveAllCells();
    addTabs(3);
    strip->SetSelectedIndex(2);
    EXPECT_EQ(host.events.size(), 3);
    strip->SetSelectedIndex(7); // outside the tabs: refused
    EXPECT_EQ(strip->selectedIndex(), 2);
}

TEST_F(TabStrip, TheMineHubsCloudTabAsksForTheLoginPageAfterSwitchingOnlyWhileLoggedOut)
{
    // The first case meets all three conditions: a mine hub, logged out, index 4. Each of the
    // others breaks just one of them and must not ask for the login page.
    const struct {
        bool mineHub;
        bool loggedIn;
        int index;
        bool loginPage;
    } cases[] = {
        {true, false, 4, true},
        {true, true, 4, false},
        {false, false, 4, false},
        {true, false, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mineHub << c.loggedIn << c.index);
        Host hub(c.mineHub);
        // Fresh tabs clear the selection of the case before. Without this, index 4 would still be
        // selected and its tab would ignore the tap.
        strip->RemoveAllCells();
        addTabs(6);
        host.events.clear();
        strip->setDelegate(&hub);
        // The reference stays good through the loop since c names an element of the array above,
        // not a copy.
        SecondTagViewHD::setLoginStateSource([&c] { return c.loggedIn; });
        tap(centreOf(strip->cellOnIndex(c.index)));
        EXPECT_EQ(hub.events, QStringList{QStringLiteral("select %1").arg(c.index)});
        EXPECT_EQ(host.events, c.loginPage ? QStringList{QStringLiteral("login page")} : QStringList{});
    }
    // The strip without a host only changes its selection.
    strip->setDelegate(nullptr);
    strip->SetSelectedIndex(0);
    EXPECT_EQ(strip->selectedIndex(), 0);
}

TEST_F(TabStrip, RebuildingTheTabsFromInsideATapIsSafe)
{
    addTabs(3);
    // Destroys the tapped cell while its own tap is still being handled, and puts a single new tab
    // in its place.
    class Rebuilder : public SecondTagViewHDDelegate {
    public:
        void SecondTagViewHD_cellDidSelected(SecondTagViewHD* s, SecondTagViewHDCell*, int) override
        {
            s->RemoveAllCells();
            s->AddCellWithTitle(QStringLiteral("电台"));
        }
    } rebuilder;
    strip->setDelegate(&rebuilder);
    const QPointer<SecondTagViewHDCell> tapped = strip->cellOnIndex(1);
    tap(centreOf(tapped));
    // The old cell has to live until the tap has unwound, so it goes by deferred delete, and the
    // guarded pointer is null only after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tapped.isNull());
    ASSERT_EQ(strip->cells().size(), 1);
    // The strip must not put the tapped index 1 back once the delegate returns: only one tab is
    // left, and it was never selected.
    EXPECT_EQ(strip->selectedIndex(), -1);
}

TEST_F(TabStrip, TheCellLaysOutTitleTipAndBadgeByType)
{
    SecondTagViewHDCell* cell = strip->AddCellWithTitle(QStringLiteral("本地音乐"));
    const qreal titleWidth = cell->labelTxt()->width();
    // The title is exactly as wide as its text, and the badge follows 6 after it: 15 + 6 = 21 plus
    // the width here, 34 + 6 = 40 plus the width for type 1.
    EXPECT_DOUBLE_EQ(titleWidth, QFontMetricsF(cell->labelTxt()->font()).horizontalAdvance(QStringLiteral("本地音乐")));
    EXPECT_EQ(cell->labelTxt()->x(), 15);
    EXPECT_EQ(cell->labelTip()->x(), 15);
    EXPECT_EQ(cell->imgNumBack()->x(), 21 + titleWidth);
    EXPECT_EQ(cell->bottomLineView()->frame(), QRectF(0, 58, 180, 2));
    // Applies to the tabs already there as well as to later ones.
    strip->setCellType(1);
    EXPECT_EQ(strip->cellType(), 1);
    EXPECT_EQ(cell->labelTxt()->x(), 34);
    EXPECT_EQ(cell->labelTip()->x(), 34);
    EXPECT_EQ(cell->imgNumBack()->x(), 40 + titleWidth);
    EXPECT_EQ(cell->imgNumBack()->y(), cell->labelTxt()->y());
    EXPECT_EQ(strip->AddCellWithTitle(QStringLiteral("下载"))->labelTxt()->x(), 34) << "later tabs get the type";

    // No tip: the tip line hides and the title centres; a tip lifts the title to y 10.
    EXPECT_EQ(cell->labelTip()->alpha(), 0);
    // Half of the tab's height of 60.
    EXPECT_DOUBLE_EQ(cell->labelTxt()->frame().center().y(), 30);
    cell->setTxtTip(QStringLiteral("12首"));
    EXPECT_EQ(cell->labelTip()->alpha(), 1);
    EXPECT_EQ(cell->labelTxt()->y(), 10);
    cell->setImgNumBackImage(badge(24, 16));
    // With a tip the badge is placed after the tip, no longer after the title. Its vertical centre
    // is the mean of 10 and the title's height: a title 20 high would put it at 15.
    EXPECT_EQ(cell->imgNumBack()->frame().x(), cell->labelTip()->frame().right() + 6);
    EXPECT_DOUBLE_EQ(cell->imgNumBack()->frame().center().y(), (10 + cell->labelTxt()->height()) / 2);
    EXPECT_EQ(cell->labelNumTip()->frame(), QRectF(0, 0, 24, 16));
    cell->setTxtTip(QString());
    EXPECT_EQ(cell->labelTip()->alpha(), 0);
}

TEST_F(TabStrip, TheBadgeCountsUpTo99AndFadesWithTheCount)
{
    SecondTagViewHDCell* cell = strip->AddCellWithTitle(QStringLiteral("下载管理"));
    cell->setImgNumBackImage(badge(24, 16));
    // Only zero hides the badge; a negative count is shown as it is. Zero comes last so that it
    // has to fade out from a visible badge.
    const struct {
        int count;
        QString text;
        qreal alpha;
    } cases[] = {{99, QStringLiteral("99"), 1},
                 {100, QStringLiteral("99+"), 1},
                 {-3, QStringLiteral("-3"), 1},
                 {0, QStringLiteral("0"), 0}};
    for (const auto& c : cases) {
        cell->setNumTip(c.count);
        EXPECT_EQ(cell->labelNumTip()->text(), c.text);
        // The change of alpha takes time on the test clock, so it is read only after the clock has
        // moved on.
        clock->advance(250);
        EXPECT_EQ(cell->imgNumBack()->alpha(), c.alpha) << c.count;
    }
}

TEST_F(TabStrip, IconsKeepToTheirSideAndHighlightWithTheSelection)
{
    SecondTagViewHDCell* cell = strip->AddCellWithTitle(QStringLiteral("收藏"));
    strip->AddCellWithTitle(QStringLiteral("最近播放"))->setNumTip(3);
    cell->setIconType(1);
    cell->setIconImage(badge(20, 20), badge(20, 20));
    // Type 1 sits at the right edge, 180 - 20 = 160, and type 0 at the left. Both are centred in
    // the height of 60: (60 - 20) / 2 = 20 and (60 - 24) / 2 = 18.
    EXPECT_EQ(cell->imgIconView()->frame(), QRectF(160, 20, 20, 20));
    cell->setIconType(0);
    cell->setIconImage(badge(30, 24), badge(30, 24));
    EXPECT_EQ(cell->imgIconView()->frame(), QRectF(0, 18, 30, 24));
    strip->SetSelectedIndex(0);
    EXPECT_TRUE(cell->imgIconView()->isHighlighted());
    cell->setTxtTip(QStringLiteral("8首"));
    // Lets running changes finish, so that the strip is drawn in its settled state.
    clock->advance(300);
    renderWidget(strip);
}

} // namespace
