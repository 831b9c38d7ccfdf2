/*
 * Covers the addresses, keys, reply parsers and tracker lookups of MVProtocol, plus the conversion
 * of a song into a video entry. The first tests work on strings alone. The TrackerLookup fixture
 * points the service host at a local fake server, sets up storage in a temporary home and keeps
 * one video, so that real lookups can be followed through to what they store or remove. A reply
 * has to be routed before the lookup that needs it.
 */
#include "ScriptedConfig.h"
#include "TestPicture.h"
#include "support/FakeService.h"
#include "support/OffMain.h"
#include "support/TempHome.h"

#include "catalogue/MVProtocol.h"
#include "foundation/NSStringMD5.h"
#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/MVManager.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"

#include <QUrl>

#include <future>

#include <gtest/gtest.h>

namespace {

TEST(MVProtocolTest, Addresses)
{
    ScriptedConfig config;
    TempHome home;
    // The salts in the keys below are settings, so cached values are cleared before the expected
    // defaults are compared.
    ConfigProtocol::resetCache();
    EXPECT_EQ(MVProtocol::requestURL(2, 20, 5), "http://svc/new/app/i/mv.php?cmd=100&classid=5&page=2&pagesize=20");
    EXPECT_EQ(MVProtocol::MVCheckUrl(), "http://svc/new/app/i/mv.php");

    // The key is the MD5 of the hash followed directly by the salt.
    const QString key = NSStringMD5::md5("AbC1plerifstanex");
    EXPECT_EQ(MVProtocol::TrackerMvUrlWithHashStr("AbC1"),
              "http://svc/interface/index/cmd=100&hash=AbC1&key=" + key + "&pid=3&ext=mp4");
    // Letter case counts: abc1 and AbC1 give different keys, so a hash must not be changed in case
    // before its key is made.
    EXPECT_NE(MVProtocol::key("abc1", "plerifstanex"), key);
    EXPECT_TRUE(MVProtocol::TrackerMvUrlWithHashStr(QString()).isNull());
    // Several hashes are joined without a separator, "aa" and "bb" becoming "aabb", and the key is
    // made over that joined text.
    EXPECT_EQ(MVProtocol::TrackerMvUrlWithHashArray({"aa", "bb"}),
              "http://svc/interface/index/cmd=101&hash=aabb&key=" + NSStringMD5::md5("aabbplerifstanex")
                  + "&pid=3&ext=mp4");
    // The image address uses a different salt from the tracker address and is an ordinary query
    // with the key at its end.
    EXPECT_EQ(MVProtocol::TrackerMvImgUrlWithHashStr("h1"),
              "http://svc/new/app/i/mv.php?cmd=102&hash=h1&width=156&height=104&key="
                  + NSStringMD5::md5("h1quarntelabfix"));
    // A hash that would add parameters is escaped; the key covers the hash as given.
    EXPECT_EQ(MVProtocol::TrackerMvUrlWithHashStr("h&pid=9"),
              "http://svc/interface/index/cmd=100&hash=h%26pid%3D9&key=" + NSStringMD5::md5("h&pid=9plerifstanex")
                  + "&pid=3&ext=mp4");
}

TEST(MVProtocolTest, SaltsAreSettings)
{
    ScriptedConfig config;
    TempHome home;
    ConfigProtocol::resetCache();
    // Two separate settings replace the two salts: the first changes the keys of tracker
    // addresses, the second those of image addresses.
    ConfigProtocol::writeConfig(QStringLiteral("other"), CatalogueConfig::kMvTrackerSaltKey);
    ConfigProtocol::writeConfig(QStringLiteral("user"), CatalogueConfig::kUserServiceSaltKey);
    EXPECT_TRUE(MVProtocol::TrackerMvUrlWithHashStr("x").contains("key=" + NSStringMD5::md5("xother")));
    EXPECT_TRUE(MVProtocol::TrackerMvImgUrlWithHashStr("x").endsWith("key=" + NSStringMD5::md5("xuser")));
    // Drops the changed salts from the cache, which would otherwise outlast this test.
    ConfigProtocol::resetCache();
}

TEST(MVProtocolTest, ListReplies)
{
    const char* body = R"({"status": %1, "error": "e", "data": [{"imgurl": "i", "singer": "S",
        "filename": "S - T", "hash": "h", "publishtime": "p", "description": "d", "track": 3}]})";
    // The list parser refuses status 0 outright and its error text is not handed on, whereas the
    // tracker parser further down returns a result for the same status.
    EXPECT_FALSE(MVProtocol::TokenData(QString(body).arg(0).toUtf8()));
    auto r = MVProtocol::TokenData(QString(body).arg(1).toUtf8());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->MVListItems.size(), 1);
    const MVList& mv = *r->MVListItems[0];
    EXPECT_EQ(mv.filename, "S - T");
    EXPECT_EQ(mv.publishtime, "p");
    EXPECT_EQ(mv.description, "d");
    // The reply says track 3, but the list parser does not take that field over, so it stays 0.
    EXPECT_EQ(mv.track, 0);
    EXPECT_FALSE(MVProtocol::TokenData(""));

    // A check reply has its fields at the top level rather than in a data array, so it yields a
    // single item; its filename ends up in songname.
    auto check = MVProtocol::TokenCheckData(R"({"status": 1, "filename": "F", "hash": "h", "type": 2, "track": "1"})");
    ASSERT_TRUE(check);
    ASSERT_EQ(check->MVInfoItems.size(), 1);
    EXPECT_EQ(check->MVInfoItems[0]->songname, "F");
    EXPECT_EQ(check->MVInfoItems[0]->track, 1);
    EXPECT_FALSE(MVProtocol::TokenCheckData(R"({"status": 0})"));
}

