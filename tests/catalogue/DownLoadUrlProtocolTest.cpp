/*
 * Checks how song addresses are looked up at the tracker: which hash and command are sent, how the
 * key is made, and which replies count as an answer. Each test sets a reply on the fake service,
 * runs the lookup off the main thread and then inspects the result or the recorded request. The
 * service address, the quality and the salt are process-wide settings, so the fixture redirects
 * the address and resets the caches before each test.
 */
#include "catalogue/DownLoadUrlProtocol.h"

#include "foundation/CodePage.h"
#include "foundation/NSStringMD5.h"
#include "library/SongInfo.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/GrownReplies.h"
#include "support/OffMain.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// The HTTP client's thread ends with the tests, before the process tears its statics down.
class HttpClientShutdown : public ::testing::Environment {
public:
    void TearDown() override { HttpSharedQueue::shutdown(); }
};
// Initialising this static registers the environment before the tests run. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const auto* const g_httpShutdown = ::testing::AddGlobalTestEnvironment(new HttpClientShutdown);


class SongTrackerLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceHost::setOverride(service.baseUrl());
        CdnProtocol::reset();
        // Drops cached settings, so a value written by an earlier test, such as the salt, is not
        // carried into this one.
        ConfigProtocol::resetCache();
    }
    // The fake service goes away with the fixture, so its address must not stay in force for later
    // tests.
    void TearDown() override { ServiceHost::setOverride(QString()); }

    void answer(const QByteArray& body)
    {
        FakeService::Reply reply = FakeService::Reply::json(body);
        // Asks for a fresh connection per lookup, so no lookup depends on one kept open by an
        // earlier lookup.
        reply.headers.insert("Connection", "close");
        service.route(QStringLiteral("GET"), QStringLiteral("/i/"), reply);
    }
    // Sets both values so that the result does not depend on the kind of network the test machine
    // reports.
    void setQuality(int q)
    {
        ConfigProtocol::setUserTryListenQualityInWIFI(q);
        ConfigProtocol::setUserTryListenQualityIn3G(q);
    }
    // Needs at least one recorded request, since last() must not be called on an empty list.
    FakeService::Request lastLookup() const { return service.requestsTo(QStringLiteral("/i/")).last(); }

    TempHome home;
    FakeService service;
};

