/*
 * Drives the older lyric views and their row cell with packed files, playing positions and finger
 * movements, and compares the rows, frames, looks and seeks that result. Rows come from the shared
 * parser through the event loop, so a test waits for vlrRows to fill before it gives a position.
 * Positions and seeks are in seconds, ticks and row times in milliseconds. Where movement matters,
 * a manual clock replaces the real one and animations run as the test advances it. Clock, hooks,
 * animator and parser are global, so a test puts back what it replaced once its views are gone.
 */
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
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>

#include <functional>

namespace {

// Records the hooks the base calls.
class RecordingView : public LyricView {
public:
    using LyricView::LyricView;
    // One entry per call, so a second call for a row that is already current would show up as an
    // extra entry.
    QList<int> changes;
    // Milliseconds with the offset already added: 4.6 s at an offset of 0.5 s arrives as 5100.
    QList<double> ticks;

protected:
    void OnChangeVlrLine(int row) override { changes.append(row); }
    void OnShowVlrOnTime(double tick) override { ticks.append(tick); }
};

// Twenty rows a second apart, for the multi-line view.
QString twentyRows(const std::function<QString(const QString&, const QByteArray&)>& write)
{
    // Row r starts at 1000 * r and lasts 900 ms, so the whole seconds of a position name its row:
    // 10.2 s falls in row 10, and row 19 is the last.
    std::vector<VlrWriter::Row> rows;
    for (int r = 0; r < 20; ++r)
        rows.push_back({1000 * r, 900, {{0, 900, "row" + std::to_string(r)}}});
    const std::string packed = VlrWriter::pack(VlrWriter::text(rows));
    // The writer is passed in because writeLyric is a protected member of the fixture: a test may
    // name it, this free function may not.
    return write(QStringLiteral("twenty.vlr"), QByteArray(packed.data(), qsizetype(packed.size())));
}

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
        // The rows arrive through the event loop; without this wait the positions below would meet
        // a view that has none.
        ASSERT_TRUE(processEventsUntil([&] { return view.vlrRows().size() == 3; }));
        EXPECT_EQ(view.filePatch(), path);

        // The rows start at 1, 5 and 9 s. 0.5 s lies before the first and still picks row 0, 5.0 s
        // is exactly a start and picks the row starting there, 20 s is past the end and stays with
        // the last row, and 4.6 s goes back to row 0.
        for (auto [seconds, row] : {std::pair{0.5, 0}, {5.0, 1}, {20.0, 2}, {4.6, 0}}) {
            view.ShowVlrOnTime(seconds);
            EXPECT_EQ(view.nowVlrIndex(), row) << seconds;
        }
        EXPECT_EQ(view.changes, (QList<int>{0, 1, 2, 0}));
        // The offset is added to the position: 4.6 s now counts as 5.1 s, past the start of row 1
        // at 5 s, where the same position picked row 0 above.
        view.adjustShowProgress(0.5);
        EXPECT_EQ(view.lyricAdjustTime(), 0.5);
        view.ShowVlrOnTime(4.6);
        EXPECT_EQ(view.nowVlrIndex(), 1) << "the row starting at 5 s is already current";
        EXPECT_DOUBLE_EQ(view.ticks.last(), 5100);
        EXPECT_EQ(view.NowVlrRowText(), QStringLiteral("two"));

        // A failed load reaches the view as well, which then puts up a tip, so the wait is for the
        // tip and not for rows.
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
    // The second number is a length, so the words run from 0 to 200 ms and from 200 to 600 ms. At
    // 400 ms the second word is half sung, which gives the first word's width plus half of the
    // second's.
    cell.setRowWords({{0, 200, QStringLiteral("abc ")}, {200, 400, QStringLiteral("def")}});
    const QFont font = cell.font();
    const qreal abc = LyricControl::wordDrawSize(QStringLiteral("abc "), font).width();
    const qreal def = LyricControl::wordDrawSize(QStringLiteral("def"), font).width();
    cell.setMaskTime(400);
    EXPECT_NEAR(cell.highlightMask()->width(), abc + def / 2, 0.01);
    cell.setMaskTime(200); // a word's exact start changes nothing
    EXPECT_NEAR(cell.highlightMask()->width(), abc + def / 2, 0.01);
    // 700 ms is past the end of the last word at 600 ms, so the mask covers the whole label.
    cell.setMaskTime(700);
    EXPECT_NEAR(cell.highlightMask()->width(), cell.lyricLabel()->width(), 0.01);
    EXPECT_EQ(cell.maskValue(), cell.maskMaxValue());

