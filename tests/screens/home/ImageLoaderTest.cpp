/*
 * Follows pictures from a scripted service into the image folder and back, through single-picture
 * loaders and the grid icon cache, and checks how a singer list reply is split into sections.
 * Loaders that ask for the same address share one request, and a later one is answered from the
 * folder. Downloads end while settleWork() runs, so the tests ask first, settle, and then read
 * what the delegate or callback recorded.
 */
#include "HomeFixture.h"

#include "catalogue/TestPicture.h"

#include "catalogue/VivirPicDataRead.h"
#include "foundation/PictureDecoder.h"
#include "onlinelist/MXImageDownLoadBLL.h"
#include "onlinelist/MXImageDownLoadBLLDelegate.h"
#include "screens/home/GridIconCache.h"
#include "support/FakeService.h"

namespace {

// Keeps each call with its path and code in order, so a test can tell a loader told twice from one
// told once.
struct Told : MXImageDownLoadBLLDelegate {
    void MXImageDownLoadBLLDidLoad(MXImageDownLoadBLL*, const QString& patch, int errorCode) override
    {
        calls.append({patch, errorCode});
    }
    QList<QPair<QString, int>> calls;
};

} // namespace

using ImageLoader = HomeScreenTest;

TEST_F(ImageLoader, DownloadsOncePerAddressAndAnswersFromTheFolder)
{
    FakeService service;
    FakeService::Reply picture;
    picture.body = pngBytes();
    picture.contentType = "image/png";
    service.route("GET", QStringLiteral("/pics/a.png"), picture);
    service.route("GET", QStringLiteral("/pics/bad.png"), FakeService::Reply::text("not a picture"));
    service.route("GET", QStringLiteral("/pics/gone.png"), FakeService::Reply::text("", 404));
    service.route("GET", QStringLiteral("/pics/oversized.png"), FakeService::Reply::text(oversizedPngBytes()));
    // A real picture followed by kMaxBytes zero bytes passes the byte limit by the picture's own
    // length, so the download itself fails. The oversized one above arrives whole and fails as a
    // picture instead.
    service.route("GET", QStringLiteral("/pics/long.png"),
                  FakeService::Reply::text(pngBytes() + QByteArray(PictureDecoder::kMaxBytes, '\0')));
    const QString address = service.url(QStringLiteral("/pics/a.png"));

    auto first = std::make_shared<Told>();
    auto second = std::make_shared<Told>();
    MXImageDownLoadBLL one;
    MXImageDownLoadBLL two;
    one.setDelegate(first);
    two.setDelegate(second);
    EXPECT_EQ(one.loadImage(address), MXImageDownLoadBLLManager::Downloading);
    // The second loader joins the download under way instead of starting its own, and both
    // delegates are told when it ends.
    EXPECT_EQ(two.loadImage(address), MXImageDownLoadBLLManager::AlreadyRunning);
    EXPECT_EQ(one.loadImage(address), MXImageDownLoadBLLManager::AlreadyRunning) << "asked twice, nothing changes";
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(service.requestCount(QStringLiteral("/pics/a.png")), 1);
    // This loader asked twice for the address, yet it is told once.
    ASSERT_EQ(first->calls.size(), 1);
    ASSERT_EQ(second->calls.size(), 1);
    EXPECT_EQ(first->calls[0].second, MXImageDownLoadBLLManager::Downloading);
    const QString path = first->calls[0].first;
    EXPECT_EQ(path, MXImageDownLoadBLLManager::localImageWithUrl(address));
    EXPECT_TRUE(path.startsWith(fileengine::imagePath())) << "the picture stays in the image folder";
    EXPECT_FALSE(QImage(path).isNull());

    auto third = std::make_shared<Told>();
    MXImageDownLoadBLL three;
    three.setDelegate(third);
    // The delegate has to be set before this call, because a stored picture is reported inside it,
    // with no settleWork() in between.
    EXPECT_EQ(three.loadImage(address), MXImageDownLoadBLLManager::FoundInCache);
    ASSERT_EQ(third->calls.size(), 1) << "a stored picture is told at once";
    EXPECT_EQ(service.requestCount(QStringLiteral("/pics/a.png")), 1);

    const struct {
        const char* path;
        int code;
    } failures[] = {{"/pics/bad.png", MXImageDownLoadBLLManager::NotAnImage},
                    {"/pics/gone.png", MXImageDownLoadBLLManager::DownloadFailed},
                    {"/pics/oversized.png", MXImageDownLoadBLLManager::NotAnImage},
                    {"/pics/long.png", MXImageDownLoadBLLManager::DownloadFailed}};
    for (const auto& f : failures) {
        auto told = std::make_shared<Told>();
        MXImageDownLoadBLL loader;
        loader.setDelegate(told);
        loader.loadImage(service.url(QString::fromLatin1(f.path)));
        ASSERT_TRUE(settleWork());
        ASSERT_EQ(told->calls.size(), 1) << f.path;
        // A failure is told once, with an empty path and its code, so a delegate can tell it from
        // a stored picture by the path alone.
        EXPECT_EQ(told->calls[0], qMakePair(QString(), f.code)) << f.path;
        EXPECT_TRUE(MXImageDownLoadBLLManager::localImageWithUrl(service.url(QString::fromLatin1(f.path))).isEmpty())
            << f.path << " is not stored";
    }
}