// The reply is read up to each bound its reader takes and is no answer one step past any; one past
// the bytes stops its transfer there.
TEST_F(SongTrackerLookup, AReplyIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    SongInfo song;
    song.setStrFileHash(QStringLiteral("FILE"));
    for (const GrownReply& grown : grownReplies(R"({"status":1,"url":"http://x/a.mp3"})", JsonReply::kSmall)) {
        answer(grown.body);
        const auto read = offMain([&] { return DownLoadUrlProtocol::tryListenSongInfo(song); });
        // An absent answer becomes an empty map and so an empty address, which lets one comparison
        // serve both outcomes.
        EXPECT_EQ(read.value_or(QVariantMap()).value(QStringLiteral("url")).toString(),
                  grown.withinBounds ? QStringLiteral("http://x/a.mp3") : QString())
            << grown.name;
    }
}

struct QualityCase {
    int quality;
    const char* superHash;
    const char* cmd;
    const char* hash;
};

TEST_F(SongTrackerLookup, listeningLookupChoosesHashAndCommandByQuality)
{
    // The quality decides the command, and the hash follows separately. Quality 3 sends command 4
    // with the super hash, but if that is blank or empty the file hash goes out while the command
    // stays 4. The value 7 behaves like 1: command 3 and the file hash.
    const QualityCase cases[] = {
        {1, "SUPER", "3", "FILE"}, {2, "SUPER", "4", "FILE"}, {3, "SUPER", "4", "SUPER"},
        {3, "   ", "4", "FILE"},   {3, "", "4", "FILE"},      {7, "SUPER", "3", "FILE"},
    };
    answer(R"({"status":1,"url":"http://x/a.mp3"})");
    for (const QualityCase& c : cases) {
        setQuality(c.quality);
        SongInfo song;
        song.setStrFileHash(QStringLiteral("FILE"));
        song.setSuperMp3Hash(QString::fromLatin1(c.superHash));
        ASSERT_TRUE(offMain([&] { return DownLoadUrlProtocol::tryListenSongInfo(song); })) << c.quality;
        const FakeService::Request r = lastLookup();
        EXPECT_EQ(r.query.value("cmd"), c.cmd) << c.quality << c.superHash;
        EXPECT_EQ(r.query.value("hash"), c.hash) << c.quality << c.superHash;
        // The key is made from the hash that was really sent, so it changes along with the choice
        // between the two.
        EXPECT_EQ(r.query.value("key"), NSStringMD5::md5(QString::fromLatin1(c.hash) + "vormelt"));
        EXPECT_EQ(r.query.value("pid"), "3");
        EXPECT_EQ(r.query.value("authType"), "1");
        // The parameter must be there and be empty; checking the value alone would also pass if it
        // were missing.
        EXPECT_TRUE(r.query.contains("uid") && r.query.value("uid").isEmpty());
        EXPECT_TRUE(r.headers.value("user-agent").endsWith(QLatin1String("-Undefined")));
    }
}

TEST_F(SongTrackerLookup, addressKeepsItsParametersInOrderOnTheConfiguredBase)
{
    // The %1 is filled with the key for "AB". Comparing the whole text fixes the order of the
    // parameters, which the parsed queries elsewhere do not show.
    EXPECT_EQ(DownLoadUrlProtocol::requestURL(4, QStringLiteral("AB")),
              service.url(QStringLiteral("/i/?cmd=4&pid=3&authType=1&hash=AB&key=%1&uid="))
                  .arg(NSStringMD5::md5(QStringLiteral("ABvormelt"))));
}

TEST_F(SongTrackerLookup, aHashWithQueryCharactersStaysOneValue)
{
    // Unescaped, the & would start a second uid, %2B would decode to a plus sign, and the # would
    // cut off the rest of the address as a fragment.
    const QString hash = QStringLiteral("A&uid=7%2B #");
    answer(R"({"status":1})");
    offMain([&] { return DownLoadUrlProtocol::downloadSongInfo(hash, true); });
    offMain([&] { return DownLoadUrlProtocol::reDownUrl(hash); });
    for (const FakeService::Request& r : service.requestsTo(QStringLiteral("/i/"))) {
        EXPECT_EQ(r.query.value("hash"), hash);
        EXPECT_EQ(r.query.value("key"), NSStringMD5::md5(hash + "vormelt"));
        EXPECT_TRUE(r.query.value("uid").isEmpty());
    }
    // Makes sure that both calls reached the service; the loop above would also pass on an empty
    // list.
    EXPECT_EQ(service.requestsTo(QStringLiteral("/i/")).size(), 2);
}

TEST_F(SongTrackerLookup, saltIsASettingWithTheBuiltInDefault)
{
    answer(R"({"status":1})");
    offMain([] { return DownLoadUrlProtocol::downloadSongInfo(QStringLiteral("H"), true); });
    EXPECT_EQ(lastLookup().query.value("key"), NSStringMD5::md5(QStringLiteral("Hvormelt")));
    // Written between two lookups, so the second shows that the salt is read anew for each
    // request.
    ConfigProtocol::writeConfig(QStringLiteral("pepper"), QLatin1String(DownLoadUrlProtocol::kSaltKey));
    offMain([] { return DownLoadUrlProtocol::downloadSongInfo(QStringLiteral("H"), false); });
    EXPECT_EQ(lastLookup().query.value("key"), NSStringMD5::md5(QStringLiteral("Hpepper")));
    EXPECT_EQ(lastLookup().query.value("cmd"), "3");
}

struct StatusCase {
    const char* body;
    bool listenAnswers;
    bool downloadAnswers;
};

TEST_F(SongTrackerLookup, eachLookupTestsTheStatusItsOwnWay)
{
    // Listening accepts only status 1, as a number or as text. Downloading refuses only the text
    // "0" and unreadable replies: the number 0 and a missing status still give an answer.
    const StatusCase cases[] = {
        {R"({"status":1,"url":"u"})", true, true},
        {R"({"status":"1","url":"u"})", true, true},
        {R"({"status":0,"url":"u"})", false, true},
        {R"({"status":"0","url":"u"})", false, false},
        {R"({"url":"u"})", false, true},
        {"not json", false, false},
        {"", false, false},
    };
    SongInfo song;
    song.setStrFileHash(QStringLiteral("H"));
    for (const StatusCase& c : cases) {
        answer(c.body);
        EXPECT_EQ(offMain([&] { return DownLoadUrlProtocol::tryListenSongInfo(song); }).has_value(), c.listenAnswers)
            << c.body;
        EXPECT_EQ(offMain([] { return DownLoadUrlProtocol::downloadSongInfo(QStringLiteral("H"), false); }).has_value(),
                  c.downloadAnswers)
            << c.body;
    }
}

TEST_F(SongTrackerLookup, aLongReplyIsReadWholeAndDecodedFromGb18030)
{
    // One Chinese character and 1100 letters push the body past 1024 bytes. The character is
    // encoded differently in GB18030 and UTF-8, so decoding with the wrong one would change the
    // title.
    const QString title = QStringLiteral("歌") + QString(1100, QLatin1Char('x'));
    const QByteArray body = *CodePage::encode(
        QStringLiteral(R"({"status":1,"url":"http://x/a.mp3","extName":"%1"})").arg(title), CodePage::kGb18030);
    // Guards the test itself: a shorter body would no longer show that a long reply is read whole.
    ASSERT_GT(body.size(), 1024);
    answer(body);
    SongInfo song;
    song.setStrFileHash(QStringLiteral("H"));
    const auto reply = offMain([&] { return DownLoadUrlProtocol::tryListenSongInfo(song); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("extName").toString(), title);
}

TEST_F(SongTrackerLookup, noAnswerWhenTheTrackerCannotBeReached)
{
    // Port 1 on the local machine is used as an address where no server is expected to listen.
    ServiceHost::setOverride(QStringLiteral("http://127.0.0.1:1"));
    SongInfo song;
    song.setStrFileHash(QStringLiteral("H"));
    EXPECT_FALSE(offMain([&] { return DownLoadUrlProtocol::tryListenSongInfo(song); }));
    EXPECT_FALSE(offMain([] { return DownLoadUrlProtocol::downloadSongInfo(QStringLiteral("H"), true); }));
}

TEST_F(SongTrackerLookup, renewalOfASongRecordGoesThroughTheTracker)
{
    // Connects song records with the tracker lookup; changeSongURLForListen below relies on it.
    DownLoadUrlProtocol::installSongURLServices();
    // Quality 1 uses the file hash, the only one this song has.
    setQuality(1);
    answer(
        R"({"status":1,"url":"http://x/new.m4a","fileSize":4000,"bitRate":128000,"extName":"m4a","timeLength":200})");
    auto song = std::make_shared<SongInfo>();
    song->setStrFileHash(QStringLiteral("H"));
    // Runs on a thread of its own like the other lookups; join makes sure that the song is
    // complete before it is read.
    std::thread([&] { song->changeSongURLForListen(); }).join();
    EXPECT_EQ(song->songURL(), QStringLiteral("http://x/new.m4a"));
    EXPECT_EQ(song->duration(), 200);
    // The reply gives 128000 and the record holds 128, so the value is divided by 1000; the length
    // of 200 is taken over unchanged.
    EXPECT_EQ(song->bitrate(), 128);
}

} // namespace
