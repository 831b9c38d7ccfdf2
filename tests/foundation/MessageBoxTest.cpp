/*
 * Exercises the MXCommonTools helpers through what they leave behind: alerts, posted notices, view
 * frames, rendered pixels and returned lists. The UI tests share a fixture that supplies the root
 * view, the list of alerts and a clock moved by hand, and it takes down the process-wide handler
 * and observers after each test. Where a helper is called from a worker thread, the test pumps the
 * main thread's events until the effect arrives. The last two tests need no UI and check plain
 * values.
 */
#include "ui/UiFixture.h"

#include "foundation/alertinfo.h"
#include "foundation/MXCommonTools.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "support/ProcessEvents.h"
#include "ui/AlertView.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

class CommonToolsUi : public UiFixture {
protected:
    void TearDown() override
    {
        // The handler and the observers capture locals of the test body by reference, and those
        // are gone by now. Left in place, a later title or notice would call into them. The
        // observers are registered under this fixture's address, so one call removes them all.
        MXCommonTools::setCurSongTitleHandler({});
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        UiFixture::TearDown();
    }
};

TEST_F(CommonToolsUi, MessageBoxFromAWorkerIsShownOnTheMainThreadBeforeTheCallReturns)
{
    std::atomic<bool> returned = false;
    // The worker cannot be joined straight away: a call that waits for the main thread would never
    // return while that thread sat in the join. Pumping events until the flag is set lets the
    // alert be shown first.
    std::thread worker([&] {
        MXCommonTools::msgBox(QStringLiteral("下载失败"));
        returned = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return returned.load(); }));
    worker.join();
    ASSERT_EQ(alerts().size(), 1);
    ui::AlertView* alert = alerts().first();
    EXPECT_EQ(alert->title(), QStringLiteral("..."));
    EXPECT_EQ(alert->message(), QStringLiteral("下载失败"));
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("收到"));
    EXPECT_EQ(alert->delegate(), nullptr);

    // On the main thread it runs at once.
    MXCommonTools::msgBox(QStringLiteral("again"));
    // No events are processed between the call and this count, so the second alert must have been
    // added within the call itself.
    EXPECT_EQ(alerts().size(), 2);
}

// The title takes two routes: the handler runs on the calling thread during the call, and the
// notice arrives only once the main thread processes events, whichever thread called.
TEST_F(CommonToolsUi, SongTitleGoesToTheEngineFirstAndTheNoticeLaterOnTheMainThread)
{
    QStringList engine;
    std::atomic<bool> engineOnCaller = false;
    std::thread::id caller;
    // Compares the running thread with the one noted in caller, which therefore has to be set
    // before each call, on the thread that makes it.
    MXCommonTools::setCurSongTitleHandler([&](const QString& title) {
        engine.append(title);
        engineOnCaller = std::this_thread::get_id() == caller;
    });
    QList<QVariantMap> notices;
    bool noticeOnMain = true;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("show_current_song_title"), this, [&](const QString&, const QVariantMap& info) {
            notices.append(info);
            // Accumulates, so one notice off the main thread keeps the flag false to the end.
            noticeOnMain = noticeOnMain && platform::isMainThread();
        });

    caller = std::this_thread::get_id();
    MXCommonTools::notifyShowCurrentSongTitle(QStringLiteral("晴天"));
    EXPECT_TRUE(notices.isEmpty()); // not during the call
    EXPECT_TRUE(engineOnCaller);
    ASSERT_TRUE(processEventsUntil([&] { return notices.size() == 1; }));
    EXPECT_EQ(notices[0].value(QStringLiteral("object")).toString(), QStringLiteral("晴天"));

    std::thread worker([&] {
        caller = std::this_thread::get_id();
        MXCommonTools::notifyShowCurrentSongTitle(QString());
    });
    // Joining before any events are pumped works because this call does not wait for the main
    // thread. The join also makes the worker's writes to caller and engine visible to the checks
    // below.
    worker.join();
    EXPECT_TRUE(engineOnCaller);
    ASSERT_TRUE(processEventsUntil([&] { return notices.size() == 2; }));
    // A null title leaves the key out of the notice altogether, while the handler is still called
    // with it.
    EXPECT_FALSE(notices[1].contains(QStringLiteral("object")));
    EXPECT_TRUE(noticeOnMain);
    EXPECT_EQ(engine, (QStringList{QStringLiteral("晴天"), QString()}));
}

