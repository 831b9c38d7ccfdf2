#include "LyricsFixture.h"

#include "VlrWriter.h"
#include "lyrics/LyricControl.h"
#include "lyrics/LyricEngineHooks.h"
#include "lyrics/LyricView.h"
#include "lyrics/LyricViewMultiLine.h"
#include "lyrics/LyricViewCell.h"
#include "lyrics/LyricViewVlrAnalysis.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "support/ProcessEvents.h"
#include "ui/Animator.h"
#include "ui/Label.h"

namespace {

// Records the hooks the base calls.
class RecordingView : public LyricView {
public:
    using LyricView::LyricView;
    QList<int> changes;
    QList<double> ticks;

protected:
    void OnChangeVlrLine(int row) override { changes.append(row); }
    void OnShowVlrOnTime(double tick) override { ticks.append(tick); }
};

} // namespace

using OlderLyricViews = LyricsTest;

TEST_F(OlderLyricViews, PositionsPickTheRowAndTheFilesOffsetApplies)
{
    const std::string file =
        VlrWriter::pack(VlrWriter::text({{1000, 900, {{0, 900, "one"}}}, {5000, 900, {{0, 900, "two"}}},
                                         {9000, 900, {{0, 900, "three"}}}}));
    const QString path = writeLyric(QStringLiteral("rows.vlr"), bytes(file));
    {
        RecordingView view(QRectF(0, 0, 600, 300));
        ASSERT_TRUE(view.lyricSis()->SetVlrWithPatch(path));
        ASSERT_TRUE(processEventsUntil([&] { return view.vlrRows().size() == 3; }));
        EXPECT_EQ(view.filePatch(), path);

        for (auto [seconds, row] : {std::pair{0.5, 0}, {5.0, 1}, {20.0, 2}, {4.6, 0}}) {
            view.ShowVlrOnTime(seconds);
            EXPECT_EQ(view.nowVlrIndex(), row) << seconds;
        }
        EXPECT_EQ(view.changes, (QList<int>{0, 1, 2, 0}));
        view.adjustShowProgress(0.5);
        EXPECT_EQ(view.lyricAdjustTime(), 0.5);
        view.ShowVlrOnTime(4.6);
        EXPECT_EQ(view.nowVlrIndex(), 1) << "the row starting at 5 s is already current";
        EXPECT_DOUBLE_EQ(view.ticks.last(), 5100);
        EXPECT_EQ(view.NowVlrRowText(), QStringLiteral("two"));

        EXPECT_FALSE(view.lyricSis()->SetVlrWithPatch(fileengine::lyricPath() + QStringLiteral("/none.vlr")));
        ASSERT_TRUE(processEventsUntil([&] { return view.tipView() != nullptr; }));
        EXPECT_EQ(qobject_cast<ui::Label*>(view.tipView())->text(), QStringLiteral("Mubix音乐 聆听好音乐"));
        EXPECT_EQ(view.tipView()->alpha(), 1);
    }
    // The views let go of the shared parser when they go, so it goes last.
    LyricViewVlrAnalysis::resetShared();
}

TEST(OlderLyricCell, PaintsTheSungWordsAndPagesWideRows)
{
    LyricViewCell cell(QRectF(0, 0, 300, 40));
    cell.setText(QStringLiteral("abc def"));
    cell.setRowWords({{0, 200, QStringLiteral("abc ")}, {200, 400, QStringLiteral("def")}});
    const QFont font = cell.font();
    const qreal abc = LyricControl::wordDrawSize(QStringLiteral("abc "), font).width();
    const qreal def = LyricControl::wordDrawSize(QStringLiteral("def"), font).width();
    cell.setMaskTime(400);
    EXPECT_NEAR(cell.highlightMask()->width(), abc + def / 2, 0.01);
    cell.setMaskTime(200); // a word's exact start changes nothing
    EXPECT_NEAR(cell.highlightMask()->width(), abc + def / 2, 0.01);
    cell.setMaskTime(700);
    EXPECT_NEAR(cell.highlightMask()->width(), cell.lyricLabel()->width(), 0.01);
    EXPECT_EQ(cell.maskValue(), cell.maskMaxValue());

    LyricViewCell narrow(QRectF(0, 0, 90, 40));
    narrow.setText(QStringLiteral("a row that is much wider than its cell"));
    const qreal wide = narrow.lyricLabel()->width();
    ASSERT_GT(wide, 90);
    narrow.setMaskValue(float(59.0 / wide), 0);
    EXPECT_EQ(narrow.lyricLabel()->frame().x(), 0) << "before two thirds of the cell";
    narrow.setMaskValue(1.0f, 0);
    EXPECT_NEAR(narrow.lyricLabel()->frame().x(), 90 - wide, 0.01) << "never past its own right end";
}

