/*
 * Checks the text, links and pictures that go into a song or list share. WeiBoSendData is a
 * process-wide record that each share fills in, taking its extra line from the stored server
 * configuration, while SongModel makes blocking look-ups against the fake or demo service. Those
 * look-ups run on a worker thread through offMain while the main thread keeps processing events.
 * The record and the share statistics outlive a test, so the fixture resets them.
 */
#include "ShareFixture.h"
#include "ShareRoutes.h"

#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/fileengine.h"
#include "platform/NotificationCenter.h"
#include "share/GlobalStringItems.h"
#include "share/SongModel.h"
#include "share/WeiBoSendData.h"
#include "statistic/UserActionStatistic.h"

#include <QBuffer>
#include <QFile>
#include <QUrlQuery>

#include <future>

namespace {

// The title doubles as the file name. The duration of 215.7 seconds turns up in the try-listen
// link as timelen=215700.
SongInfoPtr songOf(const QString& title, const QString& hash)
{
    auto song = std::make_shared<SongInfo>();
    song->setMusictitle(title);
    song->setFileName(title);
    song->setStrFileHash(hash);
    song->setDuration(215.7);
    return song;
}

// JPEG is lossy, so the tests recognise this picture by its 16 by 16 size, not by its pixels.
QByteArray jpeg(Qt::GlobalColor colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

class ShareText : public ShareTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the fresh home, which must be in place
        // before the file paths are initialised.
        ShareTest::SetUp();
        fileengine::InitPath();
        UserActionStatistic::resetInstance();
    }
    void TearDown() override
    {
        // The record keeps the fields a later share does not set, so without this reset one test's
        // hash or picture address could show up in the next.
        WeiBoSendData::reset();
        UserActionStatistic::resetInstance();
        ShareTest::TearDown();
    }