TEST(MVProtocolTest, TrackerReplies)
{
    // Singer, track and type stand once beside mvdata and are copied into both variants, which is
    // why the hd entry has track 2 without naming it itself.
    auto r = MVProtocol::TockenMVData(R"({"status": 0, "error": "x", "imgurl": "i", "singer": "S",
        "songname": "T", "track": 2, "type": "1", "mvdata": {
            "sd": {"hash": "s1", "filesize": 100, "timelength": 200, "bitrate": "300", "downurl": "u1"},
            "hd": {"hash": "h1", "downurl": "u2"}}})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    ASSERT_TRUE(r->info);
    ASSERT_TRUE(r->info_hd);
    EXPECT_EQ(r->info->clarity, "sd");
    EXPECT_EQ(r->info->mvhash, "s1");
    EXPECT_EQ(r->info->bitrate, 300);
    EXPECT_EQ(r->info->singer, "S");
    EXPECT_EQ(r->info->type, 1);
    EXPECT_EQ(r->info_hd->clarity, "hd");
    EXPECT_EQ(r->info_hd->downurl, "u2");
    EXPECT_EQ(r->info_hd->track, 2);

    // An empty object and a value that is no object both mean the variant is absent; the reply
    // itself still parses.
    auto none = MVProtocol::TockenMVData(R"({"mvdata": {"sd": {}, "hd": "x"}})");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->info);
    EXPECT_FALSE(none->info_hd);
}

// Gives each test a fake service and a temporary home with one kept video, "kept.mp4" under the
// hash ABC. The members are constructed before SetUp runs, so the home exists before storage is
// initialised.
struct TrackerLookup : ::testing::Test {
    ScriptedConfig config;
    TempHome home;
    FakeService service;
    void SetUp() override
    {
        // Comes before any address is built: trackerPath and the lookups both derive from this
        // host, and must agree for a route to be hit.
        CatalogueConfig::setServiceHost(service.baseUrl());
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        fileengine::InitPath();
        ASSERT_TRUE(MVManager::createList("kept.mp4", "ABC"));
    }
    // Runs before the members are destroyed, so the queue is shut down and storage reset while the
    // fake service and the temporary home still exist.
    void TearDown() override
    {
        HttpSharedQueue::shutdown();
        DataPersistenceFactory::reset();
    }
    // The tracker's address has no query: the hash and key are part of the path.
    QString trackerPath(const QString& hash) const { return QUrl(MVProtocol::TrackerMvUrlWithHashStr(hash)).path(); }
    // Tests route the same hash repeatedly and rely on the newest reply being the one served.
    void answer(const QString& hash, const FakeService::Reply& reply)
    {
        service.route("GET", trackerPath(hash), reply);
    }
    // MVHash gives a null string once the video's entry is gone.
    bool kept() const { return !MVManager::MVHash("kept.mp4").isNull(); }
};

