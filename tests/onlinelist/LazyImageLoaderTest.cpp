/*
 * Checks how the icon and thumbnail loaders fetch a picture, store it as a cache file and tell
 * their screen. A loader gets its record, delegate and row first and is then started; the tests
 * run the event loop until isLoading() falls and read the recorded calls, the loader and the cache
 * file. Failures must leave no file behind, and a loader whose screen or owner has gone must stay
 * silent.
 */
#include "OnlineFixture.h"
#include "support/SettleWork.h"

#include "onlinelist/IconDownloader.h"
#include "onlinelist/MVImageDownloader.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QFile>

namespace {

// Keeps all three callbacks in one list, so a test checks their order as well as their number.
struct IconCalls : IconDownloaderDelegate {
    QList<QString> calls;
    bool offMain = false;
    void appImageDidLoad(const ui::IndexPath& path, const QString& picName) override
    {
        note(QStringLiteral("image %1:%2 %3").arg(path.section).arg(path.row).arg(picName));
    }
    void IconDownloaderFail(IconDownloader*) override { note(QStringLiteral("fail")); }
    void IconDownloaderDidLoad(IconDownloader*) override { note(QStringLiteral("loaded")); }
    void note(const QString& call)
    {
        offMain |= !platform::isMainThread();
        calls.append(call);
    }
};

// Records successes only, so a failed load shows up as a row missing from the list.
struct MVCalls : MVImageDownloaderDelegate {
    QList<ui::IndexPath> loaded;
    void appImageDidLoad(const ui::IndexPath& path) override { loaded.append(path); }
};

class IconDownloaderTest : public OnlineTest {
protected:
    void TearDown() override
    {
        // The check is a static setting and would otherwise carry over into the next test.
        IconDownloader::setRadioQueueCheck(nullptr);
        // An observer may capture a test's local variables by reference, so it must not outlive
        // that test.
        platform::NotificationCenter::defaultCenter()->reset();
        OnlineTest::TearDown();
    }

    // Starts a loader for a station whose icon is at path and waits until it has ended.
    std::shared_ptr<IconDownloader> load(const QString& path)
    {
        auto station = std::make_shared<RadioInfo>();
        station->imageName = service.url(path);
        auto loader = IconDownloader::create();
        loader->setAppRecord(station);
        loader->setDelegate(screen);
        loader->setIndexPathInTableView({0, 3});
        loader->startDownload();
        // Completion comes through the event loop, which has not run since the start, so even a
        // fast reply cannot have ended the load yet.
        EXPECT_TRUE(loader->isLoading());
        EXPECT_TRUE(processEventsUntil([&] { return !loader->isLoading(); }));
        return loader;
    }

    // The fixture has to own the screen, because a loader does not keep its delegate alive.
    std::shared_ptr<IconCalls> screen = std::make_shared<IconCalls>();
};

} // namespace

TEST_F(IconDownloaderTest, APictureBecomesTheIconAndItsCacheFile)
{
    service.route("GET", "/img/Station.png", reply(200, pngBytes(), "image/png"));
    auto loader = load("/img/Station.png");

    const QString address = loader->appRecord()->imageName;
    // The row gets its picture before the loader reports that it is done.
    EXPECT_EQ(screen->calls, QStringList({"image 0:3 " + address, "loaded"}));
    EXPECT_FALSE(screen->offMain);
    EXPECT_FALSE(loader->appRecord()->radioIcon.isNull());
    EXPECT_TRUE(loader->issuccess());
    // The download buffer is released at the end; the picture lives on in the record and in the
    // file.
    EXPECT_TRUE(loader->activeDownload().isNull());
    QFile file(cacheFile(address));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the bytes as they were received, not a new encoding of the picture.
    EXPECT_EQ(file.readAll(), pngBytes());
}