    LyricViewCell narrow(QRectF(0, 0, 90, 40));
    narrow.setText(QStringLiteral("a row that is much wider than its cell"));
    const qreal wide = narrow.lyricLabel()->width();
    ASSERT_GT(wide, 90);
    // The mask value is a share of the label's width: 59 / wide puts the sung edge at 59 points,
    // one short of the 60 that are two thirds of this 90-point cell.
    narrow.setMaskValue(float(59.0 / wide), 0);
    EXPECT_EQ(narrow.lyricLabel()->frame().x(), 0) << "before two thirds of the cell";
    // With the whole row sung, the label has moved left until its right end meets the cell's,
    // which makes its x the negative 90 - wide.
    narrow.setMaskValue(1.0f, 0);
    EXPECT_NEAR(narrow.lyricLabel()->frame().x(), 90 - wide, 0.01) << "never past its own right end";
}

TEST_F(OlderLyricViews, TheWindowFollowsTheRowsAndADragSeeks)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    QList<double> seeks;
    // The fourth hook receives a seek and the fifth gives the length of the song, both in seconds;
    // the drag past the end below is limited by these 60 s.
    LyricEngineHooks::install({{}, {}, {}, [&](double s) { seeks.append(s); }, [] { return 60.0; }});
    const QString path = twentyRows(&LyricsTest::writeLyric);
    {
        LyricViewMultiLine view(QRectF(0, 0, 600, 400));
        ASSERT_TRUE(view.lyricSis()->SetVlrWithPatch(path));
        ASSERT_TRUE(processEventsUntil([&] { return view.vlrRows().size() == 20; }));
        EXPECT_EQ(view.cells().keys(), (QList<int>{0, 1, 2, 3})) << "row 0 laid out, no row current yet";
        view.ShowVlrOnTime(10.2);
        // The alphas are read after the fades have run. Row 10 is current at 1.0, and the three
        // rows on either side fall off to 0.3.
        clock->advance(500);
        const qreal alphas[] = {0.3, 0.6, 0.9, 1.0, 0.9, 0.6, 0.3};
        for (int r = 7; r <= 13; ++r)
            EXPECT_NEAR(view.cells().value(r)->alpha(), alphas[r - 7], 1e-9) << r;
        EXPECT_EQ(view.cells().keys().first(), 7) << "rows far from the window were removed";
        EXPECT_EQ(view.cells().keys().last(), 13);

        // The second argument is the phase of the drag: 1 begins it, 2 moves it and 3 ends it. A
        // point is worth 250 ms, so 40 points up lead from 10200 to 20200 ms.
        view.SelectTimeNewPoint({0, 0}, 1);
        view.SelectTimeNewPoint({0, -40}, 2); // 40 points up: 10 s on
        EXPECT_DOUBLE_EQ(view.panLyricTime(), 20200);
        EXPECT_EQ(view.leftTime()->text(), QStringLiteral("00:20"));
        // The drag to 20.2 s has made the last row current; if this position were taken, row 3
        // would be.
        view.ShowVlrOnTime(3.0);
        EXPECT_EQ(view.nowVlrIndex(), 19) << "positions wait while the finger moves the lyric";
        // 400 points are 100 s and would lead to 110.2 s, so the result is held one second before
        // the end of the song.
        view.SelectTimeNewPoint({0, -400}, 2); // past the end: one second before it
        EXPECT_DOUBLE_EQ(view.panLyricTime(), 59000);
        view.SelectTimeNewPoint({0, -400}, 3);
        EXPECT_EQ(seeks, QList<double>{59.0});
        // The drag state outlasts the seek and is over once the clock has moved 200 ms on.
        EXPECT_TRUE(view.isOnPanEvent());
        clock->advance(200);
        EXPECT_FALSE(view.isOnPanEvent());
    }
    // The seek hook refers to the local list, so the hooks are emptied before that list goes out
    // of scope.
    LyricEngineHooks::install({});
    ui::Animator::instance()->reset();
    platform::Clock::setInstance(nullptr);
    LyricViewVlrAnalysis::resetShared();
}

