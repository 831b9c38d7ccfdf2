/*
 * Drives the lyric search panel against a fake service: a test fills the fields, starts a search
 * and runs the event loop until the tip text or the results change. The service's routes decide
 * the answers and its log shows what was asked, while chosen lyrics and found pictures come back
 * through a recording delegate. The busy text is already up when a search call returns, so a wait
 * for that text to change cannot end before the search does.
 */
#include "NowPlayingFixture.h"
#include "support/MonitorSink.h"
#include "support/SettleWork.h"

#include "screens/nowplaying/SearchLyricHD.h"
#include "screens/nowplaying/SearchLyricHDDelegate.h"
#include "ui/Button.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

namespace {

// Keeps each call in order instead of only the last one, so a test can tell a missing call from a
// repeated one.
struct Chooser : SearchLyricHDDelegate {
    void SearchLyricHDSelectionLyric(SearchLyricHD*, const LyricSearchContent& lyric) override { chosen.append(lyric); }
    void SearchLyricHDClose(SearchLyricHD*) override { ++closed; }
    void SearchLyricHDSelectHeadImage(SearchLyricHD*, const QString& image) override { images.append(image); }
    QList<LyricSearchContent> chosen;
    QStringList images;
    int closed = 0;
};

} // namespace

using SearchLyricPanel = NowPlayingTest;

