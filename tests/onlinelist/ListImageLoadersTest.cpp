/*
 * Drives the five list picture loaders through one table of cases against a fake picture service.
 * Each case puts an address into its own kind of record, gives the record and a recording screen
 * to its loader and starts it. The tests then turn the event loop until the loader stops, and
 * compare its flags, the screen's calls and the file in the picture cache. The cases share their
 * addresses, so what one case leaves in the cache can be met by the next.
 */
#include "OnlineFixture.h"
#include "support/SettleWork.h"

#include "foundation/PictureDecoder.h"
#include "onlinelist/RankImageDownloader.h"
#include "onlinelist/RecommendImageDownloader.h"
#include "onlinelist/SingerIndexPageImageDownloader.h"
#include "onlinelist/SingerListImageLoader.h"
#include "onlinelist/SingerMoreMusicImageLoader.h"
#include "platform/MainThread.h"

#include <QFile>

#include <functional>

namespace {

// One screen that can stand behind any of the list picture loaders.
struct RowCalls : RecommendImageDownloaderDelegate,
                  RankImageDownloaderDelegate,
                  SingerIndexPageImageDownloaderDelegate,
                  SingerMoreMusicImageLoaderDelegate,
                  SingerListImageloaderDelegate {
    // One entry per call: section, colon, row, then the loader's text with nothing between, so
    // section 2, row 5 without a text gives 2:5.
    QStringList calls;
    // Stays true once a single call has come from another thread; later calls on the main thread
    // do not clear it.
    bool offMain = false;
    // Both forms of the callback end in the same log. This one notes an empty text, so a test can
    // compare either kind of loader with one expected string.
    void appImageDidLoad(const ui::IndexPath& path) override { note(path, {}); }
    void appImageDidLoad(const ui::IndexPath& path, const QString& strID) override { note(path, strID); }
    void note(const ui::IndexPath& path, const QString& strID)
    {
        offMain |= !platform::isMainThread();
        calls.append(QStringLiteral("%1:%2%3").arg(path.section).arg(path.row).arg(strID));
    }
};

// A started loader and what the test reads back from it.
struct Started {
    std::shared_ptr<LazyImageLoader> loader;
    std::function<QImage()> recordImage; // null: the record has no picture field to fill
};

using Starter = std::function<Started(const QString& address, std::shared_ptr<RowCalls>)>;

// The common end of each starter. The loader must already have its record and its delegate,
// because the download begins in here.
template <class Loader, class Record>
Started start(std::shared_ptr<Loader> loader, std::shared_ptr<Record> record, bool fillsImage)
{
    loader->setIndexPathInTableView({2, 5});
    loader->startDownload();
    Started s{loader, {}};
    // The function shares ownership of the record, so the picture can be read after the starter
    // has returned. The flag is an ordinary argument, not a template one, so record->image has to
    // compile for every Record, even where false is passed.
    if (fillsImage)
        s.recordImage = [record] { return record->image; };
    return s;
}

struct Case {
    const char* name;
    Starter begin;
    QString strID; // what the delegate hears after the row
    bool fillsImage;
};

// Each starter sets record and delegate before it calls start(), and passes the same fillsImage
// value as its row states; the first test compares the two.
const Case kCases[] = {
    {"recommended list",
     [](const QString& address, std::shared_ptr<RowCalls> screen) {
         auto record = std::make_shared<RecommendUnitInfo>();
         record->imgurl = address;
         auto loader = RecommendImageDownloader::create();
         loader->setAppRecommendInfo(record);
         loader->setDelegate(screen);
         return start(loader, record, false);
     },
     {},
     false},
    {"ranking",
     [](const QString& address, std::shared_ptr<RowCalls> screen) {
         auto record = std::make_shared<RankingItem>();
         record->imgURL = address;
         auto loader = RankImageDownloader::create();
         loader->setAppRankingItemInfo(record);
         loader->setDelegate(screen);
         return start(loader, record, true);
     },
     {},
     true},
    {"singer class",
     [](const QString& address, std::shared_ptr<RowCalls> screen) {
         auto record = std::make_shared<SingerClassInfo>();
         record->imgURL = address;
         auto loader = SingerIndexPageImageDownloader::create();
         loader->setSingerClassInfo(record);
         // The leading blank must arrive unchanged: the screen is expected to note "2:5 class-9".
         loader->setStrID(QStringLiteral(" class-9"));
         loader->setDelegate(screen);
         return start(loader, record, true);
     },
     QStringLiteral(" class-9"), true},
    {"album",
     [](const QString& address, std::shared_ptr<RowCalls> screen) {
         auto record = std::make_shared<AlbumItem>();
         record->albumImgURL = address;
         auto loader = SingerMoreMusicImageLoader::create();
         loader->setAppAlbumItem(record);
         loader->setDelegate(screen);
         return start(loader, record, false);
     },
     {},
     false},
    {"singer",
     [](const QString& address, std::shared_ptr<RowCalls> screen) {
         auto record = std::make_shared<SingerInfo>();
         record->imgURL = address;
         auto loader = SingerListImageLoader::create();
         loader->setAppSingerInfo(record);
         loader->setDelegate(screen);
         return start(loader, record, false);
     },
     {},
     false},
};

} // namespace