TEST_F(CommonToolsUi, TipRequestIsPostedWithItsTextAndTime)
{
    QVariant object;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("ALERT_INFO"), this,
        [&](const QString&, const QVariantMap& info) { object = info.value("object"); });
    // The observer has filled object by the time the call returns, with no events pumped: unlike
    // the song title notice, this one is delivered during the call.
    MXCommonTools::showTip(QStringLiteral("已添加"), 3);
    ASSERT_TRUE(object.canConvert<alertinfo>());
    EXPECT_EQ(object.value<alertinfo>().message(), QStringLiteral("已添加"));
    EXPECT_EQ(object.value<alertinfo>().sec(), 3);
    EXPECT_EQ(object.value<alertinfo>().isChangePoint(), 0);

    // Pairs of kind and expected flag: kind 1 leaves the flag at 0, kinds 0 and 2 set it to 1.
    // Text and duration are the same for all three.
    for (const auto& [kind, changePoint] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{2, 1}}) {
        MXCommonTools::showChooseNothingAlert(kind);
        ASSERT_TRUE(object.canConvert<alertinfo>());
        EXPECT_EQ(object.value<alertinfo>().message(), QStringLiteral("你还没选择歌曲")) << kind;
        EXPECT_EQ(object.value<alertinfo>().sec(), 2) << kind;
        EXPECT_EQ(object.value<alertinfo>().isChangePoint(), changePoint) << kind;
    }
}

TEST_F(CommonToolsUi, TheNothingChosenTipFlagsEveryKindButOne)
{
    // Collecting the tips, rather than keeping the last, also shows that the three calls post
    // exactly three notices, in order.
    QList<alertinfo> tips;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("ALERT_INFO"), this,
        [&](const QString&, const QVariantMap& info) { tips.append(info.value("object").value<alertinfo>()); });
    for (int kind : {1, 0, 2})
        MXCommonTools::showChooseNothingAlert(kind);
    ASSERT_EQ(tips.size(), 3);
    const char expected[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tips[i].message(), QStringLiteral("你还没选择歌曲"));
        EXPECT_EQ(tips[i].sec(), 2);
        EXPECT_EQ(tips[i].isChangePoint(), expected[i]) << i;
    }
}

TEST_F(CommonToolsUi, FrameAnimations)
{
    using Op = std::function<void(ui::View*)>;
    // Expected frames follow from the start. Centring 100 x 50 on (300, 200) gives the origin (300
    // - 50, 200 - 25) = (250, 175). Moving the origin by (5, 10) takes the 10 off the height, so
    // the bottom stays at 70. Several helpers shift the top by 55 and give the same amount to the
    // height or take it back: 100 and 200 become 45 and 255. The direction can depend on the
    // current top: 50 moves up to -5, while 49 moves down to 104.
    const struct {
        const char* name;
        QRectF start;
        Op op;
        QRectF end;
        qreal alpha;
        // Whether the change is seen gradually or at once; the final frame is the same kind of
        // check either way.
        bool animated;
    } cases[] = {
        {"centre",
         {10, 20, 100, 50},
         [](ui::View* v) { MXCommonTools::moveViewWithAnimations(300, 200, v); },
         {250, 175, 100, 50},
         1,
         true},
        {"origin by",
         {10, 20, 100, 50},
         [](ui::View* v) { MXCommonTools::moveViewOriginWithAnimations(5, 10, v); },
         {15, 30, 100, 40},
         1,
         true},
        {"table",
         {0, 100, 100, 200},
         [](ui::View* v) { MXCommonTools::SimpleTableViewAnimations(99, 30, v); },
         {0, 70, 100, 230},
         1,
         true},
        {"reduction",
         {0, 100, 100, 200},
         [](ui::View* v) { MXCommonTools::Reductioncache(v); },
         {0, 45, 100, 255},
         1,
         false},
        {"reduction at top",
         {0, 0, 100, 200},
         [](ui::View* v) { MXCommonTools::ReductionSim(v); },
         {0, 0, 100, 200},
         1,
         false},
        {"cache down",
         {0, 55, 100, 200},
         [](ui::View* v) { MXCommonTools::cacheViewWithAnimationsOriginWithView(v); },
         {0, 0, 100, 255},
         1,
         true},
        {"cache up",
         {0, 0, 100, 255},
         [](ui::View* v) { MXCommonTools::cacheViewWithAnimationsOriginWithView(v); },
         {0, 55, 100, 200},
         1,
         true},
        {"move at 50",
         {0, 50, 100, 200},
         [](ui::View* v) { MXCommonTools::moveViewWithAnimationsOriginWithView(v); },
         {0, -5, 100, 255},
         1,
         true},
        {"move below 50",
         {0, 49, 100, 200},
         [](ui::View* v) { MXCommonTools::moveViewWithAnimationsOriginWithView(v); },
         {0, 104, 100, 145},
         1,
         true},
        {"origin now",
         {10, 20, 100, 50},
         [](ui::View* v) { MXCommonTools::moveViewWithAnimationsOrigin(70, 80, v); },
         {70, 80, 100, 50},
         1,
         false},
        {"origin timed",
         {10, 20, 100, 50},
         [](ui::View* v) { MXCommonTools::moveViewWithAnimationsOrigin(70, 80, v, 1.0); },
         {70, 80, 100, 50},
         1,
         true},
        {"fade to rect",
         {10, 20, 100, 50},
         [](ui::View* v) { MXCommonTools::moveViewWithAnimationsOrigin(QRectF(1, 2, 3, 4), v, 0.3); },
         {1, 2, 3, 4},
         0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* view = new ui::View(c.start);
        root()->addSubview(view);
        c.op(view);
        // The frame property holds the target as soon as the helper returns; only the presented
        // frame lags behind during an animation.
        EXPECT_EQ(view->frame(), c.end);
        // Updates the presentation without letting time pass, so an animated view still shows its
        // start and an unanimated one already shows its end.
        clock->advance(0);
        // With equal start and end the presented frame equals the start in either case and would
        // tell nothing about animation.
        if (c.start != c.end) {
            EXPECT_EQ(view->presentedFrame() == c.start, c.animated);
        }
        // Long enough to finish the animations in the table, including the one given a duration of
        // 1.0.
        clock->advance(1100);
        EXPECT_EQ(view->presentedFrame(), c.end);
        EXPECT_DOUBLE_EQ(view->opacity(), c.alpha);
        // Each case gets a fresh view, so the opacity of 0 left by a fade cannot reach another
        // case.
        delete view;
    }
}

TEST_F(CommonToolsUi, ScreenImageTakesTheRectangleOfTheView)
{
    auto* view = new ui::View(QRectF(0, 0, 100, 100));
    view->setBackgroundColor(Qt::white);
    auto* red = new ui::View(QRectF(40, 40, 20, 20));
    red->setBackgroundColor(Qt::red);
    view->addSubview(red);
    root()->addSubview(view);

    // The red square covers 40 to 60 in the view, which is x from 10 and y from 10 in an image
    // whose origin is (30, 30). Pixel (5, 5) is thus the view's (35, 35), white, and (15, 15) is
    // (45, 45), red.
    const QImage image = MXCommonTools::screenImage(view, QRectF(30, 30, 40, 20));
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(MXCommonTools::windowImage(view, QRectF(30, 30, 40, 20)), image);
}

TEST_F(CommonToolsUi, SmallViewBuilders)
{
    auto* label = new ui::Label(QRectF(5, 6, 80, 10));
    label->setNumberOfLines(0);
    label->setText(QStringLiteral("一段很长的文字需要换行才能放下这里所有的字"));
    root()->addSubview(label);
    MXCommonTools::alignLabelWithTop(label);
    EXPECT_EQ(label->frame().topLeft(), QPointF(5, 6));
    EXPECT_EQ(label->frame().width(), 80);
    EXPECT_EQ(label->frame().height(), label->sizeThatFits(QSizeF(80, 9999)).height());
    // Guards against a text that fits on one line, which would make the height check above pass
    // without any wrapping.
    EXPECT_GT(label->frame().height(), 2 * QFontMetricsF(label->font()).height() - 1);

    // The button is never added to a parent view, so the test owns it and must delete it.
    std::unique_ptr<ui::Button> button(MXCommonTools::frameButton(60, 40));
    EXPECT_EQ(button->frame(), QRectF(0, 0, 60, 40));
    EXPECT_TRUE(button->clipsToBounds());
    const QImage drawn = ui::Renderer::render(button.get());
    EXPECT_EQ(drawn.pixelColor(30, 1), QColor(Qt::black)); // frame
    EXPECT_EQ(drawn.pixelColor(30, 20).alpha(), 0);        // inside
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);          // rounded corner
}

