/*
 * Checks the addresses that catalogue searches ask for and the parsing of their replies, all
 * without a network. Builders are called with the scripted configuration and compared with whole
 * addresses; parsers get JSON literals and are checked field by field. Building a
 * KeySearchProtocol address also writes the keyword to the search history, so the fixture sets up
 * a database in a temporary home.
 */
#include "ScriptedConfig.h"

#include "catalogue/AlbumRespondInfoProtocol.h"
#include "catalogue/CatalogueSong.h"
#include "catalogue/KeySearchProtocol.h"
#include "catalogue/KeySearchSingerProtocol.h"
#include "library/BookMarkManager.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "support/TempHome.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The home is a member, so it exists before SetUp opens the database and is removed only after
// TearDown has reset it. The tables are brought up to date after the database is initialised,
// since the history check reads them.
struct SearchRequestsTest : ::testing::Test {
    ScriptedConfig config;
    TempHome home;
    void SetUp() override
    {
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
    }
    void TearDown() override { DataPersistenceFactory::reset(); }
};

TEST_F(SearchRequestsTest, Addresses)
{
    // The addresses are built while this table is initialised, so the history is already written
    // when it is read below. Without a loaded entry they start with the service host. A fourth
    // argument to KeySearchSingerProtocol::requestURL switches from search.php to the v3 song
    // search and becomes showtype; the two-argument KeySearchProtocol::requestURL asks for counts,
    // its first argument being the type.
    const struct {
        QString built;
        const char* expected;
    } cases[] = {
        {KeySearchSingerProtocol::requestURL(2, 20, "ab"),
         "http://svc/new/app/i/search.php?cmd=304&keyword=ab&pagesize=20&page=2"},
        {KeySearchSingerProtocol::requestURLWithoutCDN(1, 20, "a b"),
         "http://svc/new/app/i/search.php?cmd=304&keyword=a%20b&pagesize=20&page=1"},
        {KeySearchSingerProtocol::requestURL(1, 30, "x&y", 2),
         "http://svc/api/v3/search/song?keyword=x%26y&page=1&pagesize=30&showtype=2"},
        {KeySearchSingerProtocol::requestMVURL(3, 10, "歌"),
         "http://svc/api/v3/search/mv?keyword=%E6%AD%8C&page=3&pagesize=10"},
        {KeySearchSingerProtocol::requestAlbumURLWithoutCDN(1, 10, "k"),
         "http://svc/api/v3/search/album?keyword=k&page=1&pagesize=10"},
        {KeySearchSingerProtocol::requestRecommendURL(1, 10, "k"),
         "http://svc/api/v3/search/special?keyword=k&page=1&pagesize=10"},
        {AlbumRespondInfoProtocol::requestURLWithtID(8, 2), "http://svc/new/app/i/quku.php?cmd=108&cid=8&ctype=2"},
        {KeySearchProtocol::requestURL(1, 20, "q=1"),
         "http://svc/new/app/i/search.php?cmd=300&keyword=q%3D1&pagesize=20&page=1"},
        {KeySearchProtocol::requestURL(2, 20, "love"),
         "http://svc/new/app/i/search.php?cmd=300&keyword=love&pagesize=20&page=2"},
        {KeySearchProtocol::requestURL(4, "kiss"), "http://svc/api/v3/search/count?keyword=kiss&type=4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
    // No search was sent: building the addresses for "love" and "kiss" was enough to record them.
    const QStringList history = BookMarkManager::SelectAllBookMarkORDERBYID();
    EXPECT_TRUE(history.contains("love"));
    EXPECT_TRUE(history.contains("kiss"));
    // Holds whether or not "q=1" was stored; it only rules out a second row for it.
    EXPECT_EQ(history.count("q=1"), history.contains("q=1") ? 1 : 0);

    // With an entry loaded, the plain builder takes its value and the WithoutCDN one its src. The
    // command and parameters stay the same.
    config.load({{"songsinger", {"http://cdn/s", "", "http://src/s"}}});
    EXPECT_EQ(KeySearchSingerProtocol::requestURL(1, 2, "k"), "http://cdn/s?cmd=304&keyword=k&pagesize=2&page=1");
    EXPECT_EQ(KeySearchSingerProtocol::requestURLWithoutCDN(1, 2, "k"),
              "http://src/s?cmd=304&keyword=k&pagesize=2&page=1");
}

TEST_F(SearchRequestsTest, CombinedSearch)
{
    auto r = KeySearchSingerProtocol::TokenData(R"({"status": 1, "songcount": 120, "mvcount": "4",
        "singerdata": [{"singerid": 9, "albumcount": 3, "songcount": 50, "singer": "S"},
                       {"singerid": 10, "singer": "T"}],
        "songdata": [{"filename": "S - Song【DJ】", "size": 4096000, "bitrate": 128, "isnew": 1,
                      "mvhash": "m", "mvtrack": "1", "mvtype": "2", "mvimg": "i", "feetype": 1},
                     {"filename": "S - Two"}]})");
    ASSERT_TRUE(r);
    // Singer fields come from the first row of singerdata, so the id is 9 and not 10.
    EXPECT_EQ(r->singerID, 9);
    EXPECT_EQ(r->singerName, "S");
    EXPECT_EQ(r->albumcount, 3);
    EXPECT_EQ(r->songcount, 50);
    // The reply has two counts of songs: the outer songcount, 120, is the total of the search,
    // while the 50 inside the singer's row belongs to the singer.
    EXPECT_EQ(r->recordCount, 120);
    // The count came as the string "4"; numbers are read from strings too.
    EXPECT_EQ(r->mvCount, 4);
    ASSERT_EQ(r->songs.size(), 2);
    const SongInfo& song = *r->songs[0];
    // The title shown loses the bracketed 【DJ】 and the net title keeps it.
    EXPECT_EQ(song.musictitle(), "S - Song");
    EXPECT_EQ(song.netTitle(), "S - Song【DJ】");
    // Size 4096000 at bitrate 128 gives an m4a size of 512000.
    EXPECT_EQ(song.m4aFileSize(), 4096000u / 8);
    EXPECT_EQ(song.isnew(), 1.0);
    // The reply's feetype of 1 does not become a charge type.
    EXPECT_EQ(song.chargeType(), SongInfo::kChargeTypeUnknown);
    EXPECT_EQ(song.str_mvtrack(), "1");
    EXPECT_EQ(song.str_mvimg(), "i");
    EXPECT_TRUE(song.isOnline());
    EXPECT_EQ(r->songs[1]->musictitle(), "S - Two");

    // An empty array, an object and a string in place of the singer rows each mean no singer. The
    // songs must still be read, and an empty song object still counts as one.
    for (const char* rows : {R"([])", R"({"singer": "S"})", R"("S")"}) {
        auto none = KeySearchSingerProtocol::TokenData(
            QString(R"({"status": 1, "singerdata": %1, "songdata": [{}]})").arg(rows).toUtf8());
        ASSERT_TRUE(none) << rows;
        EXPECT_TRUE(none->singerName.isNull()) << rows;
        EXPECT_EQ(none->songs.size(), 1) << rows;
    }
    // Cut-off JSON and an empty body give no result at all, unlike a reply that merely lacks a
    // singer.
    EXPECT_FALSE(KeySearchSingerProtocol::TokenData("{"));
    EXPECT_FALSE(KeySearchSingerProtocol::TokenData(""));
}

TEST_F(SearchRequestsTest, SearchSongFields)
{
    // The same kind of song row as in the combined search, read into a CatalogueSong. Here
    // fileName holds the shortened title.
    const CatalogueSong s = CatalogueSong::fromSearchObject(QJsonDocument::fromJson(R"({
        "filename": "S - Song【DJ】", "size": 4096000, "bitrate": 128, "isnew": 1, "owner": 2,
        "hash": "h", "extname": "mp3", "timelength": 200, "mvhash": "m", "mvtrack": "1",
        "mvtype": "2", "mvimg": "i", "feetype": 1, "320hash": "x", "320size": 9})")
                                                                .object());
    EXPECT_EQ(s.fileName, "S - Song");
    EXPECT_EQ(s.netTitle, "S - Song【DJ】");
    EXPECT_EQ(s.m4aFileSize, 4096000u / 8);
    EXPECT_EQ(s.isnew, 1.0);
    // As above, feetype 1 is not taken over: the field stays at 999.
    EXPECT_EQ(s.chargeType, 999);
    EXPECT_EQ(s.str_mvtrack, "1");
    EXPECT_EQ(s.str_mvtype, "2");
    EXPECT_EQ(s.str_mvimg, "i");
    // Comes from "320size", the size beside "320hash", not from the plain size.
    EXPECT_EQ(s.superMp3Size, 9u);
    EXPECT_EQ(s.storeType, 1);
}