// The service outlives the fixture's end, which closes the client's kept connections first.
struct GridIcons : HomeScreenTest {
    FakeService service;
};

// Grid icons are decoded at the size of a tile, fetched or read back from the image folder; a
// picture that names more pixels than a picture may have is neither shown nor stored.
TEST_F(GridIcons, AreDecodedAtTheTileSize)
{
    QImage wide(1200, 600, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    service.route("GET", QStringLiteral("/pics/wide.png"),
                  FakeService::Reply{200, pictureBytes(wide), "image/png", {}});
    service.route("GET", QStringLiteral("/pics/oversized.png"),
                  FakeService::Reply{200, oversizedPngBytes(), "image/png", {}});
    const QString wideAddress = service.url(QStringLiteral("/pics/wide.png"));
    const QString oversized = service.url(QStringLiteral("/pics/oversized.png"));

    GridIconCache icons(10);
    QMap<int, QImage> told;
    // A refused picture makes no call here, so a missing key means that nothing was delivered, not
    // that an empty image was.
    const auto note = [&](int key, const QImage& icon) { told.insert(key, icon); };
    icons.fetch(0, wideAddress, note);
    icons.fetch(1, oversized, note);
    ASSERT_TRUE(settleWork());
    // Both sides of 1200 by 600 are divided by four, which keeps the 2:1 shape.
    EXPECT_EQ(told.value(0).size(), QSize(300, 150));
    EXPECT_FALSE(told.contains(1));

    // Read back from the image folder, off the main thread, by a cache that has neither.
    GridIconCache fresh(10);
    told.clear();
    fresh.load(2, wideAddress, false, note);
    fresh.load(3, oversized, false, note);
    // Even a stored picture is not told inside load(), unlike the loader's cached answer: the
    // callback comes while the work settles.
    EXPECT_TRUE(told.isEmpty());
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(told.value(2).size(), QSize(300, 150));
    // The cache also holds the icon in memory under its address, at the reduced size and not the
    // stored 1200 by 600.
    EXPECT_EQ(fresh.memory(wideAddress).size(), QSize(300, 150));
    EXPECT_FALSE(told.contains(3));
    EXPECT_FALSE(VivirPicDataRead::isImageFileExist(oversized));
}

TEST_F(ImageLoader, AnAddressThatWouldLeaveTheFolderIsNotStored)
{
    // "/" becomes "_", so no address names a file outside the image folder; ".." is refused.
    EXPECT_EQ(MXImageDownLoadBLLManager::fileNameForUrl(QStringLiteral("http://h/../../x")),
              QStringLiteral("http:__h_.._.._x"));
    // This address has no "/" to replace, so as a file name it would mean the parent folder.
    EXPECT_TRUE(MXImageDownLoadBLLManager::localImageWithUrl(QStringLiteral("..")).isEmpty());
}

TEST_F(ImageLoader, SingerListParsesItsSections)
{
    const auto list = HDSingerListData::tokenNewSingerListCommend(
        R"({"status":1,"data":[{"title":"热门","subsinger":[{"singer":"A","singerid":7,"songcount":3,)"
        R"("albumcount":1,"imgurl":"http://h/a"}]},{"title":"B","subsinger":[]},{"title":"热门","subsinger":[]}]})");
    ASSERT_TRUE(list);
    // The first title is cut to its first character while the same title later stays whole.
    EXPECT_EQ(list->titleArry, QStringList({QStringLiteral("热"), QStringLiteral("B"), QStringLiteral("热门")}));
    // A section without singers still counts, which keeps the titles and the singer lists in step
    // by index.
    ASSERT_EQ(list->sectionSingerInfoArry.size(), 3);
    EXPECT_EQ(list->sectionSingerInfoArry[0][0]->singerId, QStringLiteral("7"));
    EXPECT_EQ(list->sectionSingerInfoArry[0][0]->singerSongCount, QStringLiteral("3"));
    EXPECT_FALSE(HDSingerListData::tokenNewSingerListCommend(R"({"status":0,"data":[]})"));
    EXPECT_FALSE(HDSingerListData::tokenNewSingerListCommend("not json"));
    // An accepted reply with no sections gives an empty list, not null, so callers can tell it
    // from a refused or unreadable one.
    const auto empty = HDSingerListData::tokenNewSingerListCommend(R"({"status":1,"data":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->titleArry.isEmpty());
}