// Every loader meets seven answers, one good and six that must be turned down. A refusal shows
// only in issuccess(): the screen hears nothing and no file is left.
TEST_F(OnlineTest, ListPictureLoadersStoreOnlyPicturesAndTellOnlySuccess)
{
    service.route("GET", "/pic/good.png", reply(200, pngBytes(), "image/png"));
    // The status is 200 here, so it cannot give the bad body away. The next route is the reverse:
    // a good picture under a 404, which must not be stored either.
    service.route("GET", "/pic/bad.png", reply(200, "<html>busy</html>", "text/html"));
    service.route("GET", "/pic/gone.png", reply(404, pngBytes(), "image/png"));
    // A picture that names more pixels than a picture may have, one that would hold more bytes
    // than a decode may (16 bits a channel), the same hidden in an icon that names one pixel,
    // and a body longer than a picture may be.
    service.route("GET", "/pic/oversized.png", reply(200, oversizedPngBytes(), "image/png"));
    service.route("GET", "/pic/deep.png", reply(200, deepPngBytes(), "image/png"));
    service.route("GET", "/pic/deep.ico", reply(200, deepIcoBytes(), "image/x-icon"));
    // The body starts with a complete good picture and exceeds the limit by exactly that picture's
    // length, so looking at its first bytes is not enough to refuse it.
    service.route("GET", "/pic/long.png",
                  reply(200, pngBytes() + QByteArray(PictureDecoder::kMaxBytes, '\0'), "image/png"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const char* path : {"/pic/good.png", "/pic/bad.png", "/pic/gone.png", "/pic/oversized.png",
                                 "/pic/deep.png", "/pic/deep.ico", "/pic/long.png"}) {
            SCOPED_TRACE(path);
            const bool ok = QString(path).contains("good");
            const QString address = service.url(path);
            // The case before may have stored this same address. Without the removal, its file
            // would satisfy the check for a stored picture even if this loader wrote nothing.
            QFile::remove(cacheFile(address));
            auto screen = std::make_shared<RowCalls>();
            Started s = c.begin(address, screen);
            ASSERT_TRUE(processEventsUntil([&] { return !s.loader->isLoading(); }));

            EXPECT_EQ(s.loader->issuccess(), ok);
            // The received bytes must be let go in both outcomes, not only after a success.
            EXPECT_TRUE(s.loader->activeDownload().isNull());
            EXPECT_EQ(screen->calls, ok ? QStringList({"2:5" + c.strID}) : QStringList());
            EXPECT_FALSE(screen->offMain);
            EXPECT_EQ(QFile::exists(cacheFile(address)), ok);
            if (ok) {
                QFile file(cacheFile(address));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                // The cache keeps the bytes as they were served, not a picture encoded anew.
                EXPECT_EQ(file.readAll(), pngBytes());
            }
            EXPECT_EQ(bool(s.recordImage), c.fillsImage);
            if (s.recordImage) {
                EXPECT_EQ(s.recordImage().isNull(), !ok);
            }
        }
    }
}

// Two loaders run for each case: one loses its screen during the download, the other is cancelled
// while its screen lives on.
TEST_F(OnlineTest, ListPictureLoadersStaySilentWithoutTheirScreen)
{
    // The delay of 100 ms leaves time to drop the screen and to cancel before the answer arrives.
    service.route("GET", "/pic/slow.png", reply(200, pngBytes(), "image/png", 100));
    const QString address = service.url("/pic/slow.png");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto gone = std::make_shared<RowCalls>();
        Started orphan = c.begin(address, gone);
        // This lets go of the test's own reference to the screen. The loader must still finish,
        // and succeed, with nobody to tell.
        gone.reset();

        auto screen = std::make_shared<RowCalls>();
        // The added query gives this loader a cache file of its own; otherwise the orphan's stored
        // picture could not be told from one stored after the cancel.
        Started cancelled = c.begin(address + "?cancelled", screen);
        cancelled.loader->cancelDownload();
        EXPECT_FALSE(cancelled.loader->isLoading());

        ASSERT_TRUE(processEventsUntil([&] { return !orphan.loader->isLoading(); }));
        // Lets work still under way finish, so that a late call or a late file of the cancelled
        // loader would show in the checks below.
        EXPECT_TRUE(settleWork());
        EXPECT_TRUE(orphan.loader->issuccess());
        EXPECT_TRUE(screen->calls.isEmpty());
        EXPECT_FALSE(QFile::exists(cacheFile(address + "?cancelled")));
    }
}
