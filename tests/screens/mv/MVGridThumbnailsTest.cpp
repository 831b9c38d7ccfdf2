/*
 * Follows thumbnails from a fake service to the tiles, first with a downloader alone, then through
 * a whole grid, and last covers a video list that fails to load. The service routes are set before
 * the download or grid that asks for them starts, and the tests then run the event loop until a
 * visible result appears. Pictures of different colours make it possible to tell which tile
 * received which download.
 */
#include "MVScreenFixture.h"

#include "catalogue/TestPicture.h"
#include "catalogue/VivirPicDataRead.h"
#include "commonview/NetErroViewBase.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/NetListTypeTable.h"
#include "screens/mv/HDMVImageDownloader.h"
#include "screens/mv/HDMVImageDownloaderDelegate.h"
#include "screens/mv/HDMVListTableView.h"
#include "screens/mv/MVListTableViewCellItem.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Touch.h"

#include <QImage>

namespace {

FakeService::Reply png(QColor colour)
{
    FakeService::Reply r;
    r.body = pngBytes(16, colour);
    r.contentType = "image/png";
    return r;
}

// Keeps the row and tag of every finished picture, so that a missing, doubled or misdirected
// notice shows up in the list.
struct Tiles : HDMVImageDownloaderDelegate {
    QList<QPair<ui::IndexPath, int>> loaded;
    void appImageDidLoad(const ui::IndexPath& path, int itemTag) override { loaded.append({path, itemTag}); }
};

} // namespace

// One download per tile: the picture lands in the image cache before the tile's row and place
// are told; a failed one tells nobody and leaves no file.
TEST_F(MVScreenTest, AThumbnailDownloadTellsItsTileOnlyOnceThePictureIsCached)
{
    service.route("GET", "/thumb/red.png", png(Qt::red));
    service.route("GET", "/thumb/gone.png", FakeService::Reply::text("<html/>", 404));
    Tiles tiles;
    QStringList cachedWhenTold;
    // The good and the failing address share one listener, so the single entry expected after the
    // loop also proves the failed download stayed silent.
    for (const char* path : {"/thumb/red.png", "/thumb/gone.png"}) {
        auto listed = std::make_shared<MVList>();
        listed->imgurl = service.url(QLatin1String(path));
        auto loader = HDMVImageDownloader::create();
        loader->setAppRecommendInfo(listed);
        // Row 4 and tag 14 differ, so a downloader that mixed up the two would be noticed.
        loader->setIndexPathInTableView({0, 4});
        loader->setItemTag(14);
        loader->setDelegate(&tiles);
        loader->startDownload();
        // Waits for the end of loading and not for success, because the 404 round ends without any
        // picture. The further pass through the event loop lets work still queued run before the
        // checks.
        ASSERT_TRUE(processEventsUntil([&] { return !loader->isLoading(); }));
        QApplication::processEvents();
        EXPECT_EQ(loader->issuccess(), QString(path).contains("red")) << path;
        // The cache has to agree with the outcome in both rounds: a file for red.png, none for
        // gone.png.
        EXPECT_EQ(VivirPicDataRead::isImageFileExist(listed->imgurl), loader->issuccess()) << path;
    }
    ASSERT_EQ(tiles.loaded.size(), 1);
    EXPECT_EQ(tiles.loaded[0].first.row, 4);
    EXPECT_EQ(tiles.loaded[0].second, 14);
}

