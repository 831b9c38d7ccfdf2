/*
 * Sends requests built by the client's own protocol classes to the demo service and reads the
 * answers with the same classes' parsers. Ids found in one answer feed the next request, from
 * class to songs or from singer to albums and videos, so the routes must agree with each other as
 * well as parse. SetUp has to point CatalogueConfig at the service before a URL is built. The last
 * test compares raw JSON counts instead.
 */
#include "CatalogueRoutes.h"
#include "SharedDemoService.h"

#include "catalogue/BannerImageProtocol.h"
#include "catalogue/CatalogueConfig.h"
#include "catalogue/FullImageResponseHD.h"
#include "catalogue/ImageProtocol.h"
#include "catalogue/KeySearchSingerProtocol.h"
#include "catalogue/MVProtocol.h"
#include "catalogue/NetListAlbumSongsProtocol.h"
#include "catalogue/NetListClassProtocol.h"
#include "catalogue/NetListClassSongsProtocol.h"
#include "catalogue/NetListRecommendProtocol.h"
#include "catalogue/NetListSongsProtocol.h"
#include "catalogue/PlainURLReader.h"
#include "catalogue/RadioProtocol.h"
#include "catalogue/RankingListProtocol.h"
#include "catalogue/RankingSongsProtocol.h"
#include "catalogue/SearchCommend.h"
#include "catalogue/SingerAlbumProtocol.h"
#include "catalogue/SingerClassProtocol.h"
#include "catalogue/SingerListProtocol.h"
#include "catalogue/SingerMVProtocol.h"
#include "catalogue/SingerSongsProtocol.h"
#include "foundation/NSDataCdnProtocol.h"
#include "settings/HttpSharedQueue.h"
#include "support/OffMain.h"
#include "support/TempHome.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

// One demo service for the whole test process, with the client's configuration pointing at it.
struct CatalogueRoutesTest : ::testing::Test {
    static DemoService& service() { return sharedDemoService(); }

    // Some requests are made with keys kept in the settings, which are copied into the home on
    // first use.
    TempHome home;

    void SetUp() override
    {
        const DemoCatalogue& demo = service().catalogue();
        QMap<QString, QString> entries;
        for (const auto& entry : DemoCatalogue::servicePaths())
            entries.insert(QString::fromStdString(entry.key), QString::fromStdString(demo.url(entry.path)));
        CatalogueConfig::setServiceHost(QString::fromStdString(demo.baseUrl()));
        // The map is captured by value because lookups come after SetUp has returned. A key it
        // lacks gives an empty string.
        CatalogueConfig::setServerConfig({[] { return true; }, [entries](const QString& k) { return entries.value(k); },
                                          [](const QString&) { return QString(); },
                                          [](const QString&) { return QString(); }});
    }
    void TearDown() override
    {
        // The queue and the configuration are reached through static calls and outlive the
        // fixture, so both are put back after each test.
        HttpSharedQueue::shutdown();
        CatalogueConfig::reset();
    }
    static QByteArray get(const QString& url)
    {
        // The client reads off the main thread, which never waits for the network.
        const QByteArray body = offMain([url] { return PlainURLReader::read(url, 1 << 20); });
        // JSON and pictures alike pass through the unpacker, so callers can hand the result
        // straight to a parser or to QImage.
        return NSDataCdnProtocol::gzipUnpack(body);
    }
};