TEST_F(OlderLyricViews, TheWindowFollowsTheRowsAndADragSeeks)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    QList<double> seeks;
    LyricEngineHooks::install({{}, {}, {}, [&](double s) { seeks.append(s); }, [] { return 60.0; }});
    std::vector<VlrWriter::Row> rows;
    for (int r = 0; r < 20; ++r)
        rows.push_back({1000 * r, 900, {{0, 900, "row" + std::to_string(r)}}});
    const QString path = writeLyric(QStringLiteral("many.vlr"), bytes(VlrWriter::pack(VlrWriter::text(rows))));
    {
        LyricViewMultiLine view(QRectF(0, 0, 600, 400));
        ASSERT_TRUE(view.lyricSis()->SetVlrWithPatch(path));
        ASSERT_TRUE(processEventsUntil([&] { return view.vlrRows().size() == 20; }));
        EXPECT_EQ(view.cells().keys(), (QList<int>{0, 1, 2, 3})) << "row 0 laid out, no row current yet";
        view.ShowVlrOnTime(10.2);
        clock->advance(500);
        const qreal alphas[] = {0.3, 0.6, 0.9, 1.0, 0.9, 0.6, 0.3};
        for (int r = 7; r <= 13; ++r)
            EXPECT_NEAR(view.cells().value(r)->alpha(), alphas[r - 7], 1e-9) << r;
        EXPECT_EQ(view.cells().keys().first(), 7) << "rows far from the window were removed";
        EXPECT_EQ(view.cells().keys().last(), 13);

        view.SelectTimeNewPoint({0, 0}, 1);
        view.SelectTimeNewPoint({0, -40}, 2); // 40 points up: 10 s on
        EXPECT_DOUBLE_EQ(view.panLyricTime(), 20200);
        EXPECT_EQ(view.leftTime()->text(), QStringLiteral("00:20"));
        view.ShowVlrOnTime(3.0);
        EXPECT_EQ(view.nowVlrIndex(), 19) << "positions wait while the finger moves the lyric";
        view.SelectTimeNewPoint({0, -400}, 2); // past the end: one second before it
        EXPECT_DOUBLE_EQ(view.panLyricTime(), 59000);
        view.SelectTimeNewPoint({0, -400}, 3);
        EXPECT_EQ(seeks, QList<double>{59.0});
        EXPECT_TRUE(view.isOnPanEvent());
        clock->advance(200);
        EXPECT_FALSE(view.isOnPanEvent());
    }
    LyricEngineHooks::install({});
    ui::Animator::instance()->reset();
    platform::Clock::setInstance(nullptr);
    LyricViewVlrAnalysis::resetShared();
}

// A view's centre moves at once for a time below 0.01 s and is animated over a longer one.
TEST_F(OlderLyricViews, TheCentreOfAViewMovesAtOnceOrAnimated)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    struct Case {
        double seconds;
        bool animates;
    };
    for (const Case& c : {Case{0, false}, Case{0.009, false}, Case{0.01, true}, Case{0.5, true}}) {
        ui::View view(QRectF(0, 0, 10, 10));
        LyricViewMultiLine::setViewCenterPoint(&view, QPointF(55, 30), c.seconds);
        EXPECT_EQ(view.frame(), QRectF(50, 25, 10, 10)) << c.seconds;
        EXPECT_EQ(view.presentedFrame() != view.frame(), c.animates) << c.seconds;
        clock->advance(600);
        EXPECT_EQ(view.presentedFrame(), QRectF(50, 25, 10, 10)) << c.seconds;
    }
    ui::Animator::instance()->reset();
    platform::Clock::setInstance(nullptr);
}
