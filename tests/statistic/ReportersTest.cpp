/*
 * Drives the play counter, the play log, the user-life reports, the daily action counter and the
 * bug report, then compares what reaches the fake service and what stays in the settings. Plays
 * come in as notifications or records, the code under test turns them into counts or posts, and
 * the sink keeps the posts for decoding. The manual clock is shared with the singletons, so a save
 * interval passes by advancing it. The singletons also share the stored configuration, so a test
 * that needs one stores it before first use. The daily counter further needs its database
 * functions installed before it is created.
 */
#include "StatisticFixture.h"
#include "support/CountedSyncs.h"
#include "support/SettleWork.h"

#include "foundation/NSStringMD5.h"
#include "library/DataPersistenceFactory.h"
#include "library/ResultSet.h"
#include "statistic/StatisticDatabase.h"
#include "statistic/UserActionStatistic.h"
#include "platform/NotificationCenter.h"
#include "statistic/AccountRecordModel.h"
#include "statistic/ErrorStatistic.h"
#include "statistic/PlayMusicRecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

class ReportersTest : public StatisticTest {
protected:
    // Used before a check that nothing was sent: without it, a report still queued would arrive
    // after the check and go unnoticed. It returns void because ASSERT_TRUE leaves the function
    // with a plain return.
    void settle() { ASSERT_TRUE(settleWork()) << "work still running"; }
    // Plays are counted from the pair of states, so the tests post the notification a player would
    // post instead of calling the counter. The name and the keys must stay spelled as they are
    // here, since the counter finds them by text.
    static void state(int pre, int cur)
    {
        platform::NotificationCenter::defaultCenter()->post("PALY_STATE", {{"PreState", pre}, {"CurState", cur}});
    }
    static void progress(double position)
    {
        platform::NotificationCenter::defaultCenter()->post("PLAY_PROGRSS", {{"CurDuration", position}});
    }
};

} // namespace

