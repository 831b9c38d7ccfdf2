/*
 * Feeds push payloads to the handler and records what comes out: song lists, library reveals, skip
 * notices, web pages and alerts. Static hooks set in SetUp write into the fixture, so a test hands
 * in a message, answers any alert and compares the records. While the app is active a message asks
 * first; in the background or after a launch by push it opens at once. One test brings payloads in
 * over D-Bus instead of calling the handler directly.
 */
#include "ShareScreenFixture.h"

#include "screens/share/ActivityViewController.h"
#include "screens/share/HDPushNotificationHandler.h"
#include "screens/share/PushEntry.h"
#include "share/PushReceiver.h"
#include "support/SessionBus.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

namespace {

// A null title leaves the key out, which makes the handler fall back to 推荐歌曲; an empty but
// non-null string would still be inserted.
QVariantMap listPayload(qint64 id, int type, const QString& title = {})
{
    QVariantMap custom{{"id", id}, {"type", type}};
    if (!title.isNull())
        custom.insert("title", title);
    return {{"aps", QVariantMap{{"alert", QStringLiteral("新歌单")}}}, {"mubix", custom}};
}

// Has a type as a list message does, but also a url, so a test can see that the url decides and no
// list opens.
QVariantMap pagePayload(const QString& url, const QString& title = QStringLiteral("活动"))
{
    return {{"mubix", QVariantMap{{"url", url}, {"title", title}, {"type", 1}}}};
}

} // namespace

class PushHandling : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        HDPushNotificationHandler::resetInstance();
        HDPushNotificationHandler::setActiveSource([this] { return active; });
        HDPushNotificationHandler::setLibraryRevealer([this] { ++reveals; });
        // Records each opened list as title/id/kind: id 2 of type 2 with the title 华语 reads
        // 华语/2/2.
        HDPushNotificationHandler::setSongListOpener(
            [this](const QString& title, qint64 id, int kind) { lists << QStringLiteral("%1/%2/%3").arg(title).arg(id).arg(kind); });
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("push_view_need_skip"), this, [this](const QString&, const QVariantMap&) { ++skips; });
    }
    void TearDown() override
    {
        // The hooks are static and capture this fixture, so they must be emptied before it is
        // destroyed.
        HDPushNotificationHandler::setActiveSource({});
        HDPushNotificationHandler::setLibraryRevealer({});
        HDPushNotificationHandler::setSongListOpener({});
        HDPushNotificationHandler::resetInstance();
        ShareScreenTest::TearDown();
    }
    HDPushNotificationHandler* handler() { return HDPushNotificationHandler::pushHandler(); }
    // Keeps the order of the overlay's subviews, so the first entry is the oldest alert and the
    // last one lies on top.
    QList<ui::AlertView*> alerts() const
    {
        QList<ui::AlertView*> found;
        for (ui::View* v : window->overlayView()->subviews())
            if (auto* a = qobject_cast<ui::AlertView*>(v))
                found << a;
        return found;
    }
    // Taps the alert's button with the title.
    void answer(ui::AlertView* alert, const QString& title)
    {
        for (int i = 0; i < 2; ++i)
            if (alert->buttonTitleAtIndex(i) == title) {
                tap(centreOf(alert->buttonAtIndex(i)));
                // Lets the fade finish on the test clock and then delivers the deferred deletes,
                // so that alerts() no longer finds the answered alert.
                clock->advance(1000);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return;
            }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    // The hook reads this at each call, so a test can switch between foreground and background
    // midway.
    bool active = true;
    int reveals = 0;
    int skips = 0;
    QStringList lists;
};

