/*
 * Checks how SingerMessageViewHeadImageData fetches, keeps and announces singer introductions,
 * singer pictures and the user's own head image, against a loopback service. A singer picture
 * takes two requests, a lookup that gives an address and then the picture itself; a usable kept
 * file saves both. The notifications differ in thread: singerheadimage_get_success is posted off
 * the main thread, the other two on it. The object under test is one shared instance, so the
 * fixture resets it after each test.
 */
#include "CatalogueServiceTest.h"
#include "support/SettleWork.h"

#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "onlinelist/UserHeadImageDelegate.h"
#include "settings/HttpRequest.h"
#include "settings/HttpSharedQueue.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

const QString kSingerPath = QStringLiteral("/new/app/i/singer.php");
const QString kLookupPath = QStringLiteral("/new/app/i/vivir.php");

class SingerImagesTest : public CatalogueServiceTest {
protected:
    void TearDown() override
    {
        SingerMessageViewHeadImageData::reset();
        CatalogueServiceTest::TearDown();
    }

    std::shared_ptr<SingerMessageViewHeadImageData> data = SingerMessageViewHeadImageData::getHeadImageDataInstance();

    // The lookup answers with the address of the picture route, which serves `image`.
    void serveHeadImage(const FakeService::Reply& image)
    {
        // The address is copied into the handler, which is called after this function has
        // returned.
        const QString imageUrl = service.url("/head/pic.jpg");
        service.route("GET", kLookupPath, [imageUrl](const FakeService::Request&) {
            return FakeService::Reply::json(QStringLiteral(R"({"status":1,"url":"%1"})").arg(imageUrl).toUtf8());
        });
        service.route("GET", "/head/pic.jpg", image);
    }

    QString imageFile(const QString& name) const { return fileengine::imagePath() + u'/' + name; }

    // Waits until n requests reached the path and the replies had time to be handled.
    void settle(const QString& path, int n = 1)
    {
        // n counts requests since the log was last cleared, so a loop has to clear the log on each
        // pass or raise n.
        ASSERT_TRUE(processEventsUntil([&] { return service.requestCount(path) >= n; }));
        EXPECT_TRUE(settleWork());
    }
};

struct UserImageListener : UserHeadImageDelegate {
    int told = 0;
    void respondGetUserHeadImageSuccess() override { ++told; }
};

} // namespace