TEST_F(ReportersTest, PlayStatisticsCountPlays)
{
    bool online = false;
    // The source captures the local flag by reference, so changing it in the loop below changes
    // the answer for the next notification. It also means the source must be removed before this
    // function returns.
    PlayStatisticMgr::setIsPlayOnlineSource([&online] { return online; });
    const auto play = PlayStatisticMgr::shareInstance();
    struct Case {
        int pre;
        int cur;
        bool online;
        int plays;
        int local;
    };
    const Case cases[] = {
        {3, 2, false, 1, 1}, // a local song from the stopped state
        {21, 2, true, 0, 0}, // an online song's start is not its first sound
        {0, 13, true, 1, 0}, // the first sound counts, not as local
        {4, 2, false, 0, 0}, // a resume
        {0, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        online = c.online;
        // The manager lives through the whole table, so each case compares the growth of the
        // counters and not their totals. The sums are used again further down: the table leaves 2
        // plays, 1 of them local.
        const int plays = play->playSongCount();
        const int local = play->localPlaySongCount();
        state(c.pre, c.cur);
        EXPECT_EQ(play->playSongCount() - plays, c.plays) << c.pre << "->" << c.cur;
        EXPECT_EQ(play->localPlaySongCount() - local, c.local) << c.pre << "->" << c.cur;
    }
    ASSERT_TRUE(waitForReports("/Mobile/MobileStat.aspx", 0)); // no configuration: no monitor address

    // Nine more plays make eleven; the tick tries the refused report once and saves.
    for (int k = 0; k < 9; ++k)
        state(3, 2);
    // The nine plays from state 3 to 2 are local ones, as in the first case, so the tick should
    // save 2 + 9 = 11 plays and 1 + 9 = 10 local ones.
    clock->advance(PlayStatisticMgr::kSaveIntervalMs);
    EXPECT_EQ(play->playNumAssistance(), 0);
    EXPECT_EQ(play->playSongCount(), 11) << "the report is refused, the counts stay";
    EXPECT_EQ(ConfigProtocol::playNum(), 11);
    EXPECT_EQ(ConfigProtocol::localPlayNum(), 10);
    // The background report with a refused report changes nothing.
    play->sendPlayStatistic();
    EXPECT_EQ(play->playSongCount(), 11);

    // The play clock: from the first progress to the latest, pauses included; negative ignored.
    play->setAssistPlayStartTime(0);
    // The first progress starts the play clock. The one at 30 s carries a negative position and
    // must neither move the start nor end the measurement. The last comes 100 s later, giving 30 +
    // 100 = 130 s. The positions 1 and 5 play no part in the sum.
    progress(1);
    clock->advance(30000);
    progress(-1);
    clock->advance(100000);
    progress(5);
    EXPECT_DOUBLE_EQ(play->totalPlayTime(), 130.0);
    // Removes the source while the captured flag still exists; a later call through it would read
    // a variable that is gone.
    PlayStatisticMgr::setIsPlayOnlineSource(nullptr);
}

// The save timer belongs to its manager: it goes with it whatever clock is current then (a test
// that swaps the clock in between left it to fire on the freed manager).
TEST_F(ReportersTest, PlayStatisticsSaveTimerEndsWithItsManager)
{
    // Starts without a manager, so that the timer count taken next holds no save timer and the new
    // manager's timer shows as exactly one more.
    PlayStatisticMgr::resetInstance();
    const int before = clock->pendingTimers();
    PlayStatisticMgr::shareInstance()->setPlaySongCount(1);
    ASSERT_EQ(clock->pendingTimers(), before + 1);
    // The save timer is pending on the fixture's clock while another clock becomes current. The
    // reset that follows must therefore cancel it on the clock it was started on, not on the one
    // it finds.
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    PlayStatisticMgr::resetInstance();
    platform::Clock::setInstance(clock);
    EXPECT_EQ(clock->pendingTimers(), before);
    // A second check on the effect: two save intervals pass on the first clock, and the stored
    // number must not change.
    const int saved = ConfigProtocol::playNum();
    clock->advance(2 * PlayStatisticMgr::kSaveIntervalMs);
    EXPECT_EQ(ConfigProtocol::playNum(), saved) << "a timer of the freed manager ran";
}

TEST_F(ReportersTest, PlayLogEntryIsSignedJsonWithEscapes)
{
    PlayMusicRecord local;
    local.stream = 1;
    // Stream 1 marks this record as local, so it must leave no post behind. It is written first so
    // that the single post counted later can only come from the second record.
    offMain([&] { AccountRecordModel().writePlayMusicRecord(local); });

    PlayMusicRecord record = PlayMusicRecord::fromPlayLog({{"hash", "abc"},
                                                           {"fn", QStringLiteral("周 - 歌")},
                                                           {"bitrate", 128},
                                                           {"stream", 3},
                                                           {"pt", 25},
                                                           {"source", QStringLiteral("乐库")}});
    offMain([&] { AccountRecordModel().writePlayMusicRecord(record); });
    // The sink is read without waiting, so this relies on the post being finished by the time
    // offMain returns.
    const auto posts = sink->reportsTo("/log/play/");
    ASSERT_EQ(posts.size(), 1u) << "a local play is not logged";
    const QUrlQuery form(QString::fromStdString(posts.at(0).body));
    const QString text = form.queryItemValue("data", QUrl::FullyDecoded);
    // The escapes are checked in the raw text, because parsing the JSON would turn them back into
    // characters and hide whether they were there. Lower-casing accepts hex digits of either case:
    // 周 is 5468 and 歌 is 6b4c.
    EXPECT_TRUE(text.toLower().contains(QStringLiteral("\"fn\":\"\\u5468 - \\u6b4c\""))) << text.toStdString();
    const QJsonObject entry = QJsonDocument::fromJson(text.toUtf8()).object();
    // Each key must be present except ext, which may be missing from the entry.
    for (const char* key : {"pid", "vt", "kid", "ct", "cid", "mid", "ver", "nb", "net", "hash", "fn", "bitrate",
                            "fb", "ext", "size", "flag", "source", "pt", "stream", "k"})
        EXPECT_TRUE(entry.contains(QLatin1String(key)) || QLatin1String(key) == QLatin1String("ext")) << key;
    EXPECT_EQ(entry.value("fn").toString(), QStringLiteral("周 - 歌"));
    EXPECT_EQ(entry.value("pid").toInt(), 2);
    EXPECT_EQ(entry.value("net").toInt(), 2);
    // The time is read back from the entry itself, since the digest covers it and the test can't
    // know it beforehand.
    EXPECT_EQ(entry.value("k").toString(),
              NSStringMD5::md5("20abc" + entry.value("ct").toString() + "zelvanorte7281"));
}

TEST_F(ReportersTest, UserLifeReportsWaitForTheInstallTime)
{
    configure();
    const auto mgr = StatisticMgr::statisticMgr();
    // No install time is stored yet, so the three reports must be held until the server's time
    // arrives, and they must share one request for it instead of asking three times.
    mgr->sendUserLifeInfo(1);
    mgr->sendUserLifeInfo(2);
    mgr->sendUserLifeInfo(3);
    ASSERT_TRUE(waitForReports("/lifecycle/", 3));
    EXPECT_EQ(sink->reportsTo("/lifecycle/servertime.aspx").size(), 1u) << "one install-time request";
    QStringList actions;
    for (const auto& r : sink->reportsTo("/lifecycle/")) {
        // Each held report has to carry the time from the server's reply, which shows that the
        // address is built after the reply and not when the report is queued.
        const QUrlQuery q(QString::fromStdString(r.query));
        actions.append(q.queryItemValue("action"));
        EXPECT_EQ(q.queryItemValue("installtime", QUrl::FullyDecoded), QLatin1String(ReportSink::kServerTime));
        EXPECT_EQ(q.queryItemValue("installtype"), "2");
    }
    actions.sort(); // queued in this order; jobs run side by side
    EXPECT_EQ(actions, QStringList({"1", "2", "3"}));
    EXPECT_EQ(ConfigProtocol::installTime(), QLatin1String(ReportSink::kServerTime));
    // The signature covers the action, not the install time.
    EXPECT_EQ(UserLifeStatistic::reportUrl(1, "a").section("md5=", 1), UserLifeStatistic::reportUrl(1, "b").section("md5=", 1));
    EXPECT_NE(UserLifeStatistic::reportUrl(1, "a").section("md5=", 1), UserLifeStatistic::reportUrl(2, "a").section("md5=", 1));
}

TEST_F(ReportersTest, DailyCounterBody)
{
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    // The counter reaches SQL through these installed functions, so they must be in place before
    // its instance is made. A query without a result set becomes an empty list, which the caller
    // reads as no rows.
    StatisticDatabase::install({
        [](const QString& sql) { return DataPersistenceFactory::dataPersistence()->executeUpdate(sql); },
        [](const QString& sql) {
            const auto r = DataPersistenceFactory::dataPersistence()->executeQuery(sql);
            return r ? r->rows() : QList<QVariantMap>();
        },
    });
    configure("<useractionsample>100</useractionsample>", true);
    const auto counter = UserActionStatistic::userActionStatistic();
    ASSERT_TRUE(counter->isDBListExist());
    // Type 999 gets no entry in the body below, which holds 101 and 260 only. 101 is raised twice
    // to show a count above one, and 260 does not fit in one byte, which shows the byte order of
    // the type.
    counter->actionTimesIncrease(999);
    counter->actionTimesIncrease(101);
    counter->actionTimesIncrease(101);
    counter->actionTimesIncrease(260);
    EXPECT_EQ(counter->times(101), 2);
    // The settings' user id as its integer value: one past the range reads as its end.
    ConfigProtocol::setUserId(QStringLiteral("3000000000"));
    counter->sendUserActionStatistic();
    ASSERT_TRUE(waitForReports("/useraction/"));
    const QByteArray body = QByteArray::fromStdString(sink->reportsTo("/useraction/").at(0).body);
    // 28 bytes of header and two entries of 5 bytes each make 38.
    ASSERT_EQ(body.size(), 38);
    // The user id is four bytes, low byte first: ffffff7f reads as 2147483647, the largest signed
    // 32-bit value, because 3000000000 lies beyond it.
    EXPECT_EQ(body.left(7), QByteArray::fromHex("2000" "ffffff7f" "01"));
    EXPECT_EQ(body.at(9), 0) << "the first body of the process";
    EXPECT_EQ(body.mid(12, 16), QByteArray::fromHex(NSStringMD5::md5(QLatin1String(kDevice)).toLatin1()));
    // Each entry is a two-byte type, a two-byte count and a one-byte flag, low bytes first. 6500
    // 0200 01 is type 101, twice, first report of the day; 0401 0100 01 is type 260 (0x0104),
    // once, also first.
    EXPECT_EQ(body.mid(28), QByteArray::fromHex("650002000104010100" "01"));

    counter->actionTimesIncrease(101);
    counter->sendUserActionStatistic();
    ASSERT_TRUE(waitForReports("/useraction/", 2));
    const QByteArray later = QByteArray::fromStdString(sink->reportsTo("/useraction/").at(1).body);
    // Byte 9 goes up with each body sent. The second body has a single entry with count 1, so the
    // first report took its counts away, and types without a new action are left out.
    EXPECT_EQ(later.at(9), 1);
    EXPECT_EQ(later.mid(28), QByteArray::fromHex("6500010000")) << "the same day: not new";
    // The counter goes before the database, because its SQL functions look the database up at each
    // call.
    UserActionStatistic::resetInstance();
    DataPersistenceFactory::reset();
}

// Every commit waits for the disk, on a slow one for seconds, and the quit waits for the thread
// that commits: the daily counter's first start gives every type its row in one commit, and a
// new day's report sets all their flags in one commit.
TEST_F(ReportersTest, TheDailyCountersRowsAreWrittenTogether)
{
    const CountedSyncs disk;
    // Looks the database up at each call, so the functions installed below hold none themselves
    // and the reset at the end can really close it.
    const auto db = [] { return DataPersistenceFactory::dataPersistence(); };
    db()->initDataPersistence();
    StatisticDatabase::install({
        [db](const QString& sql) { return db()->executeUpdate(sql); },
        [db](const QString& sql) {
            const auto r = db()->executeQuery(sql);
            return r ? r->rows() : QList<QVariantMap>();
        },
        [db](const std::function<void()>& steps) {
            // Runs the given steps inside one transaction, so that the updates they issue reach
            // the disk with a single commit. Returning true lets the transaction commit.
            return db()->runInTransaction([&steps](SqliteConnection&) {
                steps();
                return true;
            });
        },
    });
    configure("<useractionsample>100</useractionsample>", true);
    // Read after the database is open and the configuration stored, so that their syncs don't
    // count towards the rows.
    const int before = disk.syncs();
    const auto counter = UserActionStatistic::userActionStatistic();
    const int filled = disk.syncs();
    counter->actionTimesIncrease(101);
    counter->sendUserActionStatistic();
    ASSERT_TRUE(waitForReports("/useraction/"));
    const int updated = disk.syncs();
    const auto rows = StatisticDatabase::executeQuery(QStringLiteral("SELECT count(*) AS N FROM UserAction_1"));
    // Confirms that the 59 rows really were written; without it, a counter that wrote nothing
    // would also pass the sync limits below.
    EXPECT_EQ(rows.value(0).value(QStringLiteral("N")).toInt(), 59);
    // One commit may sync more than once, so up to 3 are allowed. A commit for each of the 59 rows
    // would go far beyond that.
    EXPECT_LE(filled - before, 3) << "a commit for each row";
    EXPECT_LE(updated - filled, 3) << "a commit for each row";
    UserActionStatistic::resetInstance();
    DataPersistenceFactory::reset(); // closed while the counting disk it was opened through lives
}

TEST_F(ReportersTest, BugTextKeptWithoutNetworkAndSentLater)
{
    configure();
    env->connected = false;
    // Without a network the name and the text go to the settings instead of the service,
    // unchanged, markup and ampersand included.
    ErrorStatistic().sendtErr(QStringLiteral("Boom<br>why & how"), QStringLiteral("Boom"));
    EXPECT_EQ(ConfigProtocol::getErroName(), QStringLiteral("Boom"));
    EXPECT_EQ(ConfigProtocol::getErrocontent(), QStringLiteral("Boom<br>why & how"));
    settle();
    EXPECT_TRUE(sink->reports().empty());

    env->connected = true;
    // Sends the kept text again, as a later run would, with both arguments taken from the
    // settings.
    offMain([] { ErrorStatistic().sendtErr(ConfigProtocol::getErrocontent(), ConfigProtocol::getErroName()); });
    ASSERT_EQ(sink->reportsTo("/phone_bug_post.php").size(), 1u);
    const QUrlQuery form(QString::fromStdString(sink->reportsTo("/phone_bug_post.php").at(0).body));
    // The text contains an ampersand, which would end the form field early if it were not encoded;
    // getting it back whole shows that it was.
    EXPECT_EQ(form.queryItemValue("content1", QUrl::FullyDecoded), QStringLiteral("Boom<br>why & how"));
    EXPECT_EQ(form.queryItemValue("networkType", QUrl::FullyDecoded), QStringLiteral("wify"));
    // The kept text is cleared after the successful post, so it isn't sent again. A separate crash
    // report follows by the queue, hence the wait.
    EXPECT_TRUE(ConfigProtocol::getErroName().isEmpty());
    ASSERT_TRUE(waitForReports("/statistic/key/crash2"));
    EXPECT_NE(sink->reportsTo("/statistic/key/crash2").at(0).body.find("&type=1001&"), std::string::npos);
}