TEST_F(TrackerLookup, ChoosesStandardDefinitionFirst)
{
    // The hd variant is chosen when it stands alone; as soon as sd is present it wins.
    const struct {
        const char* mvdata;
        const char* clarity;
    } cases[] = {
        {R"({"hd": {"hash": "h"}})", "hd"},
        {R"({"sd": {"hash": "s"}})", "sd"},
        {R"({"sd": {"hash": "s"}, "hd": {"hash": "h"}})", "sd"},
    };
    for (const auto& c : cases) {
        answer("ABC", FakeService::Reply::json(QString(R"({"status": 1, "mvdata": %1})").arg(c.mvdata).toUtf8()));
        const auto info = offMain([] { return MVProtocol::TrackerMvInfo("ABC"); });
        ASSERT_TRUE(info) << c.mvdata;
        EXPECT_EQ(info->clarity, c.clarity);
    }
    EXPECT_TRUE(kept());
    EXPECT_EQ(trackerPath("ABC"),
              "/interface/index/cmd=100&hash=ABC&key=" + NSStringMD5::md5("ABCplerifstanex") + "&pid=3&ext=mp4");
    // Three lookups of one hash cause three requests, so an earlier answer is not reused.
    EXPECT_EQ(service.requestCount(trackerPath("ABC")), 3);
}

TEST_F(TrackerLookup, KeptVideosStayUnlessTheTrackerOffersNoVariant)
{
    // A server error, a body cut short and an empty body say nothing about the video, so it stays.
    // A complete reply with status 1 whose variants are empty removes it. That case must stay
    // last, because the video is created once in SetUp and the loop does not put it back.
    const struct {
        FakeService::Reply reply;
        bool keptAfter;
    } cases[] = {
        {FakeService::Reply::text("<html>busy</html>", 502), true},
        {FakeService::Reply::json(R"({"status": 1, "mvdata": {"sd": {"ha)"), true},
        {FakeService::Reply::json(""), true},
        {FakeService::Reply::json(R"({"status": 1, "mvdata": {"sd": {}}})"), false},
    };
    for (const auto& c : cases) {
        // Asks with lower case although the video was kept under ABC, so the removal has to match
        // hashes whatever their case.
        answer("abc", c.reply);
        EXPECT_FALSE(offMain([] { return MVProtocol::TrackerMvInfo("abc"); }));
        EXPECT_EQ(kept(), c.keptAfter) << c.reply.body.constData();
    }
}

TEST_F(TrackerLookup, ThumbnailIsCachedUnderItsHash)
{
    service.route("GET", "/new/app/i/mv.php", FakeService::Reply::text(pngBytes(3)));
    const QImage image = offMain([] { return MVProtocol::TrackerMVImgUrl("HashX"); });
    EXPECT_EQ(image.size(), QSize(3, 3));
    // The lookup was made for "HashX", but the file is found under the hash in lower case.
    EXPECT_TRUE(fileengine::isMxImageFileExist("hashx"));
    EXPECT_EQ(service.requestsTo("/new/app/i/mv.php")[0].query.value("cmd"), "102");
}

TEST_F(TrackerLookup, ThumbnailThatIsNoPictureIsNotCached)
{
    // A body that does not decode as a picture gives a null image and must leave no file behind
    // under that hash.
    service.route("GET", "/new/app/i/mv.php", FakeService::Reply::text("not found", 404));
    EXPECT_TRUE(offMain([] { return MVProtocol::TrackerMVImgUrl("HashY"); }).isNull());
    EXPECT_FALSE(fileengine::isMxImageFileExist("hashy"));
}

TEST(MVProtocolTest, SongToVideo)
{
    SongInfo song;
    // The name is split at " - ": the first part is the singer, the second the title, and the
    // third is dropped.
    song.setFileName("Singer - Title - Live");
    song.setStr_mvhash("mh");
    song.setStr_mvimg("mi");
    const auto mv = MVProtocol::convertToMVList(song);
    EXPECT_EQ(mv->singer, "Singer");
    EXPECT_EQ(mv->filename, "Title");
    EXPECT_EQ(mv->hash, "mh");
    EXPECT_EQ(mv->imgurl, "mi");
    // Without a separator there is no title part, and filename is null instead of the whole name.
    song.setFileName("Alone");
    EXPECT_TRUE(MVProtocol::convertToMVList(song)->filename.isNull());
}

} // namespace