// A row that leaves the window by one row fades where the window puts it: a row above the window
// goes by the current row's bottom edge, one below by its top edge, each a row height and a gap
// per row of distance; with a larger font for the current row the two differ.
TEST_F(OlderLyricViews, ARowLeavingTheWindowFadesWhereItIsPut)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const QString path = twentyRows(&LyricsTest::writeLyric);
    {
        LyricViewMultiLine view(QRectF(0, 0, 600, 400));
        ASSERT_TRUE(view.lyricSis()->SetVlrWithPatch(path));
        ASSERT_TRUE(processEventsUntil([&] { return view.vlrRows().size() == 20; }));
        view.setNowLineLyricFont(ui::Font::systemFont(30));
        // Row 5 becomes current first, which gives a window of rows 2 to 8 that the cases then
        // shift by one row.
        view.ShowVlrOnTime(5.2);
        clock->advance(500);
        struct Case {
            double seconds;
            int current;
            int leaving;
        };
        // Going from row 5 to 6 moves the window to rows 3 to 9, and row 2 leaves at the top;
        // going back to row 5 makes row 9 leave at the bottom. The second case starts from where
        // the first one ended, so their order matters.
        for (const Case& c : {Case{6.2, 6, 2}, Case{5.2, 5, 9}}) {
            view.ShowVlrOnTime(c.seconds);
            clock->advance(500);
            const qreal mid = 200;
            const qreal sep = view.lyricSeparate;
            const qreal h = view.cells().value(c.current)->height();
            LyricViewCell* leaving = view.cells().value(c.leaving);
            // A row that has just left is faded out but still among the cells, which is why its
            // frame can be read here.
            ASSERT_TRUE(leaving) << c.leaving;
            const qreal ch = leaving->height();
            // With equal heights both formulas below give the same y, and the test could not tell
            // which edge was used.
            ASSERT_NE(h, ch);
            // Row 9 with row 5 current lies 4 steps of ch + sep below the current row's top edge,
            // at mid - h / 2 + 4 * (ch + sep). Row 2 with row 6 current lies 5 such steps above
            // the current row's bottom edge plus one gap.
            const qreal y = c.leaving > c.current ? mid - h / 2 - (ch + sep) * (c.current - c.leaving)
                                                  : mid + h / 2 + sep + (ch + sep) * (c.leaving - c.current - 1);
            EXPECT_NEAR(leaving->frame().y(), y, 0.01) << c.leaving;
            EXPECT_EQ(leaving->alpha(), 0.0);
        }
    }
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
    // 0.009 and 0.01 sit on either side of the limit, and 0.01 itself is already animated.
    for (const Case& c : {Case{0, false}, Case{0.009, false}, Case{0.01, true}, Case{0.5, true}}) {
        ui::View view(QRectF(0, 0, 10, 10));
        LyricViewMultiLine::setViewCenterPoint(&view, QPointF(55, 30), c.seconds);
        // The frame is the target and takes its new value at once in every case, while
        // presentedFrame lags behind during an animation. A view of 10 by 10 centred on (55, 30)
        // has its corner at (50, 25).
        EXPECT_EQ(view.frame(), QRectF(50, 25, 10, 10)) << c.seconds;
        EXPECT_EQ(view.presentedFrame() != view.frame(), c.animates) << c.seconds;
        // 600 ms outlasts the longest animation here, 0.5 s.
        clock->advance(600);
        EXPECT_EQ(view.presentedFrame(), QRectF(50, 25, 10, 10)) << c.seconds;
    }
    ui::Animator::instance()->reset();
    platform::Clock::setInstance(nullptr);
}

// The tip's font is the one set, else the tip label's, which is kept from the first question on;
// a new size reaches the font held, and only a label shows a font that is set.
TEST_F(OlderLyricViews, TheTipFontIsTheOneSetOrTheTipLabels)
{
    {
        LyricView view(QRectF(0, 0, 600, 300));
        // The size is kept although there is no font to apply it to yet: the label made next comes
        // out at 18.
        view.setTipFontSize(18);
        EXPECT_FALSE(view.tipfont()) << "no tip, no font";
        view.SetTipviewWithMessage(QStringLiteral("tip"));
        auto* label = qobject_cast<ui::Label*>(view.tipView());
        ASSERT_TRUE(label);
        EXPECT_EQ(view.tipfont(), ui::Font::systemFont(18)) << "the label's font";
        // The view has held a font of its own since tipfont was asked above, so the new size
        // changes that one and leaves the label at 18.
        view.setTipFontSize(20);
        EXPECT_EQ(view.tipfont(), ui::Font::systemFont(20));
        EXPECT_EQ(label->font(), ui::Font::systemFont(18)) << "the label keeps its font";

        const QFont bold = ui::Font::boldSystemFont(9);
        view.setTipfont(bold);
        EXPECT_EQ(view.tipfont(), bold);
        EXPECT_EQ(label->font(), bold);
        // The old label is still read below, so this step relies on a replaced tip not being
        // destroyed at once.
        view.setTipView(new ui::View(QRectF(0, 0, 10, 10)));
        view.setTipfont(ui::Font::systemFont(11));
        EXPECT_EQ(view.tipfont(), ui::Font::systemFont(11));
        EXPECT_EQ(label->font(), bold) << "no longer the tip";
    }
    LyricViewVlrAnalysis::resetShared();
}