// Later messages replace pushInfo, but each question opens the message it asked about.
TEST_F(PushHandling, InTheForegroundEachQuestionOpensItsOwnMessage)
{
    handler()->handlePush(listPayload(1, 1));
    handler()->handlePush(listPayload(2, 2, QStringLiteral("华语")));
    ASSERT_EQ(alerts().size(), 2);
    ui::AlertView* first = alerts().constFirst();
    ui::AlertView* second = alerts().constLast();
    EXPECT_EQ(first->title(), QStringLiteral("Mubix音乐"));
    EXPECT_EQ(first->message(), QStringLiteral("新歌单"));
    EXPECT_EQ(first->buttonTitleAtIndex(first->cancelButtonIndex()), QStringLiteral("关闭"));
    EXPECT_EQ(handler()->pushInfo(), listPayload(2, 2, QStringLiteral("华语")));
    render(QStringLiteral("push_question"));
    EXPECT_TRUE(lists.isEmpty());

    // The later question lies over the earlier one and is answered first.
    answer(second, QStringLiteral("显示"));
    EXPECT_EQ(lists, QStringList{QStringLiteral("华语/2/2")});
    EXPECT_EQ(skips, 1);
    answer(first, QStringLiteral("显示"));
    // The first payload had no title, so its list takes the default 推荐歌曲, with id 1 and type 1.
    EXPECT_EQ(lists, (QStringList{QStringLiteral("华语/2/2"), QStringLiteral("推荐歌曲/1/1")}));
    EXPECT_EQ(reveals, 2);
    EXPECT_EQ(skips, 2);

    // "关闭" leaves every screen as it was.
    handler()->handlePush(listPayload(3, 1));
    answer(alerts().constFirst(), QStringLiteral("关闭"));
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(lists.size(), 2);
    EXPECT_EQ(skips, 2);
}

// The same message handed in twice is asked twice; each question opens it.
TEST_F(PushHandling, AMessageHandedInTwiceIsAskedTwice)
{
    const QVariantMap page = pagePayload(QStringLiteral("https://example.org/act"));
    handler()->handlePush(page);
    handler()->handlePush(page);
    ASSERT_EQ(alerts().size(), 2);
    // Both alerts carry the same message, so it does not matter which of them the tap reaches; the
    // count alone shows that one question is left.
    answer(alerts().constFirst(), QStringLiteral("显示"));
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(browser->opened(), QStringList{QStringLiteral("https://example.org/act")});
    answer(alerts().constFirst(), QStringLiteral("显示"));
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(browser->opened(), QStringList(2, QStringLiteral("https://example.org/act")));
    EXPECT_EQ(skips, 2);
}

TEST_F(PushHandling, InTheBackgroundOrAfterALaunchByPushItOpensAtOnce)
{
    active = false;
    handler()->handlePush(listPayload(123, 2));
    EXPECT_EQ(lists, QStringList{QStringLiteral("推荐歌曲/123/2")});
    EXPECT_EQ(handler()->pushTitle(), QStringLiteral("推荐歌曲"));

    active = true;
    HDPushNotificationHandler::setLaunchingFromPush(true);
    handler()->handlePush(listPayload(5, 1, QStringLiteral("新歌")));
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(lists.size(), 2);
    // nullopt is no payload at all, unlike an empty map. Afterwards the launch flag must be down,
    // or later messages in the foreground would open without asking.
    handler()->handlePush(std::nullopt);
    EXPECT_FALSE(HDPushNotificationHandler::isLaunchingFromPush());
}

TEST_F(PushHandling, APageWinsOverAListAndOnlyWebPagesOpen)
{
    active = false;
    handler()->handlePush(pagePayload(QStringLiteral("https://example.org/act")));
    ASSERT_TRUE(handler()->activityView());
    EXPECT_EQ(pagesOnRoot().size(), 1);
    EXPECT_EQ(pagesOnRoot().constFirst()->tag(), ActivityPages::kPushTag);
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(browser->opened(), QStringList{QStringLiteral("https://example.org/act")});

    // None of these schemes reaches the browser, so the count stays at 1 from the https page
    // above. Each message still closes open pages, which removes the push page too.
    for (const char* address : {"file:///etc/passwd", "javascript:x", "smb://h/s"})
        handler()->handlePush(pagePayload(QLatin1String(address)));
    EXPECT_EQ(browser->opened().size(), 1);
    EXPECT_TRUE(pagesOnRoot().isEmpty()) << "open pages still close";
    EXPECT_TRUE(lists.isEmpty());
}