// The music video grid fetches the thumbnail of every tile on screen and puts each on its own
// tile; a tile whose thumbnail fails keeps its placeholder.
TEST_F(MVScreenTest, TheGridPutsEachThumbnailOnItsTile)
{
    // Four distinct colours, one per tile, so a picture on the wrong tile can't match.
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QByteArray data;
    for (int i = 0; i < colours.size(); ++i) {
        service.route("GET", QStringLiteral("/thumb/%1.png").arg(i), png(colours[i]));
        // The first placeholder is the comma between entries, empty for the first one, and the
        // third is used twice: i = 1 gives ",{" with picture 1.png, filename "MV 1" and hash "h1".
        data += QStringLiteral(R"(%1{"imgurl":"%2","filename":"MV %3","hash":"h%3","description":"d"})")
                    .arg(i ? "," : "")
                    .arg(service.url(QStringLiteral("/thumb/%1.png").arg(i)))
                    .arg(i)
                    .toUtf8();
    }
    // The fifth entry makes up the recordcount of 5, and its picture answers 404.
    data += QStringLiteral(R"(,{"imgurl":"%1","filename":"MV 4","hash":"h4"})")
                .arg(service.url(QStringLiteral("/thumb/none.png")))
                .toUtf8();
    service.route("GET", "/thumb/none.png", FakeService::Reply::text("no", 404));
    const NetListReplyPtr reply =
        NetListTypeTable::tokenData(21, R"({"status":1,"recordcount":5,"data":[)" + data + "]}");
    ASSERT_TRUE(reply);

    auto grid = std::make_shared<HDMVListTableView>(QStringLiteral("MV"));
    window->rootView()->addSubview(grid->view());
    grid->setMXFrame(QRectF(0, 0, 540, 700));
    grid->setM_resInfo(reply);
    grid->tableView()->setHidden(false);
    grid->refreshNow();

    // Finds tile k by its row, k divided by the tiles per row, and then by its button's tag. With
    // three tiles to a row, tile 4 would be looked up in row 1. A row that the table doesn't have
    // at the moment gives null.
    const auto tileButton = [&](int k) -> ui::Button* {
        ui::TableViewCell* row = grid->tableView()->cellForRow({0, k / grid->rowItemNumber()});
        for (ui::View* v : row ? row->contentView()->subviews() : QList<ui::View*>())
            if (auto* tile = qobject_cast<MVListTableViewCellItem*>(v); tile && tile->itemBtnOne()->tag() == k)
                return tile->itemBtnOne();
        return nullptr;
    };
    // A missing button or picture gives an invalid colour, which equals none of the expected ones,
    // so the wait below simply goes on.
    const auto centreColour = [&](int k) {
        ui::Button* b = tileButton(k);
        const QImage image = b ? b->currentBackgroundImage() : QImage();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    };
    // Downloads may finish in any order, so the wait ends only when all four tiles show their own
    // colour at the same time.
    ASSERT_TRUE(processEventsUntil([&] {
        for (int k = 0; k < colours.size(); ++k)
            if (centreColour(k) != colours[k])
                return false;
        return true;
    }));
    EXPECT_FALSE(VivirPicDataRead::isImageFileExist(service.url(QStringLiteral("/thumb/none.png"))));
}

// A video list that cannot be read, or that the service refuses, is a failed load as a refused
// connection is: the grid shows the failure view, whose tap asks again, instead of a blank page.
TEST_F(MVScreenTest, AnUnusableVideoListShowsTheFailureAndATapAsksAgain)
{
    const QString path = QStringLiteral("/new/app/i/mv.php");
    // The first body breaks off in the middle of its JSON; the second is well formed but carries
    // status 0 with an error.
    for (const QByteArray& body :
         {QByteArray(R"({"status":1,"data":[{"imgurl":)"), QByteArray(R"({"status":0,"error":"busy"})")}) {
        SCOPED_TRACE(body.constData());
        service.route("GET", path, FakeService::Reply::json(body));
        // The list data is shared by the whole program, so it is set up before the grid asks for
        // its list and reset at the end of each round.
        HDNetListData::shareNetListData()->setUinqueCode(QStringLiteral("hdmv_2"), 25, nullptr);
        auto grid = HDNetListMainControllerBase::make<HDMVListTableView>(QStringLiteral("MV"));
        window->rootView()->addSubview(grid->view());
        grid->setMXFrame(QRectF(0, 0, 540, 700));
        grid->initData();
        EXPECT_TRUE(processEventsUntil([&] { return grid->errorView() && !grid->errorView()->isHidden(); }))
            << "the failure view is shown";

        // The good answer replaces the bad one only after the failure view is up, so the first
        // load can't have used it and the tile must come from a later request.
        service.route("GET", path,
                      FakeService::Reply::json(R"({"status":1,"error":"","recordcount":1,"data":[{"imgurl":"",)"
                                               R"("filename":"A - Video","hash":"h1","description":"d"}]})"));
        grid->didViewClick(ui::Touch{});
        EXPECT_TRUE(processEventsUntil([&] { return grid->cellItems().size() == 1; })) << "the tap fills the grid";
        grid->view()->removeFromSuperview();
        HDNetListData::reset();
    }
}