TEST_F(SearchLyricPanel, FindsCandidatesAndHandsTheChosenOneOn)
{
    SearchLyricHD panel(QRectF(0, 0, 520, 420));
    Chooser chooser;
    panel.setDelegate(&chooser);
    panel.SearchLyricOnNet(); // both fields empty: nothing asked
    EXPECT_EQ(service.requestCount(QString::fromLatin1(DemoLyrics::kPath)), 0);

    panel.setSingerText(QStringLiteral("Demo Trio"));
    panel.SearchLyricOnNet();
    EXPECT_EQ(panel.tipText(), QStringLiteral("正在搜索歌词"));
    EXPECT_TRUE(panel.tipShowsSpinner());
    ASSERT_TRUE(processEventsUntil([&] { return panel.isShowingResults(); }));
    EXPECT_TRUE(panel.tipText().isEmpty()) << "the bubble goes at once";
    const auto asked = service.requestsTo(QString::fromLatin1(DemoLyrics::kPath));
    ASSERT_EQ(asked.size(), 1);
    // The keyword keeps its hyphen when the song field is empty: the singer "Demo Trio" alone
    // gives "Demo Trio-".
    EXPECT_EQ(asked[0].query.value(QStringLiteral("keyword")), QStringLiteral("Demo Trio-"));
    EXPECT_EQ(panel.resultTable()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(ui::Renderer::savePng(&panel, output(QStringLiteral("SearchLyricHD.png"))));

    // Results are showing but no row is selected, so confirming must hand nothing to the delegate.
    panel.ConfirmLyric(); // no row chosen yet
    EXPECT_TRUE(chooser.chosen.isEmpty());
    // The row is selected by calling the table's callback directly, without a mouse event; section
    // 0, row 0 is the only row found.
    panel.didSelectRow(panel.resultTable(), {0, 0});
    panel.ConfirmLyric();
    ASSERT_EQ(chooser.chosen.size(), 1);
    EXPECT_EQ(chooser.chosen[0].lyricID, 3u);
    EXPECT_EQ(chooser.chosen[0].songName, QStringLiteral("Demo Tone 3"));

    panel.BackToSearch();
    // -1 stands for no selected row. Going back has to restore it, or the next confirm would hand
    // on a lyric from the results just left.
    EXPECT_EQ(panel.selectRow(), -1);
    panel.ConfirmLyric();
    EXPECT_EQ(chooser.chosen.size(), 1) << "back clears the choice";
    panel.CloseEvent();
    EXPECT_EQ(chooser.closed, 1);
}

TEST_F(SearchLyricPanel, SaysWhenNothingMatches)
{
    SearchLyricHD panel(QRectF(0, 0, 520, 420));
    panel.setSongText(QStringLiteral("Nothing Like It"));
    panel.SearchLyricOnNet();
    // The wait is for the exact message, so a search that ended silently would fail here; the
    // spinner must be gone by the time the message shows.
    ASSERT_TRUE(processEventsUntil([&] { return panel.tipText() == QStringLiteral("没有匹配的歌词"); }));
    EXPECT_FALSE(panel.tipShowsSpinner());
    EXPECT_FALSE(panel.isShowingResults());
}

// A search the service refuses is asked once more; refused again, it ends the busy state without a
// word, as a lost connection does: it is no answer that nothing matched.
TEST_F(SearchLyricPanel, ARefusedSearchIsAskedAgainThenEndsQuietly)
{
    // This route answers every request with 503, so the retry meets the same refusal as the first
    // attempt.
    service.route("GET", QString::fromLatin1(DemoLyrics::kPath), FakeService::Reply::text("busy", 503));
    SearchLyricHD panel(QRectF(0, 0, 520, 420));
    panel.setSongText(QStringLiteral("Demo Tone 3"));
    panel.SearchLyricOnNet();
    // The busy text has to stay up across the retry: the wait ends at its first change, and both
    // requests must already be in the log by then.
    ASSERT_TRUE(processEventsUntil([&] { return panel.tipText() != QStringLiteral("正在搜索歌词"); }));
    EXPECT_TRUE(panel.tipText().isEmpty()) << panel.tipText().toStdString();
    EXPECT_EQ(service.requestCount(QString::fromLatin1(DemoLyrics::kPath)), 2);
    EXPECT_FALSE(panel.isShowingResults());
}

// The search is a job of the service: gzip asked, its tag in the user agent, and a first failure
// (a refusal, a connection closed unanswered) is asked again and its answer shown.
TEST_F(SearchLyricPanel, ASearchThatFailsOnceShowsTheSecondAnswer)
{
    const QString path = QString::fromLatin1(DemoLyrics::kPath);
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "refused");
        // The log is shared by both passes; without clearing it the second pass would count four
        // requests instead of two.
        service.clearLog();
        // The count is held by shared pointer because the handler keeps its own copy of the
        // capture and may change only what it points to. A new one for each pass makes the first
        // request of that pass fail again.
        auto asked = std::make_shared<int>(0);
        service.route("GET", path, [this, asked, closed](const FakeService::Request& r) {
            if ((*asked)++ == 0) {
                FakeService::Reply failed = FakeService::Reply::text("busy", 503);
                // When closed is false the 503 goes out as a refusal; when it is true the
                // connection closes without it.
                failed.closeUnanswered = closed;
                return failed;
            }
            // The demo's answer function takes a standard map of strings, so the Qt query is
            // copied over. With emplace, a repeated key would keep its first value.
            std::map<std::string, std::string> query;
            for (auto it = r.query.begin(); it != r.query.end(); ++it)
                query.emplace(it.key().toStdString(), it.value().toStdString());
            const DemoLyrics::Answer answer = DemoLyrics::answer(catalogue, query);
            FakeService::Reply reply = FakeService::Reply::json(QByteArray::fromStdString(answer.body), answer.status);
            // The answer is sent compressed, so the row appears only if the panel's side unpacks
            // it.
            reply.gzip = true;
            return reply;
        });
        SearchLyricHD panel(QRectF(0, 0, 520, 420));
        panel.setSongText(QStringLiteral("Demo Tone 3"));
        panel.SearchLyricOnNet();
        ASSERT_TRUE(processEventsUntil([&] { return panel.isShowingResults(); }));
        EXPECT_EQ(panel.resultTable()->numberOfRowsInSection(0), 1);
        const auto requests = service.requestsTo(path);
        ASSERT_EQ(requests.size(), 2);
        // Both attempts are checked, since the retry has to carry the same headers as the first
        // request.
        for (const auto& r : requests) {
            EXPECT_EQ(r.headers.value(QStringLiteral("accept-encoding")), QStringLiteral("gzip"));
            EXPECT_TRUE(r.headers.value(QStringLiteral("user-agent")).endsWith(QStringLiteral("-Lyric")))
                << r.headers.value(QStringLiteral("user-agent")).toStdString();
        }
    }
}