TEST_F(CatalogueRoutesTest, LibraryAndRanking)
{
    auto classes = NetListClassProtocol::TokenData(get(NetListClassProtocol::requestURL(1, 20)));
    // The assertion ends the test on a failed parse, before the pointer is followed; the check for
    // an empty list guards index 0 in the same way.
    ASSERT_TRUE(classes);
    EXPECT_EQ(classes->status, 1);
    ASSERT_FALSE(classes->allClassContent.isEmpty());
    const int tag = classes->allClassContent[0]->tagID;

    auto songs = NetListClassSongsProtocol::TokenData(get(NetListClassSongsProtocol::requestURL(1, 2, tag)));
    ASSERT_TRUE(songs);
    // The page asked for holds 2 songs, while recordCount still counts the whole catalogue.
    EXPECT_EQ(songs->songs.size(), 2);
    EXPECT_EQ(songs->recordCount, int(service().catalogue().songs().size()));
    // Every hash of the catalogue is a song the tracker knows.
    const DemoSong* known = service().catalogue().songByHash(songs->songs[0]->strFileHash().toStdString());
    ASSERT_TRUE(known);
    EXPECT_EQ(songs->songs[0]->fileSize(), known->fileSize);
    // The small-file command answers the same MP3, so the small file's size is the MP3's.
    EXPECT_EQ(songs->songs[0]->m4aFileSize(), known->fileSize);

    auto lists = NetListRecommendProtocol::TokenData(get(NetListRecommendProtocol::requestURL(1, 10)));
    ASSERT_TRUE(lists);
    ASSERT_FALSE(lists->unitInfos.isEmpty());
    // Refers into lists, which lives to the end of the test; the banner check below needs the cid
    // again.
    const auto& list = *lists->unitInfos[0];
    auto listSongs =
        NetListSongsProtocol::TokenData(get(NetListSongsProtocol::requestURL(1, 20, list.cid, list.ctype)));
    ASSERT_TRUE(listSongs);
    EXPECT_FALSE(listSongs->songs.isEmpty());

    auto ranking = RankingListProtocol::TokenData(get(RankingListProtocol::requestURL(1, 10)));
    ASSERT_TRUE(ranking);
    ASSERT_FALSE(ranking->rankingItems.isEmpty());
    // A leftover size placeholder would make the address useless; the picture itself is fetched
    // from it below.
    EXPECT_FALSE(ranking->rankingItems[0]->imgURL.contains("{size}"));
    auto ranked =
        RankingSongsProtocol::TokenData(get(RankingSongsProtocol::requestURL(1, 10, ranking->rankingItems[0]->cid)));
    ASSERT_TRUE(ranked);
    // A page holds 10 songs at most: a catalogue of 7 would give 7, one of 12 would give 10.
    EXPECT_EQ(ranked->songs.size(), std::min<qsizetype>(10, qsizetype(service().catalogue().songs().size())));
    EXPECT_FALSE(QImage::fromData(get(ranking->rankingItems[0]->imgURL)).isNull());

    auto banners = BannerImageProtocol::tokenData(get(BannerImageProtocol::bannerImagesRequestURLWithCount(5)));
    ASSERT_TRUE(banners);
    ASSERT_FALSE(banners->bannerInfos.isEmpty());
    ASSERT_TRUE(banners->bannerInfos[0]->extra);
    // The first banner leads to the first recommended list, so two separate routes must name the
    // same cid.
    EXPECT_EQ(banners->bannerInfos[0]->extra->cid, list.cid);
}

TEST_F(CatalogueRoutesTest, SingersAlbumsAndVideos)
{
    auto classes = SingerClassProtocol::TokenData(get(SingerClassProtocol::requestURL(1, 1)));
    ASSERT_TRUE(classes);
    ASSERT_FALSE(classes->classItems.isEmpty());
    // The class id comes from the answer before, so this also shows that the ids the service gives
    // out are ones it accepts.
    auto singers =
        SingerListProtocol::TokenData(get(SingerListProtocol::requestURL(1, 30, classes->classItems[0]->classID)));
    ASSERT_TRUE(singers);
    ASSERT_FALSE(singers->singerInfos.isEmpty());
    const auto& singer = *singers->singerInfos[0];

    auto albums = SingerAlbumProtocol::TokenData(get(SingerAlbumProtocol::requestURL(1, 10, singer.singerID)));
    ASSERT_TRUE(albums);
    // An assertion rather than an expectation, as the first album is read in the next statement.
    ASSERT_EQ(albums->albums.size(), 1);
    auto albumSongs = NetListAlbumSongsProtocol::TokenData(
        get(NetListAlbumSongsProtocol::requestURL(1, 10, albums->albums[0]->albumID)));
    ASSERT_TRUE(albumSongs);
    EXPECT_EQ(albumSongs->songs.size(), 2);
    auto songs = SingerSongsProtocol::TokenData(get(SingerSongsProtocol::requestURL(1, 10, singer.singerID)));
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->songs.size(), 2);

    auto mvs =
        SingerMVProtocol::TokenData(get(SingerMVProtocol::requestURL(1, 10, singer.singerID, singer.singerName)));
    ASSERT_TRUE(mvs);
    ASSERT_EQ(mvs->mvs.size(), 1);
    auto classList = MVProtocol::TokenData(get(MVProtocol::requestURL(1, 20, 1)));
    ASSERT_TRUE(classList);
    EXPECT_EQ(classList->MVListItems.size(), 1);
    const QString hash = mvs->mvs[0]->hash;
    // TrackerMvInfo makes its request itself instead of returning a URL for get, so the whole call
    // moves off the main thread. The hash is captured by value for that thread.
    const auto variant = offMain([hash] { return MVProtocol::TrackerMvInfo(hash); });
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->clarity, "sd");

    // Parsed in the constructor, so there is no null to test for; the status tells the outcome. It
    // is 0 here, where the class list above has 1.
    const FullImageResponseHD images(get(ImageProtocol::fullSingerImageRequestURLHD(singer.singerName)));
    EXPECT_EQ(images.status, 0);
    ASSERT_EQ(images.urls.size(), 2);
    EXPECT_EQ(images.singer, singer.singerName);
    EXPECT_FALSE(QImage::fromData(get(images.urls[0])).isNull());
}