TEST_F(SingerImagesTest, IntroductionsAreKeptUnderTheNameTheReplyGives)
{
    // An introduction is stored only when status, singer and description are all there. The status
    // may be a string that merely starts with the number: "1x" passes as 1.
    const struct {
        const char* body;
        bool stored;
    } cases[] = {
        {R"({"status":1,"singer":"Eve Star","description":"Sings."})", true},
        {R"({"status":"1x","singer":"Eve Star","description":"Sings."})", true},
        {R"({"status":1,"singer":"Eve Star"})", false},
        {R"({"status":1,"description":"Sings."})", false},
        {R"({"status":0,"singer":"Eve Star","description":"Sings."})", false},
        {"not json", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh instance on each pass, so a text stored by one case cannot answer for the next.
        // The service's log is not cleared, hence the growing n.
        SingerMessageViewHeadImageData::reset();
        data = SingerMessageViewHeadImageData::getHeadImageDataInstance();
        auto posts = observe("singerheadimage_get_success");
        service.route("GET", kSingerPath, FakeService::Reply::json(c.body));
        // The & has to be escaped on the way: sent bare it would end the parameter, and singerid
        // would arrive as 7. The name differs in case from the reply's, which shows under which of
        // the two the text is kept.
        data->loadSingerMessage("7&x", "eve star");
        settle(kSingerPath, ++n);
        if (c.stored) {
            ASSERT_TRUE(processEventsUntil([&] { return posts->size() == 1; }));
        }
        EXPECT_EQ(data->getSingeMessageStr("Eve Star"), c.stored ? "Sings." : QString());
        // isNull() is the stricter check: a comparison with QString() also holds for an empty
        // string.
        EXPECT_TRUE(data->getSingeMessageStr("eve star").isNull());
        EXPECT_EQ(posts->size(), c.stored ? 1 : 0);
        EXPECT_FALSE(posts->anyOnMain());
    }
    const auto asked = service.requestsTo(kSingerPath).last();
    EXPECT_EQ(asked.query.value("cmd"), "102");
    EXPECT_EQ(asked.query.value("singerid"), "7&x");
    EXPECT_EQ(asked.headers.value("user-agent").section('-', -1), "Artist");
}

TEST_F(SingerImagesTest, AHeadImageIsFetchedOnceAndThenServedFromItsCacheFile)
{
    serveHeadImage(picture());
    auto got = observe("singerheadimage_get_success");
    auto ready = observe("searchreasult__notification");

    EXPECT_EQ(data->getSingerHeadImageData(), QByteArray(""));
    // An empty and a null QByteArray compare equal, so the line above cannot tell them apart.
    // Before a load the value is empty but not null; setSingerHeadImageData() further down makes
    // it null.
    EXPECT_FALSE(data->getSingerHeadImageData().isNull());
    offMain([&] { data->loadSingerImage("Eve Star"); });
    ASSERT_TRUE(processEventsUntil([&] { return ready->size() == 1; }));

    // The file name carries the singer's name in lower case, which is what lets "EVE STAR" find
    // the same file later.
    QFile file(imageFile("singername_eve star.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pngBytes());
    EXPECT_EQ(data->singerImageUrl("EVE STAR"), service.url("/head/pic.jpg"));
    EXPECT_EQ(service.requestsTo(kLookupPath).last().query.value("singer"), "Eve Star");
    EXPECT_EQ(service.requestsTo("/head/pic.jpg").last().headers.value("user-agent").section('-', -1), "AsyncImage");

    // A name that differs only in case finds the cache file: no request at all.
    service.clearLog();
    // Drops the bytes in memory, so the picture found there afterwards must come from the second
    // load.
    data->setSingerHeadImageData();
    EXPECT_TRUE(data->getSingerHeadImageData().isNull());
    offMain([&] { data->loadSingerImage("EVE STAR"); });
    EXPECT_EQ(service.requestCount(), 0);
    // Posted to the main thread: the loader does not wait for it.
    ASSERT_TRUE(processEventsUntil([&] { return ready->size() == 2; }));
    EXPECT_EQ(ready->infos()[1]["searchreasult__key_notification"].toList(), QVariantList({"EVE STAR", pngBytes()}));
    EXPECT_EQ(data->getSingerHeadImageData(), pngBytes());
    EXPECT_EQ(got->size(), 2);
    EXPECT_FALSE(got->anyOnMain());
    EXPECT_FALSE(ready->anyOffMain());
}

TEST_F(SingerImagesTest, WhatIsNoPictureIsNeitherStoredNorAnnounced)
{
    // All but the first reply come with status 200 and an image type, so the refusal has to rest
    // on the bytes themselves.
    const struct {
        const char* name;
        FakeService::Reply image;
    } cases[] = {
        {"error page", FakeService::Reply{404, "<html>gone</html>", "text/html", {}}},
        {"broken body", FakeService::Reply{200, "\x89PNG broken", "image/png", {}}},
        {"no bytes", FakeService::Reply{200, "", "image/png", {}}},
        {"too many pixels", FakeService::Reply{200, oversizedPngBytes(), "image/png", {}}},
        {"an icon hiding a deep picture", FakeService::Reply{200, deepIcoBytes(), "image/x-icon", {}}},
    };
    auto ready = observe("searchreasult__notification");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same singer is asked for on each pass. With the log cleared, settle() waits for this
        // case's own picture request and not for an earlier one.
        service.clearLog();
        serveHeadImage(c.image);
        offMain([&] { data->loadSingerImage("Eve"); });
        settle("/head/pic.jpg");
        EXPECT_FALSE(QFile::exists(imageFile("singername_eve.jpg")));
        EXPECT_TRUE(ready->infos().isEmpty());
        EXPECT_EQ(data->getSingerHeadImageData(), QByteArray(""));
    }
}

// A kept picture that is refused as it is read (kept by an earlier version, or written by hand)
// is dropped, and the picture is fetched anew.
TEST_F(SingerImagesTest, AKeptHeadImageThatIsRefusedIsFetchedAnew)
{
    // The file name must be the one the loader derives from "Eve". Under another name the picture
    // would be fetched anyway, and the kept file would never be tried.
    fileengine::writeFileToImagePath(deepIcoBytes(), "singername_eve.jpg");
    serveHeadImage(picture());
    auto ready = observe("searchreasult__notification");
    offMain([&] { data->loadSingerImage("Eve"); });
    ASSERT_TRUE(processEventsUntil([&] { return ready->size() == 1; }));
    EXPECT_EQ(service.requestCount("/head/pic.jpg"), 1);
    EXPECT_EQ(ready->infos()[0]["searchreasult__key_notification"].toList(), QVariantList({"Eve", pngBytes()}));
    QFile file(imageFile("singername_eve.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pngBytes());
}

TEST_F(SingerImagesTest, ANameFromTheServiceNeverLeavesTheImageFolder)
{
    serveHeadImage(picture());
    auto ready = observe("searchreasult__notification");
    offMain([&] { data->loadSingerImage("../../escape"); });
    // The notification shows that the picture did arrive, so the empty folder means it was not
    // written, not that nothing was loaded.
    ASSERT_TRUE(processEventsUntil([&] { return ready->size() == 1; }));
    EXPECT_FALSE(QFile::exists(imageFile("singername_../../escape.jpg")));
    EXPECT_EQ(QDir(fileengine::imagePath()).entryList(QDir::Files), QStringList());
}

TEST_F(SingerImagesTest, LookupsThatDoNotServeEndTheLoadSilently)
{
    // Each body fails in its own way: status 0 despite an address, no address, no text at all, and
    // JSON that is not an object.
    for (const char* body : {R"({"status":0,"url":"http://x/y.jpg"})", R"({"status":1})", "", "[1]"}) {
        SCOPED_TRACE(body);
        service.clearLog();
        service.route("GET", kLookupPath, FakeService::Reply::json(body));
        offMain([&] { data->loadSingerImage("Eve"); });
        // The one request is the lookup itself; no picture request follows it.
        EXPECT_EQ(service.requestCount(), 1);
        EXPECT_TRUE(data->singerImageUrl("Eve").isNull());
    }
}

TEST_F(SingerImagesTest, TheUserHeadImageIsKeptOnlyWhenAPictureArrives)
{
    const struct {
        const char* name;
        FakeService::Reply reply;
        bool stored;
    } cases[] = {
        {"picture", picture(), true},
        {"error page", FakeService::Reply{500, "<html>oops</html>", "text/html", {}}, false},
        {"not a picture", FakeService::Reply{200, "hello", "text/plain", {}}, false},
        {"no bytes", FakeService::Reply{200, "", "image/png", {}}, false},
        {"too many pixels", FakeService::Reply{200, oversizedPngBytes(), "image/png", {}}, false},
    };
    auto listener = std::make_shared<UserImageListener>();
    data->setUserImagedelegate(listener);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets a known start for each case: no file on disk and "old" in memory. A refused reply
        // must leave the memory empty rather than keep "old".
        QFile::remove(imageFile("userimage.pic"));
        SingerMessageViewHeadImageData::setHeadImageData("old");
        listener->told = 0;
        auto posts = observe("updata_user_headimage");
        service.route("GET", "/user/head", c.reply);
        offMain([&] { data->startDownloadUsrHeadImage(service.url("/user/head")); });
        // A refused reply posts nothing, so its wait runs to the end and is kept to 100 ms. The
        // result is not checked here because it is false in those cases; the post count below
        // decides.
        processEventsUntil([&] { return !posts->infos().isEmpty(); }, c.stored ? kPatientWaitMs : 100);
        EXPECT_TRUE(data->finished());
        EXPECT_EQ(posts->size(), c.stored ? 1 : 0);
        EXPECT_FALSE(posts->anyOffMain());
        EXPECT_EQ(listener->told, c.stored ? 1 : 0);
        EXPECT_EQ(SingerMessageViewHeadImageData::headImageData(), c.stored ? pngBytes() : QByteArray());
        EXPECT_EQ(data->getUserHeadImageData(), c.stored ? pngBytes() : QByteArray());
        EXPECT_EQ(QFile::exists(imageFile("userimage.pic")), c.stored);
        // Each pass observes the same notification anew, so the observer of this pass is taken off
        // before the next one starts.
        platform::NotificationCenter::defaultCenter()->removeObserver(posts.get());
    }

    // No address: the image is cleared and nothing is asked or posted.
    service.clearLog();
    offMain([&] { data->startDownloadUsrHeadImage(QString()); });
    EXPECT_TRUE(SingerMessageViewHeadImageData::headImageData().isNull());
    EXPECT_TRUE(data->getUserHeadImageData().isNull());
    EXPECT_EQ(service.requestCount(), 0);
}

// The user's head image, kept for the whole run, shares no buffer with its reply: the picture
// fetches count a reply as held while any copy of it lives, and would fetch one picture fewer at
// a time from then on.
TEST_F(SingerImagesTest, TheKeptUserHeadImageHoldsNoPlaceAmongThePicturesFetched)
{
    service.route("GET", "/user/head", picture());
    offMain([&] { data->startDownloadUsrHeadImage(service.url("/user/head")); });
    ASSERT_EQ(data->getUserHeadImageData(), pngBytes());
    service.route("GET", "/other", picture());
    std::vector<HttpRequest::Ptr> held;
    // Exactly as many requests as there are places. held keeps each one alive with its reply, so
    // no place is given back; if the head image took one, the last request could not finish and
    // the wait below would fail.
    for (int i = 0; i < HttpSharedQueue::kMaxPicturesHeld; ++i) {
        auto request = HttpRequest::create(service.url("/other"));
        request->setIsNeedCheckIP(false);
        request->setCarriesPicture();
        request->startAsynchronous();
        held.push_back(request);
    }
    EXPECT_TRUE(processEventsUntil([&] {
        return std::all_of(held.begin(), held.end(), [](const auto& r) { return r->isFinished() && !r->failed(); });
    }));
    // The head image must still be there: had it been dropped, its place would be free for that
    // reason alone and the test would show nothing.
    EXPECT_EQ(SingerMessageViewHeadImageData::headImageData(), pngBytes());
}