// The singer-picture search reports the picture event while the network is up: found (a stored
// picture) as a success, a singer without one as a failure; offline it reports nothing. The
// monitor sends this event every fifth time, from the first.
TEST_F(SearchLyricPanel, ThePictureSearchReportsItsOutcomeWhileConnected)
{
    const MonitorSink monitor(service);
    const auto network = std::make_shared<SwitchedEnvironment>();
    ServiceEnvironment::setInstance(network);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_FALSE(storeDemoBandPicture(picture).isEmpty());

    SearchLyricHD panel(QRectF(0, 0, 520, 420));
    Chooser chooser;
    panel.setDelegate(&chooser);
    // The text the panel ends its busy state with.
    const auto search = [&](const QString& singer) {
        panel.setSingerText(singer);
        panel.setSongText(QStringLiteral("Demo Tone 1"));
        panel.SearchHeadOnNet();
        const QString busy = QStringLiteral("正在搜索头像");
        // Checked before the event loop runs, which shows that the busy text is set within the
        // call itself.
        EXPECT_EQ(panel.tipText(), busy);
        processEventsUntil([&] { return panel.tipText() != busy; });
        return panel.tipText();
    };
    const QString found = QStringLiteral("找到头像");

    // The stored picture is found without a network, so the delegate still gets it; only the
    // report is left out.
    network->connected = false;
    ASSERT_EQ(search(QStringLiteral("Demo Band")), found);
    EXPECT_EQ(chooser.images.size(), 1);
    // Work under way is finished first, because a report still on its way would make an empty list
    // prove nothing.
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(monitor.states(21), "") << "nothing is reported offline";

    network->connected = true;
    ASSERT_EQ(search(QStringLiteral("Demo Band")), found);
    // The success above is event 1 and is sent as "1". These five failures are events 2 to 6, and
    // only the sixth is sent, as "0", which gives "10". The offline search must not have counted,
    // or the success would have been event 2 and gone unsent.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(search(QStringLiteral("Nobody Known")), found);
    EXPECT_TRUE(monitor.waitFor(21, "10")) << monitor.states(21);
    // One picture came from the offline search and one from the connected search; the five
    // failures add none.
    EXPECT_EQ(chooser.images.size(), 2);
}

// Each field sits in a frame that turns blue while it edits; its clear button shows while the
// user has left text in it, and empties it.
TEST_F(SearchLyricPanel, FieldFramesAndClearButtons)
{
    // This panel is placed in the window's view tree, unlike those of the other tests, because its
    // fields have to take the keyboard focus.
    auto* panel = new SearchLyricHD(QRectF(0, 0, 520, 420));
    window->rootView()->addSubview(panel);
    const QColor grey(0x99, 0x99, 0x99);
    const QColor blue(0x0e, 0xa9, 0xe4);
    EXPECT_EQ(panel->singerInputBack()->backgroundColor(), grey);
    EXPECT_EQ(panel->songInputBack()->backgroundColor(), grey);
    EXPECT_EQ(panel->singerInputDel()->alpha(), 0.0);

    ASSERT_TRUE(panel->singerTextField()->becomeFirstResponder());
    EXPECT_EQ(panel->singerInputBack()->backgroundColor(), blue);
    EXPECT_EQ(panel->songInputBack()->backgroundColor(), grey);
    panel->singerTextField()->insertText(QStringLiteral("Demo"));
    EXPECT_EQ(panel->singerInputDel()->alpha(), 1.0);
    EXPECT_EQ(panel->songInputDel()->alpha(), 0.0);

    // Moving the focus must also end the first field's editing, so both frames are checked after
    // the move.
    ASSERT_TRUE(panel->songTextField()->becomeFirstResponder());
    EXPECT_EQ(panel->singerInputBack()->backgroundColor(), grey);
    EXPECT_EQ(panel->songInputBack()->backgroundColor(), blue);
    // The singer field is cleared while the song field is the one being edited, so clearing does
    // not depend on focus.
    panel->SingerInputDelete();
    EXPECT_TRUE(panel->singerText().isEmpty());
    EXPECT_EQ(panel->singerInputDel()->alpha(), 0.0);
    delete panel;
}

TEST_F(SearchLyricPanel, ThePlainBusyStateShowsItsBubble)
{
    SearchLyricHD panel(QRectF(0, 0, 520, 420));
    EXPECT_TRUE(panel.tipText().isEmpty());
    panel.LockUserTouch();
    // This text names neither lyrics nor pictures, unlike the busy texts of the two searches.
    EXPECT_EQ(panel.tipText(), QStringLiteral("正在搜索"));
}