// Colours and fonts reach the row views there are at once, without moving them: the current
// row's its view, the others' every other view, the sung colour all of them.
TEST_F(OlderLyricViews, AppearanceChangesReachTheRowViewsThereAre)
{
    const QString path = twentyRows(&LyricsTest::writeLyric);
    const QColor red(Qt::red);
    const QFont big = ui::Font::systemFont(30);
    // A case makes one change through set and asks each cell through reached whether it shows;
    // current and others give the answer expected of the current row and of the remaining rows.
    struct Case {
        const char* name;
        std::function<void(LyricViewMultiLine&)> set;
        std::function<bool(const LyricViewCell*)> reached;
        bool current;
        bool others;
    };
    const Case cases[] = {
        {"current colour", [&](auto& v) { v.setNowLineLyricColor(red); },
         [&](auto* c) { return c->lyricColor() == red; }, true, false},
        {"normal colour", [&](auto& v) { v.setNormalLyricColor(red); },
         [&](auto* c) { return c->lyricColor() == red; }, false, true},
        {"sung colour", [&](auto& v) { v.setHighlightLyricColor(red); },
         [&](auto* c) { return c->lyricHighlightColor() == red; }, true, true},
        {"normal font", [&](auto& v) { v.setNormalLyricFont(big); }, [&](auto* c) { return c->font() == big; }, false,
         true},
        {"current font", [&](auto& v) { v.setNowLineLyricFont(big); }, [&](auto* c) { return c->font() == big; }, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view per case starts from the default looks, so a colour or font from one case
        // cannot pass for the effect of the next.
        LyricViewMultiLine view(QRectF(0, 0, 600, 400));
        ASSERT_TRUE(view.lyricSis()->SetVlrWithPatch(path));
        ASSERT_TRUE(processEventsUntil([&] { return view.vlrRows().size() == 20; }));
        view.ShowVlrOnTime(10.2);
        QMap<int, QRectF> frames;
        for (auto it = view.cells().cbegin(); it != view.cells().cend(); ++it)
            frames.insert(it.key(), it.value()->frame());
        // The current row alone would leave nothing to check the others by.
        ASSERT_GT(frames.size(), 2);
        c.set(view);
        for (auto it = view.cells().cbegin(); it != view.cells().cend(); ++it) {
            // The position of 10.2 s made row 10 the current one.
            EXPECT_EQ(c.reached(it.value()), it.key() == 10 ? c.current : c.others) << "row " << it.key();
            EXPECT_EQ(it.value()->frame(), frames.value(it.key())) << "row " << it.key();
        }
    }
    ui::Animator::instance()->reset();
    LyricViewVlrAnalysis::resetShared();
}

namespace {

// Drags over the multi-line view: the clock in the test's hand, a song of 60 s whose seeks are
// kept.
class OlderLyricDrags : public LyricsTest {
protected:
    void SetUp() override
    {
        LyricsTest::SetUp();
        platform::Clock::setInstance(clock);
        // The seek hook captures the fixture itself, which is why TearDown empties the hooks
        // before the fixture is destroyed.
        LyricEngineHooks::install({{}, {}, {}, [this](double s) { seeks.append(s); }, [] { return 60.0; }});
    }
    void TearDown() override
    {
        LyricEngineHooks::install({});
        ui::Animator::instance()->reset();
        platform::Clock::setInstance(nullptr);
        LyricViewVlrAnalysis::resetShared();
        LyricsTest::TearDown();
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    QList<double> seeks;
};

} // namespace

// A recognizer of the owner's own drives the lyric from the finger's location: a drag that starts
// inside the view and first rises at least as much as it goes sideways moves the lyric 250 ms per
// point and seeks when it ends or is broken off; anything else is not taken.
TEST_F(OlderLyricDrags, AnOwnersDragMovesTheLyricFromTheFingersLocation)
{
    using S = ui::GestureRecognizer::State;
    struct Step {
        S state;
        QPointF p;
        bool taken;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        QList<double> seeks;
    };
    // Distance counts from the first move, not from where the finger went down: in the first case
    // 190 to 150 is 40 points, or 10 s on from 10 s. The broken-off drag ends where its first move
    // was and seeks to 10 s unchanged. In the third case 10 points sideways against 5 up refuse
    // the drag, and the later rise does not win it back.
    const QList<Case> cases = {
        {"rising", {{S::Began, {300, 200}, true}, {S::Changed, {302, 190}, true}, {S::Changed, {302, 150}, true},
                    {S::Ended, {302, 150}, true}},
         {20.0}},
        {"broken off", {{S::Began, {300, 200}, true}, {S::Changed, {300, 190}, true}, {S::Cancelled, {300, 190}, true}},
         {10.0}},
        {"sideways first", {{S::Began, {300, 200}, true}, {S::Changed, {310, 195}, false},
                            {S::Changed, {310, 150}, false}, {S::Ended, {310, 150}, false}},
         {}},
        {"outside the view", {{S::Began, {300, 450}, false}, {S::Changed, {300, 400}, false}, {S::Ended, {300, 400}, false}},
         {}},
    };
    {
        LyricViewMultiLine view(QRectF(0, 0, 600, 400));
        ASSERT_TRUE(view.lyricSis()->SetVlrWithPatch(twentyRows(&LyricsTest::writeLyric)));
        ASSERT_TRUE(processEventsUntil([&] { return view.vlrRows().size() == 20; }));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            seeks.clear();
            // Brings the lyric back to 10 s for every case. The 200 ms at the end of the loop let
            // the previous drag state run out first, since a position given during a drag is
            // ignored.
            view.ShowVlrOnTime(10.0);
            for (const Step& step : c.steps)
                EXPECT_EQ(view.gestureAt(step.state, step.p), step.taken) << step.p.x() << "," << step.p.y();
            EXPECT_EQ(seeks, c.seeks);
            clock->advance(200);
        }
        view.ClearVlr();
        EXPECT_FALSE(view.gestureAt(S::Began, {300, 200})) << "no rows shown";
    }
}

// The view's own drag over the rows seeks while it is on; turned off, a drag goes to a recognizer
// of the owner's own, whose events the view takes through gestureEvent.
TEST_F(OlderLyricDrags, TheViewsOwnDragGivesWayToTheOwnersWhenTurnedOff)
{
    auto window = std::make_unique<ui::Window>();
    window->makeKeyAndVisible();
    auto* view = new LyricViewMultiLine(QRectF(0, 0, 600, 400));
    window->rootView()->addSubview(view);
    ASSERT_TRUE(view->lyricSis()->SetVlrWithPatch(twentyRows(&LyricsTest::writeLyric)));
    ASSERT_TRUE(processEventsUntil([&] { return view->vlrRows().size() == 20; }));
    // Takes a point in scene coordinates and sends the mouse event to the window's viewport. The
    // buttons are those held after the event, hence none for the release.
    const auto finger = [&](QEvent::Type type, const QPointF& p, Qt::MouseButtons buttons) {
        const QPointF at = window->mapFromScene(p);
        QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window->viewport(), &event);
    };
    // 40 points up in steps of 4: a drag starts once the finger has moved 10 points.
    const auto dragUp = [&] {
        view->ShowVlrOnTime(10.0);
        finger(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i) {
            clock->advance(16);
            finger(QEvent::MouseMove, {300, 300.0 - 4 * i}, Qt::LeftButton);
        }
        finger(QEvent::MouseButtonRelease, {300, 260}, Qt::NoButton);
        clock->advance(200);
    };
    dragUp();
    // The third move, at 288, is the first past 10 points and begins the drag. From there to 260
    // are 28 points, or 7 s on from 10 s.
    EXPECT_EQ(seeks, QList<double>{17.0}) << "the view's own drag, from where it began";

    view->SetPanGestEnable(false);
    QList<bool> taken;
    auto* own = new ui::PanGestureRecognizer(view);
    own->addTarget([&](ui::GestureRecognizer* r) { taken.append(view->gestureEvent(r)); });
    view->addGestureRecognizer(own);
    dragUp();
    // The drag begins at 288 again, but gestureEvent counts from the first move after that, at
    // 284: 24 points are 6 s.
    EXPECT_EQ(seeks, (QList<double>{17.0, 16.0})) << "the owner's, from its first move";
    // One event for the beginning at the third move, seven for the moves after it and one for the
    // end.
    EXPECT_EQ(taken, QList<bool>(9, true));

    // The recognizer's target refers to the local list of answers, which is declared after the
    // window and would otherwise be destroyed before it.
    window.reset();
}
