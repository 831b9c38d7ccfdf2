#include "LyricsFixture.h"

#include "VlrWriter.h"
#include "lyrics/LyricEngineHooks.h"
#include "lyrics/LyricFlags.h"
#include "lyrics/MultilineLyric.h"
#include "lyrics/TowlineLyric.h"
#include "lyrics/UILyricProgressHD.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"
#include "support/RenderOutput.h"
#include "ui/Animator.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

namespace {

// Ten rows a second apart from 1 s on; each has a word at 0 and one at 500 ms.
std::string tenRows()
{
    std::vector<VlrWriter::Row> rows;
    for (int r = 0; r < 10; ++r)
        rows.push_back({1000 + 1000 * r, 1000, {{0, 500, "Row" + std::to_string(r) + " "}, {500, 500, "sings"}}});
    return VlrWriter::pack(VlrWriter::text(rows));
}

QString output(const QString& name) { return renderPath(QStringLiteral("lyrics"), name); }

void post(double seconds)
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("PLAY_PROGRSS"),
                                                        {{QStringLiteral("CurDuration"), seconds}});
}

} // namespace

class LyricViews : public LyricsTest {
protected:
    void SetUp() override
    {
        LyricsTest::SetUp();
        platform::Clock::setInstance(clock);
        writeLyric(QStringLiteral("ten.vlr"), bytes(tenRows()));
        g_isPlayView = true;
    }
    void TearDown() override
    {
        g_isPlayView = false;
        LyricEngineHooks::install({});
        ui::Animator::instance()->reset();
        platform::Clock::setInstance(nullptr);
        LyricsTest::TearDown();
    }
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

TEST_F(LyricViews, TwoLinesShowTheSungRowAndTheNext)
{
    TowlineLyric view(QRectF(0, 0, 800, 100));
    view.setLyricType(LyricControl::TwoLine);
    view.setLyric(QStringLiteral("ten.vlr"));
    const auto lines = [&] { return QStringList{view.oneVlrBackLabel()->text(), view.twoVlrBackLabel()->text()}; };

    post(0.5); // the lead-in
    EXPECT_EQ(view.nowRow(), -1);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Row0 sings"), QStringLiteral("Row1 sings")}));
    EXPECT_EQ(view.oneVlrMaskView()->frame(), QRectF());

    post(1.25); // halfway through the first word of row 0
    EXPECT_EQ(view.nowRow(), 0);
    const QFont font = view.oneVlrFrontLabel()->font();
    const qreal half = LyricControl::wordDrawSize(QStringLiteral("Row0 "), font).width() / 2;
    EXPECT_NEAR(view.oneVlrMaskView()->frame().width(), half, 0.01);
    EXPECT_EQ(view.oneVlrFrontLabel()->text(), QStringLiteral("Row0 sings"));
    view.setBackgroundColor(QColor(0x20, 0x24, 0x2c)); // the lyric is white on the screen's picture
    ASSERT_TRUE(ui::Renderer::savePng(&view, output(QStringLiteral("TowlineLyric.png"))));

    post(2.9); // row 1 on the lower line, painted from its text's left edge; row 2 above
    EXPECT_EQ(view.nowRow(), 1);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Row2 sings"), QStringLiteral("Row1 sings")}));
    const qreal S = LyricControl::wordDrawSize(QStringLiteral("Row1 sings"), font).width();
    EXPECT_EQ(view.twoVlrMaskView()->frame().x(), std::trunc(800 - S));
    const qreal sung = LyricControl::wordDrawSize(QStringLiteral("Row1 "), font).width()
        + LyricControl::wordDrawSize(QStringLiteral("sings"), font).width() * 400 / 500;
    EXPECT_NEAR(view.twoVlrMaskView()->frame().width(), sung, 0.01) << "400 of the last word's 500 ms";

    view.setLyricType(LyricControl::MultiLine);
    post(4.2);
    EXPECT_EQ(view.nowRow(), 1) << "another kind is shown";
    g_isPlayView = false;
    view.setLyricType(LyricControl::TwoLine);
    post(4.2);
    EXPECT_EQ(view.nowRow(), 1) << "not followed while the now-playing screen is away";
    g_isPlayView = true;

    post(10.2); // the last row: the other line is empty
    EXPECT_EQ(lines(), (QStringList{QString(), QStringLiteral("Row9 sings")}));
}

// Each lyric view asks the engine for the 0.005 s position pace as it is made, in a window or
// not, shown or not, and the engine keeps it until the last view has gone.
TEST_F(LyricViews, EachViewAsksForTheFastPaceWhileItLives)
{
    std::vector<bool> paces;
    LyricEngineHooks::install({[&](bool on) { paces.push_back(on); }, {}, {}, {}, {}});
    auto two = std::make_unique<TowlineLyric>(QRectF(0, 0, 800, 100));
    EXPECT_TRUE(two->holdsRealTimeProgress());
    EXPECT_EQ(paces, std::vector<bool>{true});
    auto multi = std::make_unique<MultilineLyric>(QRectF(0, 0, 600, 400));
    multi->setHidden(true);
    multi->setAlpha(0);
    EXPECT_TRUE(multi->holdsRealTimeProgress()) << "hidden and clear, it still asks";
    EXPECT_EQ(LyricEngineHooks::realTimeProgressClaims(), 2);

    two.reset();
    EXPECT_EQ(paces, std::vector<bool>{true}) << "one view is left";
    multi->setNeedRealTimeProgress(true);
    EXPECT_EQ(LyricEngineHooks::realTimeProgressClaims(), 1) << "a view asks once";
    multi.reset();
    EXPECT_EQ(paces, (std::vector<bool>{true, false}));
    EXPECT_EQ(LyricEngineHooks::realTimeProgressClaims(), 0);
}

TEST_F(LyricViews, ManyLinesGlideUpAndFade)
{
    MultilineLyric view(QRectF(0, 0, 600, 400));
    view.setLyricType(LyricControl::MultiLine);
    view.setLyric(QStringLiteral("ten.vlr"));
    const qreal H = view.rowHeight();
    ASSERT_EQ(H, 57);

    post(0.5);
    EXPECT_EQ(view.nowRow(), -1);
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(view.kLabel(i)->text(), QStringLiteral("Row%1 sings").arg(i));
    EXPECT_EQ(view.kLabel(0)->frame().y(), 3 * H);

    post(1.1);
    post(1.105); // row 0 is laid out anew on every tick after its first
    EXPECT_EQ(view.kLabel(0)->frame().y(), 3 * H);
    EXPECT_EQ(view.kLabel(0)->font().pixelSize(), 37);

    post(2.1); // row 1: large at once, every row glides up one slot in 80 steps of 5 ms
    EXPECT_TRUE(view.isGliding());
    clock->advance(5);
    EXPECT_EQ(view.kLabel(1)->font().pixelSize(), 37);
    clock->advance(79 * 5);
    EXPECT_FALSE(view.isGliding());
    // The glide lifts by a seventh of the height, a little more than the whole-point slot.
    EXPECT_NEAR(view.kLabel(1)->frame().y(), 3 * H, 0.2);
    EXPECT_EQ(view.kLabel(0)->font().pixelSize(), 28);

    for (double t : {3.1, 4.1}) {
        post(t);
        clock->advance(400);
    }
    post(5.1); // row 4: rows 0 to 7 again, row 4 one slot below the middle, growing on its way up
    EXPECT_EQ(view.kLabel(4)->text(), QStringLiteral("Row4 sings"));
    EXPECT_EQ(view.kLabel(4)->frame().y(), 4 * H);
    EXPECT_EQ(view.kLabel(4)->font().pixelSize(), 28);
    const qreal alphas[] = {0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25};
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(view.kLabel(i)->alpha(), alphas[i]) << i;
    clock->advance(400);
    EXPECT_NEAR(view.kLabel(4)->frame().y(), 3 * H, 0.2);
    EXPECT_EQ(view.kLabel(4)->font().pixelSize(), 37);

    post(5.3); // the sung overlay follows the current row
    EXPECT_GT(view.singleVlrView()->frame().width(), 0);
    EXPECT_EQ(view.vlrlabel()->text(), QStringLiteral("Row4 sings"));
    view.setBackgroundColor(QColor(0x20, 0x24, 0x2c)); // the lyric is white on the screen's picture
    ASSERT_TRUE(ui::Renderer::savePng(&view, output(QStringLiteral("MultilineLyric.png"))));

    post(11.1); // row 10 does not exist: the last row stays, the labels after it empty
    EXPECT_EQ(view.kLabel(4)->text(), QStringLiteral("Row9 sings"));
    EXPECT_EQ(view.kLabel(5)->text(), QString());
}

// The middle row's font shrinks from the large size to the normal one a point every 15 ms, and
// the row count stays within the seven slots the labels were made for.
TEST_F(LyricViews, TheMiddleRowShrinksToTheNormalFontAndTheRowCountKeepsToTheLabels)
{
    MultilineLyric view(QRectF(0, 0, 600, 400));
    view.startChangeFontSize();
    EXPECT_TRUE(view.isChangingFontSize());
    for (int size = 36; size >= 28; --size) {
        clock->advance(15);
        EXPECT_EQ(view.kLabel(3)->font().pixelSize(), size);
    }
    clock->advance(15);
    EXPECT_FALSE(view.isChangingFontSize());
    EXPECT_EQ(view.kLabel(3)->font().pixelSize(), 28);

    const struct {
        int asked, kept;
    } counts[] = {{5, 5}, {7, 7}, {12, 7}, {0, 1}};
    for (const auto& c : counts) {
        view.setlyricRowCount(c.asked);
        EXPECT_EQ(view.lyricShowCount(), c.kept) << c.asked;
    }
}

TEST_F(LyricViews, DraggingTheRowsSeeksTenSecondsPerRow)
{
    double now = 4.0;
    QList<bool> announcing;
    QList<double> seeks;
    LyricEngineHooks::install({{},
                               [&](bool on) { announcing.append(on); },
                               [&] { return now; },
                               [&](double s) { seeks.append(s); },
                               {}});
    MultilineLyric view(QRectF(0, 0, 600, 400));
    view.setLyricType(LyricControl::MultiLine);
    EXPECT_EQ(view.lyricProgress()->showImageView()->frame().y(), 184);

    view.gestureAt(1, {100, 300}); // no lyric: no bubble, no seek
    view.gestureAt(2, {100, 200});
    view.gestureAt(3, {100, 200});
    EXPECT_TRUE(seeks.isEmpty());

    view.setLyric(QStringLiteral("ten.vlr"));
    view.gestureAt(1, {100, 300});
    view.gestureAt(2, {105, 303}); // mostly sideways: not a lyric drag
    EXPECT_FALSE(view.isDragLyricBegin());
    view.gestureAt(3, {105, 303});

    view.gestureAt(1, {100, 300});
    view.gestureAt(2, {102, 290});
    EXPECT_TRUE(view.isDragLyricBegin());
    EXPECT_FALSE(view.lyricProgress()->showImageView()->isHidden());
    view.gestureAt(2, {102, 233}); // one row up: 10 s on
    EXPECT_DOUBLE_EQ(view.dragPlayTick(), 14.0);
    EXPECT_EQ(view.lyricProgress()->leftLabel()->text(), QStringLiteral("00:14"));
    view.gestureAt(3, {102, 233});
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_DOUBLE_EQ(seeks[0], 14.0) << "measured from where the drag was judged to begin";
    EXPECT_EQ(announcing, (QList<bool>{true, false, true})) << "every release turns announcements on";
    EXPECT_TRUE(view.lyricProgress()->showImageView()->isHidden());

    view.gestureAt(1, {100, 100});
    view.gestureAt(2, {100, 110});
    view.gestureAt(2, {100, 110 + 57}); // would go before 0: dropped
    EXPECT_DOUBLE_EQ(view.dragPlayTick(), 4.0);
    view.gestureAt(3, {100, 110 + 57});
    EXPECT_EQ(seeks.last(), 0.0) << "the release target is raised to 0";
}

TEST(LyricBubble, ShowsMinutesAndSeconds)
{
    UILyricProgressHD bubble(UILyricProgressHD::defaultImage(), 300);
    for (auto [seconds, text] : {std::pair{0, "00:00"}, {59, "00:59"}, {61, "01:01"}, {600, "10:00"}}) {
        bubble.setProgress(seconds);
        EXPECT_EQ(bubble.leftLabel()->text(), QString::fromLatin1(text));
        EXPECT_EQ(bubble.rightLabel()->text(), QString::fromLatin1(text));
    }
    EXPECT_EQ(bubble.frame(), QRectF(0, 0, 300, 22));
    EXPECT_EQ(bubble.rightLabel()->frame(), QRectF(208, 0, 80, 10));
}