    // A server configuration as the last run left it, holding extra elements.
    void configure(const QByteArray& extra)
    {
        // The extra elements are written as they are, so they must be well-formed XML.
        QFile file(ConfigProtocol::GetCDNConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<config><status>1</status><configversion>1</configversion>" + extra + "</config>");
        // Closing writes out the buffered bytes; only then is the loaded configuration dropped and
        // read again from the file.
        file.close();
        CdnProtocol::reset();
        CdnProtocol::cndprotocol()->LoclCDNConfigVer(); // loaded, as start-up does
    }

    // The lookups block on the network, so they run on a thread of their own.
    template <typename Work> auto offMain(Work work)
    {
        // The async policy is named because a deferred task would never report ready, and the wait
        // below would run until it gave up.
        auto done = std::async(std::launch::async, work);
        EXPECT_TRUE(processEventsUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // get() blocks until the worker has ended, so work that captures the caller's locals by
        // reference never outlives them, even if the wait above failed.
        return done.get();
    }

    WeiBoSendData* record() { return WeiBoSendData::weiBoSendData(); }
    int shareCount() { return UserActionStatistic::userActionStatistic()->times(WeiBoSendData::kActionWeiboShare); }
};

TEST(ShareTextCount, CountsThreeByteUnitsWholeAndTheRestHalf)
{
    // Halves are added up before a single rounding up: "abc" is 1.5 and counts 2, and two Chinese
    // characters with an "a" are 2.5 and count 3.
    const struct {
        QString text;
        int count;
    } cases[] = {
        {QStringLiteral("abc"), 2},
        {QStringLiteral("分享"), 2},
        {QStringLiteral("分享a"), 3},
        {QStringLiteral("é"), 1},           // two UTF-8 bytes: a half
        {QStringLiteral("\U0001F600"), 1},  // two halves of a surrogate pair
        {QString(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeiBoSendData::textLength(c.text), c.count) << c.text.toStdString();
}

TEST(ShareTextEscape, KeepsDigitsAndTheAToZRangeOnly)
{
    // The kept range runs by character code from A to z, so it includes signs between the two
    // alphabets such as [, ^, _ and the backquote, while { just after z becomes %7b. Codes below
    // 256 become two lower-case hex digits; higher ones become %u and unpadded hex, so U+0100
    // gives %u100.
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {QStringLiteral("a-b c"), QStringLiteral("a%2db%20c")},
        {QStringLiteral("A_z[^`"), QStringLiteral("A_z[^`")},
        {QStringLiteral("é\n{"), QStringLiteral("%e9%0a%7b")},
        {QStringLiteral("中\u0100"), QStringLiteral("%u4e2d%u100")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SongModel::escape(c.text), c.escaped) << c.text.toStdString();
}

TEST(ShareTextGlobals, HoldsOneTextAndOneSingerForTheProcess)
{
    GlobalStringItems* items = GlobalStringItems::globalStringItems();
    EXPECT_EQ(items, GlobalStringItems::globalStringItems());
    items->setGShareContent(QStringLiteral("t"));
    items->setGSingerName(QStringLiteral("s"));
    EXPECT_EQ(GlobalStringItems::globalStringItems()->gShareContent(), QStringLiteral("t"));
    EXPECT_EQ(GlobalStringItems::globalStringItems()->gSingerName(), QStringLiteral("s"));
}

TEST_F(ShareText, ASongTextCarriesTheExtraLineOnlyWithAHashAndWithinItsLimit)
{
    const QString line = QStringLiteral("听好歌");
    // These 70 characters count 70 units and would fit in 80 alone. The song text adds 23.5 and
    // the line break a half, which makes 94, so the extra line is left out.
    const QString longLine(70, QChar(0x4e2d));
    const QString song = QStringLiteral("分享一首单曲, 《晴天》(来自#Mubix音乐iPhone版#)");
    const struct {
        const char* name;
        QString shareinfo;
        QString hash;
        QString text;
    } cases[] = {
        {"hash, short line", line, QStringLiteral("H1"), line + QLatin1Char('\n') + song},
        {"hash, line past 80", longLine, QStringLiteral("H1"), song},
        {"no hash, short line", line, QString(), song},
        {"no line", QString(), QStringLiteral("H1"), song},
    };
    for (const auto& c : cases) {
        // A null string stands for a configuration with no shareinfo element at all.
        configure(c.shareinfo.isNull() ? QByteArray() : "<shareinfo>" + c.shareinfo.toUtf8() + "</shareinfo>");
        EXPECT_TRUE(record()->setSendDataWithSongInfo(songOf(QStringLiteral("晴天"), c.hash), QImage(), false)) << c.name;
        EXPECT_EQ(record()->textString(), c.text) << c.name;
    }
    EXPECT_EQ(shareCount(), 0) << "no reload, no count";

    // Without a hash the limit is 140: a 100-unit title keeps its text.
    configure({});
    // With this title the song text comes to 121.5 units, rounded up to 122: within the 140
    // allowed without a hash, but past the 80 that apply once there is one. Both calls ask for a
    // reload, so both are counted, even the one that exceeds its limit.
    const QString title(100, QChar(0x4e2d));
    record()->setSendDataWithSongInfo(songOf(title, QString()), QImage(), true);
    EXPECT_FALSE(record()->checkIfExceed());
    record()->setSendDataWithSongInfo(songOf(title, QStringLiteral("H")), QImage(), true);
    EXPECT_TRUE(record()->checkIfExceed());
    EXPECT_EQ(shareCount(), 2);
}

TEST_F(ShareText, SongAndListSharesKeepTheFieldsTheOtherDoesNotSet)
{
    configure("<shareinfo>x</shareinfo>");
    auto song = songOf(QString(), QStringLiteral("HASH"));
    song->setMusictitle(QString());
    QImage cover(4, 4, QImage::Format_RGB32);
    ASSERT_TRUE(record()->setSendDataWithSongInfo(song, cover, true));
    EXPECT_EQ(record()->textString(), QStringLiteral("x\n分享一首单曲, 《》(来自#Mubix音乐iPhone版#)"));
    // A null title is stored as an empty string that is not null.
    EXPECT_TRUE(record()->fileName().isEmpty() && !record()->fileName().isNull());
    EXPECT_EQ(record()->songHash(), QStringLiteral("HASH"));
    EXPECT_TRUE(record()->isNeedReoadLoadImage());
    EXPECT_EQ(record()->imageToShare().size(), QSize(4, 4));

    // Type 1 words the text as a song list and type 7 as an album. Either replaces the text and
    // the picture but leaves the hash of the earlier song share.
    record()->setSendDataWithType(1, QImage(), QStringLiteral("歌单A"), QStringLiteral("http://i/1.jpg"));
    EXPECT_EQ(record()->textString(), QStringLiteral("x\n分享一个歌单, 《歌单A》(来自#Mubix音乐iPhone版#)"));
    EXPECT_EQ(record()->songHash(), QStringLiteral("HASH"));
    EXPECT_TRUE(record()->imageToShare().isNull());
    record()->setSendDataWithType(7, QImage(), QStringLiteral("专辑B"), QStringLiteral("http://i/2.jpg"));
    EXPECT_EQ(record()->textString(), QStringLiteral("x\n分享一个专辑, 《专辑B》(来自#Mubix音乐iPhone版#)"));
    EXPECT_EQ(record()->sharePath(), QStringLiteral(""));

    record()->setSendDataWithSongInfo(songOf(QStringLiteral("s"), QStringLiteral("H2")), QImage(), false);
    // The reverse holds too: a song share leaves the picture address set by the last album share.
    EXPECT_EQ(record()->imageurl(), QStringLiteral("http://i/2.jpg"));
}

TEST_F(ShareText, AnOfflineOrUnconnectedDeviceIsRefusedAndTheRecordKept)
{
    int notices = 0;
    const auto center = platform::NotificationCenter::defaultCenter();
    // The observer writes to a local variable, so it is removed before the test ends.
    center->addObserver(QStringLiteral("is_connect_net"), this, [&](const QString&, const QVariantMap&) { ++notices; });
    record()->setTextString(QStringLiteral("before"));

    environment->offline = true;
    EXPECT_FALSE(record()->setSendDataWithSongInfo(songOf(QStringLiteral("s"), QStringLiteral("H")), QImage(), true));
    EXPECT_EQ(notices, 1);
    // Being offline is refused with a notice, while a missing connection is refused silently, so
    // the count stays at 1.
    environment->offline = false;
    environment->connected = false;
    EXPECT_FALSE(record()->setSendDataWithSongInfo(songOf(QStringLiteral("s"), QStringLiteral("H")), QImage(), true));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(record()->textString(), QStringLiteral("before"));
    EXPECT_EQ(shareCount(), 0);
    center->removeObserver(this);
}

TEST_F(ShareText, LinksAreAskedOfTheShareLinkServiceWithSaltedKeys)
{
    // One address serves both kinds of link, told apart by cmid: 5 asks for the try-listen link,
    // and the handler answers anything else with the song link.
    fake.route("GET", "/clientshare/app/", [](const FakeService::Request& r) {
        const std::string link = r.query.value("cmid") == QLatin1String("5") ? "http://t/listen" : "http://s/song";
        return FakeService::Reply::json(QByteArray::fromStdString(ShareRoutes::shareLinkReply(link)));
    });
    const auto song = songOf(QStringLiteral("晴天 - 周"), QStringLiteral("ABC"));
    EXPECT_EQ(offMain([&] { return SongModel().getSongInfoShardPath(song); }), QStringLiteral("http://s/song"));
    EXPECT_EQ(offMain([&] { return SongModel().getTryListenUrlWithSingerInfo(song); }), QStringLiteral("http://t/listen"));

    const auto asked = fake.requestsTo("/clientshare/app/");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].query.value("md5"), NSStringMD5::md5(QStringLiteral("ABCtvbrosalimque")));
    EXPECT_TRUE(asked[0].headers.value("user-agent").endsWith(QStringLiteral("-Share")));
    const FakeService::Request& listen = asked[1];
    // The try-listen request digests the salt before the hash, the reverse of the song link above.
    EXPECT_EQ(listen.query.value("md5"), NSStringMD5::md5(QStringLiteral("tvbrosalimqueABC")));
    EXPECT_EQ(listen.query.value("hash"), QStringLiteral("ABC"));
    // The value is itself an address with its own escaping, in SongModel's %u style, and it is
    // still escaped after the outer query has been decoded.
    EXPECT_EQ(listen.query.value("url"),
              fake.baseUrl() + QStringLiteral("/weixin/?action=single&filename=%u6674%u5929%20%2d%20%u5468&hash=ABC"
                                              "&issoft=1&timelen=215700&chl=wechat&MicroBlog=2"));

    // Every unusable answer is one attempt that gives nothing.
    for (const FakeService::Reply& reply : {FakeService::Reply::json(R"({"status":0,"data":"x"})"),
                                            FakeService::Reply::json(R"([1])"),
                                            FakeService::Reply::json(R"({"status":1,"data":"x"})", 500)}) {
        // Clearing the log makes the count below this pass's own. The third reply has a usable
        // body, so it is the status of 500 alone that rules it out.
        fake.clearLog();
        fake.route("GET", "/clientshare/app/", reply);
        EXPECT_TRUE(offMain([&] { return SongModel().getTryListenUrlWithSingerInfo(song); }).isNull());
        EXPECT_EQ(fake.requestCount("/clientshare/app/"), 1);
    }
    // On the main thread nothing blocks: the lookup gives nothing at once.
    EXPECT_TRUE(SongModel().getSongInfoShardPath(song).isNull());
}

TEST_F(ShareText, TheDemoServiceAnswersBothLinksAndTheSingerPicture)
{
    useDemoService();
    const auto song = songOf(QStringLiteral("晴天 - 周"), QStringLiteral("ABCDEF0123"));
    const QString link = offMain([&] { return SongModel().getSongInfoShardPath(song); });
    const QString listen = offMain([&] { return SongModel().getTryListenUrlWithSingerInfo(song); });
    EXPECT_TRUE(link.startsWith(demoBase)) << link.toStdString();
    EXPECT_TRUE(listen.startsWith(demoBase + QStringLiteral("/weixin/"))) << listen.toStdString();
    EXPECT_EQ(browse(listen), 200);
    const QImage singer = offMain([&] { return SongModel().getSingerImgWithSingerInfo(song); });
    EXPECT_FALSE(singer.isNull());
    // A failed look-up returns the default picture, not a null one, so only this comparison shows
    // that a real picture arrived.
    EXPECT_NE(singer, SongModel::defaultSingerImage());
}

TEST_F(ShareText, TheSingerPictureIsCachedUnderTheSingersName)
{
    int pictures = 0;
    fake.route("GET", "/pic/zhou.jpg", [&](const FakeService::Request&) {
        ++pictures;
        FakeService::Reply r = FakeService::Reply::text(jpeg(Qt::red));
        r.contentType = "image/jpeg";
        return r;
    });
    const QString url = fake.url(QStringLiteral("/pic/zhou.jpg"));
    // The look-up takes two steps: this answer names the picture's address, and the picture is
    // then fetched from there.
    fake.route("GET", "/new/app/i/vivir.php",
               FakeService::Reply::json(QStringLiteral(R"({"status":1,"url":"%1"})").arg(url).toUtf8()));

    const auto song = songOf(QStringLiteral("Zhou - 晴天"), QStringLiteral("H"));
    const QImage first = offMain([&] { return SongModel().getSingerImgWithSingerInfo(song); });
    EXPECT_EQ(first.size(), QSize(16, 16));
    // The cache name comes from the part of the title before " - ", in lower case, so "Zhou - 晴天"
    // is stored under zhou. The request itself sends the full title as both singer and filename.
    EXPECT_FALSE(fileengine::readDataFromImagePath(QStringLiteral("singerimg_zhou_400.jpg")).isEmpty());
    const FakeService::Request asked = fake.requestsTo("/new/app/i/vivir.php").constFirst();
    EXPECT_EQ(asked.query.value("singer"), QStringLiteral("Zhou - 晴天"));
    EXPECT_EQ(asked.query.value("filename"), QStringLiteral("Zhou - 晴天"));
    EXPECT_EQ(offMain([&] { return SongModel().getSingerImgWithSingerInfo(song); }).size(), QSize(16, 16));
    EXPECT_EQ(pictures, 1) << "the second look-up reads the cache";

    // No title: the picture comes but nothing is cached; no picture: the default one.
    auto untitled = songOf(QString(), QStringLiteral("H"));
    untitled->setMusictitle(QString());
    EXPECT_EQ(offMain([&] { return SongModel().getSingerImgWithSingerInfo(untitled); }).size(), QSize(16, 16));
    // This is the name an empty singer would produce; nothing may be stored under it, or untitled
    // songs would share one picture.
    EXPECT_TRUE(fileengine::readDataFromImagePath(QStringLiteral("singerimg__400.jpg")).isNull());
    fake.route("GET", "/new/app/i/vivir.php", FakeService::Reply::json(R"({"status":0})"));
    EXPECT_EQ(offMain([&] { return SongModel().getSingerImgWithSingerInfo(songOf(QStringLiteral("B"), {})); }),
              SongModel::defaultSingerImage());
}

TEST_F(ShareText, TheLargerPictureIsTheListsFirstAddress)
{
    // The answer carries its address list in encoded form. The look-up decodes it and keeps what
    // stands before the first bar.
    const QString urls = MXCommonTools::fullImageURLEncrypt(QStringLiteral("http://i/a.jpg|http://i/b.jpg"));
    fake.route("GET", "/full", FakeService::Reply::json(QStringLiteral(R"({"status":1,"urls":"%1"})").arg(urls).toUtf8()));
    fake.route("GET", "/bad", FakeService::Reply::json(R"({"status":0,"error":"x"})"));
    EXPECT_EQ(offMain([&] { return SongModel().getLargerImageUrlStr(fake.url(QStringLiteral("/full"))); }),
              QStringLiteral("http://i/a.jpg"));
    EXPECT_TRUE(offMain([&] { return SongModel().getLargerImageUrlStr(fake.url(QStringLiteral("/bad"))); }).isNull());
    // An address with no route behaves like a refusal: the result is null.
    EXPECT_TRUE(offMain([&] { return SongModel().getLargerImageUrlStr(fake.url(QStringLiteral("/none"))); }).isNull());
}