TEST_F(IconDownloaderTest, WhatIsNoPictureIsAFailureAndNeverStored)
{
    struct Case {
        const char* name;
        FakeService::Reply reply;
    };
    // A picture must pass every test: a good image under status 500 fails, and so does status 200
    // with an image type when the bytes do not decode or there are none.
    const Case cases[] = {
        {"error page", reply(404, "<html>not found</html>", "text/html")},
        {"server error with picture bytes", reply(500, pngBytes(), "image/png")},
        {"bytes that do not decode", reply(200, "GIF89a-but-not-really", "image/gif")},
        {"no bytes", reply(200, "", "image/png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->calls.clear();
        service.route("GET", "/img/bad.png", c.reply);
        auto loader = load("/img/bad.png");
        EXPECT_EQ(screen->calls, QStringList({"fail"}));
        EXPECT_FALSE(screen->offMain);
        EXPECT_FALSE(loader->issuccess());
        EXPECT_TRUE(loader->appRecord()->radioIcon.isNull());
        EXPECT_TRUE(loader->activeDownload().isNull());
        // A stored error page would be taken for the station's icon later on, so the file must not
        // exist at all.
        EXPECT_FALSE(QFile::exists(cacheFile(loader->appRecord()->imageName)));
    }
}

TEST_F(IconDownloaderTest, AnUnreachableServerIsAFailure)
{
    auto station = std::make_shared<RadioInfo>();
    // A loopback port on which no server is expected, so the connection itself fails and there is
    // no HTTP status to judge by.
    station->imageName = QStringLiteral("http://127.0.0.1:1/icon.png");
    auto loader = IconDownloader::create();
    loader->setAppRecord(station);
    loader->setDelegate(screen);
    loader->startDownload();
    ASSERT_TRUE(processEventsUntil([&] { return !loader->isLoading(); }));
    EXPECT_EQ(screen->calls, QStringList({"fail"}));
}

TEST_F(IconDownloaderTest, TheFinishNoticeGoesOutOnlyWhileTheRadioQueuePlays)
{
    service.route("GET", "/img/a.png", reply(200, pngBytes(), "image/png"));
    QList<void*> notices;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "Radio_Icon_DownLoad_Finish", this,
        [&](const QString&, const QVariantMap& info) { notices.append(info["object"].value<void*>()); });

    // The silent case runs first, so the list of notices is still empty when the second round
    // expects exactly one.
    for (bool radioPlays : {false, true}) {
        IconDownloader::setRadioQueueCheck([radioPlays] { return radioPlays; });
        screen->calls.clear();
        auto loader = load("/img/a.png");
        EXPECT_EQ(screen->calls.last(), "loaded");
        EXPECT_EQ(notices.size(), radioPlays ? 1 : 0);
        if (radioPlays) {
            // The notice carries the loader's address. The comparison is sound because the loader
            // is still held here.
            EXPECT_EQ(notices.last(), static_cast<void*>(loader.get()));
        }
    }
}

TEST_F(IconDownloaderTest, NothingIsToldWhenTheScreenOrTheLoaderIsGone)
{
    service.route("GET", "/img/slow.png", reply(200, pngBytes(), "image/png", 150));
    auto station = std::make_shared<RadioInfo>();
    station->imageName = service.url("/img/slow.png");

    // The screen went away: the loader finishes silently.
    auto gone = std::make_shared<IconCalls>();
    auto orphan = IconDownloader::create();
    orphan->setAppRecord(station);
    orphan->setDelegate(gone);
    orphan->startDownload();
    // Watches the screen without owning it, to show later that the running loader did not keep it
    // alive.
    std::weak_ptr<IconCalls> watch = gone;
    gone.reset();

    // The owner dropped its loader: no call reaches the screen.
    auto dropped = IconDownloader::create();
    dropped->setAppRecord(station);
    dropped->setDelegate(screen);
    dropped->startDownload();
    // Drops the only reference the test has while the request is under way; the reply must then
    // find nobody to report to.
    dropped.reset();

    // A cancelled loader: no file and no report.
    auto other = std::make_shared<RadioInfo>();
    // The query gives this station its own address and so its own cache file. With the plain
    // address, the last check could find the file of the loader whose screen went away.
    other->imageName = service.url("/img/slow.png?cancelled");
    auto cancelled = IconDownloader::create();
    cancelled->setAppRecord(other);
    cancelled->setDelegate(screen);
    cancelled->startDownload();
    cancelled->cancelDownload();
    // Cancelling takes effect at once, with no turn of the event loop: the flag is down and the
    // delegate is let go.
    EXPECT_FALSE(cancelled->isLoading());
    EXPECT_FALSE(cancelled->delegate());

    ASSERT_TRUE(processEventsUntil([&] { return !orphan->isLoading(); }));
    // The checks below are all for things that must not happen, so work still pending has to
    // finish first.
    EXPECT_TRUE(settleWork());
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(screen->calls.isEmpty());
    EXPECT_FALSE(QFile::exists(cacheFile(other->imageName)));
}

TEST_F(OnlineTest, AThumbnailLoaderTellsItsRowOnlyOnSuccess)
{
    service.route("GET", "/mv/thumb.jpg", reply(200, pngBytes(), "image/png"));
    service.route("GET", "/mv/missing.jpg", reply(404, "<html/>", "text/html"));
    auto screen = std::make_shared<MVCalls>();
    for (const char* path : {"/mv/thumb.jpg", "/mv/missing.jpg"}) {
        SCOPED_TRACE(path);
        auto video = std::make_shared<MVList>();
        video->imgurl = service.url(path);
        auto loader = MVImageDownloader::create();
        loader->setAppRecommendInfo(video);
        loader->setDelegate(screen);
        loader->setIndexPathInTableView({1, 7});
        loader->startDownload();
        ASSERT_TRUE(processEventsUntil([&] { return !loader->isLoading(); }));
        // The expected outcome is read from the path: only the thumbnail's route answers with a
        // picture.
        const bool ok = QString(path).contains("thumb");
        EXPECT_EQ(loader->issuccess(), ok);
        EXPECT_EQ(QFile::exists(cacheFile(video->imgurl)), ok);
    }
    // Both loaders share the screen and the row, so a single entry proves that the missing picture
    // was not announced.
    EXPECT_EQ(screen->loaded, QList<ui::IndexPath>({{1, 7}}));
}