TEST(CommonTools, DateNumbersAreLocal)
{
    const QDateTime date(QDate(2013, 7, 5), QTime(8, 9, 10), Qt::LocalTime);
    EXPECT_EQ(MXCommonTools::tokenDate(date), (QList<int>{2013, 7, 5, 8, 9, 10}));
    // The same instant expressed in UTC must give the same local numbers. On a machine whose zone
    // is UTC this cannot differ from the check above.
    EXPECT_EQ(MXCommonTools::tokenDate(date.toUTC()), (QList<int>{2013, 7, 5, 8, 9, 10}));
}

TEST(CommonTools, RangesOfAKeyIgnoringCase)
{
    using Ranges = QList<QPair<int, int>>;
    // Ranges are start and length in UTF-16 units, so the second match in the Chinese text starts
    // at 4, not at a UTF-8 byte offset. Matches do not overlap. The expected lists fit a search
    // that goes on after a match only while the remaining text is longer than the key: "ABab" has
    // two characters left after its first match and yields one range, "ABabX" has three and yields
    // two. An empty key yields none.
    const struct {
        const char* text;
        const char* key;
        Ranges expected;
    } cases[] = {
        {"ABabX", "ab", {{0, 2}, {2, 2}}},
        {"ABab", "ab", {{0, 2}}},
        {"xxab", "AB", {{2, 2}}},
        {"aaaaaa", "aa", {{0, 2}, {2, 2}}},
        {"abc", "", {}},
        {"", "a", {}},
        {"abc", "x", {}},
        {"天天向上天天", "天天", {{0, 2}, {4, 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MXCommonTools::rangesForKey(QString::fromUtf8(c.text), QString::fromUtf8(c.key)), c.expected)
            << c.text << " / " << c.key;
    }
}

} // namespace