TEST_F(PushHandling, AMessageThatNamesNothingStillClosesPagesAndOverlays)
{
    active = false;
    // Two pages with other tags lie open, so the checks below show that a push closes more than
    // its own page.
    ActivityPages::open(QStringLiteral("http://a/search"), QString(), ActivityPages::kSearchTag, false);
    ActivityPages::open(QStringLiteral("http://a/settings"), QString(), ActivityPages::kSettingsTag, false);
    ASSERT_EQ(pagesOnRoot().size(), 2);
    handler()->handlePush(QVariantMap{{"mubix", QVariantMap{{"url", ""}, {"type", 3}}}});
    EXPECT_TRUE(pagesOnRoot().isEmpty());
    EXPECT_EQ(skips, 1);
    // Without a mubix part the message still counts as handled: skips goes from 1 to 2, while
    // lists and reveals stay as they were.
    handler()->handlePush(QVariantMap{{"aps", QVariantMap{{"alert", "hi"}}}});
    EXPECT_EQ(skips, 2);
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(reveals, 0);
}

TEST_F(PushHandling, PayloadsArriveOverTheSessionBusWhileTheWindowTakesTouches)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok());
    PushReceiver receiver([](const QVariantMap& p) { PushEntry::didReceiveRemoteNotification(p); });
    ASSERT_TRUE(receiver.start([&](const QString& name) { return bus.connect(name); }));
    active = false;
    int received = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("receive_push_notification"), this, [&](const QString&, const QVariantMap&) { ++received; });

    QDBusConnection sender = bus.connect(QStringLiteral("sender"));
    // Sends without blocking and keeps the event loop running until the reply is in, so that work
    // the receiver does on this thread can go on meanwhile.
    const auto send = [&](const QString& json) {
        QDBusMessage call = QDBusMessage::createMethodCall(PushReceiver::kServiceName, PushReceiver::kObjectPath,
                                                           PushReceiver::kInterface, QStringLiteral("Push"));
        call << json;
        QDBusPendingCall pending = sender.asyncCall(call);
        processEventsUntil([&] { return pending.isFinished(); });
        return pending.reply().arguments().value(0).toBool();
    };
    // The id is a JSON string here and still reaches the list opener as the number 88.
    EXPECT_TRUE(send(QStringLiteral(R"({"mubix":{"type":2,"id":"88","title":"推送"}})")));
    EXPECT_EQ(lists, QStringList{QStringLiteral("推送/88/2")});
    EXPECT_EQ(received, 1);
    EXPECT_FALSE(send(QStringLiteral("[not an object]")));
    EXPECT_EQ(received, 1);
    // The observer captures received by reference, so it has to go before that local does.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

// A page's question and then a list's: "关闭" on the later one and "显示" on the earlier one, the
// second tap while the first alert still fades or after it went, open the page alone and leave
// no question behind.
TEST_F(PushHandling, ClosingTheLaterQuestionAndShowingTheEarlierOpensItsPageAlone)
{
    const QString url = QStringLiteral("https://example.org/act");
    int round = 0;
    // Milliseconds between the two taps: at 0 and 100 the closed alert still fades, at 400 it is
    // gone.
    for (int gapMs : {0, 100, 400}) {
        SCOPED_TRACE(gapMs);
        handler()->handlePush(pagePayload(url));
        clock->advance(1000);
        handler()->handlePush(listPayload(123, 2, QStringLiteral("华语")));
        clock->advance(1000);
        ASSERT_EQ(alerts().size(), 2);
        ui::AlertView* page = alerts().constFirst();
        ui::AlertView* list = alerts().constLast();
        tap(centreOf(list->buttonAtIndex(list->cancelButtonIndex())));
        clock->advance(gapMs);
        tap(centreOf(page->buttonAtIndex(page->firstOtherButtonIndex())));
        clock->advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alerts().isEmpty());
        EXPECT_EQ(pagesOnRoot().size(), 1);
        // The browser's record carries over from round to round, so one address is expected after
        // the first round and three after the last.
        EXPECT_EQ(browser->opened(), QStringList(++round, url));
        EXPECT_TRUE(lists.isEmpty());
        ActivityPages::closeAll();
    }
}