TEST_F(SearchRequestsTest, NewerInterfaceReplies)
{
    // These replies keep their rows in data.info and the total in data.total, one level deeper
    // than the combined search.
    auto mv = KeySearchSingerProtocol::TokenMVData(R"({"status": 1, "data": {"total": 7, "info": [
        {"filename": "F", "hash": "h", "track": 2, "type": "3", "imgurl": "a/{size}/{SIZE}",
         "isnew": true, "singername": "S"}]}})");
    ASSERT_TRUE(mv);
    EXPECT_EQ(mv->recordCount, 7);
    ASSERT_EQ(mv->mvs.size(), 1);
    // Only the lower-case {size} is replaced, by 150; {SIZE} stays as it is.
    EXPECT_EQ(mv->mvs[0]->imgurl, "a/150/{SIZE}");
    EXPECT_EQ(mv->mvs[0]->type, 3);
    EXPECT_TRUE(mv->mvs[0]->isnew);
    EXPECT_EQ(mv->mvs[0]->singer, "S");

    auto albums = KeySearchSingerProtocol::TokenAlbumData(R"({"status": 0, "data": {"total": 1,
        "info": [{"albumid": 5, "albumname": "A", "singername": "S", "imgurl": "{size}", "intro": "d"}]}})");
    ASSERT_TRUE(albums);
    // Status 0 does not stop the parsing: albums are returned along with it, so a caller has to
    // look at the status itself.
    EXPECT_EQ(albums->status, 0);
    ASSERT_EQ(albums->albums.size(), 1);
    EXPECT_EQ(albums->albums[0]->albumImgURL, "150");
    EXPECT_EQ(albums->albums[0]->description, "d");

    auto specials = KeySearchSingerProtocol::TokenRecommendData(R"({"status": 1, "data": {"info": [
        {"specialid": 4, "specialname": "N", "singername": "S", "intro": "d"}]}})");
    ASSERT_TRUE(specials);
    // An entry's specialid and specialname land in cid and cname. This reply has no total and is
    // still read.
    EXPECT_EQ(specials->recommends[0]->cid, 4);
    EXPECT_EQ(specials->recommends[0]->cname, "N");

    auto counts = KeySearchProtocol::TokenData(R"({"status": 1, "data": {"songcount": 10,
        "mvcount": 2, "albumcount": 3, "specialcount": "4"}})");
    ASSERT_TRUE(counts);
    // The song count serves as the record count, and specialcount, here a string, as
    // recommendCount. A reply of counts carries no songs.
    EXPECT_EQ(counts->recordCount, 10);
    EXPECT_EQ(counts->mvCount, 2);
    EXPECT_EQ(counts->albumcount, 3);
    EXPECT_EQ(counts->recommendCount, 4);
    EXPECT_TRUE(counts->songs.isEmpty());

    // This reply is flat, with no data object, and status 0 is again handed on rather than
    // refused.
    auto info = AlbumRespondInfoProtocol::tokenAlbumInfoData(R"({"status": 0, "cname": "L", "singer": "S"})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 0);
    EXPECT_EQ(info->canme, "L");

    // Valid JSON is not enough: an array where an object is expected gives no result.
    EXPECT_FALSE(KeySearchSingerProtocol::TokenMVData("[]"));
    EXPECT_FALSE(AlbumRespondInfoProtocol::tokenAlbumInfoData(""));
}

} // namespace