TEST_F(CatalogueRoutesTest, SearchKeywordsAndRadio)
{
    // Part of a name is enough: "Trio" finds "Demo Trio".
    auto found = KeySearchSingerProtocol::TokenData(get(KeySearchSingerProtocol::requestURL(1, 20, "Trio")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->singerName, "Demo Trio");
    EXPECT_EQ(found->recordCount, 1);

    const auto keywords = SearchCommend::tokenSearchCommend(get(SearchCommend::searchCommendURL()));
    // Two separate checks: the answer could be parsed, and the list in it has entries.
    ASSERT_TRUE(keywords);
    EXPECT_FALSE(keywords->isEmpty());

    auto stations = RadioProtocol::tokenRadioList(get(RadioProtocol::radioListRequestSRCurl()));
    ASSERT_TRUE(stations);
    ASSERT_FALSE(stations->radios.isEmpty());
    const RadioInfo& station = *stations->radios[0];
    EXPECT_FALSE(QImage::fromData(get(station.imageName)).isNull());

    // The songs of a station are asked for by POST, which get cannot do. Host and port come from
    // the configured address, while the path is written out in the call below.
    httplib::Client client(QUrl(RadioProtocol::radioSongsURLWithoutSrc()).host().toStdString(),
                           QUrl(RadioProtocol::radioSongsURLWithoutSrc()).port());
    const auto reply =
        client.Post("/fm/app/i/?cmd=1",
                    RadioProtocol::radioSongsPostInfoIDStr(station.radioIDStr, station.type, "0", 8).toStdString(),
                    "application/x-www-form-urlencoded");
    // False only when no reply arrived at all; a reply with unusable content is caught by the
    // parse that follows.
    ASSERT_TRUE(reply);
    auto songs = RadioProtocol::radioSongResponse(QByteArray::fromStdString(reply->body));
    ASSERT_TRUE(songs);
    ASSERT_EQ(songs->radioSongs.size(), 1);
    // As many songs as the last argument of the request body asked for.
    EXPECT_EQ(songs->radioSongs[0]->songs.size(), 8);
    for (const auto& song : songs->radioSongs[0]->songs)
        EXPECT_EQ(song->m4aFileSize(), song->fileSize());
    // One station was asked for, and the single entry must be that station and not another.
    EXPECT_EQ(songs->radioSongs[0]->radioID, station.radioID);
}

// The song searches report as many music videos as the video search lists for the keyword.
TEST_F(CatalogueRoutesTest, SongAndVideoSearchesAgreeOnTheVideos)
{
    // Needs no capture because get and service are static. A body that is not a JSON object reads
    // as an empty one, which counts as 0 videos.
    const auto json = [](const QString& path) {
        return QJsonDocument::fromJson(get(QString::fromStdString(service().catalogue().url(path.toStdString()))))
            .object();
    };
    for (const char* keyword : {"Tune", "demo band", "Tone 1", "Kite", "nothing at all"}) {
        SCOPED_TRACE(keyword);
        // Three of the keywords contain blanks, which may not stand in a query as they are: "demo
        // band" becomes "demo%20band".
        const QString word = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(keyword)));
        const int listed =
            json("/api/v3/search/mv?keyword=" + word).value("data").toObject().value("info").toArray().size();
        // Command 304 has mvcount at the top level of its answer, command 300 inside data; both
        // must equal the length of the list.
        EXPECT_EQ(json("/new/app/i/search.php?cmd=304&page=1&pagesize=20&keyword=" + word).value("mvcount").toInt(),
                  listed);
        EXPECT_EQ(
            json("/new/app/i/search.php?cmd=300&keyword=" + word).value("data").toObject().value("mvcount").toInt(),
            listed);
    }
}

} // namespace
