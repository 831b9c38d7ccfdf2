/*
 * Compares the addresses that the library and ranking protocols build, then feeds their parsers
 * literal JSON replies. The address tests hand tables of built and expected strings to one helper,
 * first on built-in defaults and then on configured bases. The parser tests cover numbers sent as
 * text, missing fields, failed statuses and broken bodies. In these parsers a failed status still
 * gives a result, while a body that is not a complete JSON object gives none.
 */
#include "ScriptedConfig.h"

#include "catalogue/NetListAlbumSongsProtocol.h"
#include "catalogue/NetListClassAlbumProtocol.h"
#include "catalogue/NetListClassGreatestProtocol.h"
#include "catalogue/NetListClassGreatestSongProtocol.h"
#include "catalogue/NetListClassProtocol.h"
#include "catalogue/NetListClassSongsProtocol.h"
#include "catalogue/NetListNewSongsProtocol.h"
#include "catalogue/NetListRecommendProtocol.h"
#include "catalogue/NetListSongsProtocol.h"
#include "catalogue/RankingListProtocol.h"
#include "catalogue/RankingSongsProtocol.h"
#include "foundation/StatisticInfo.h"

#include <gtest/gtest.h>

namespace {

// The address is built while the table is being initialised, so configuration and channel code
// must be in place before expectUrls is called.
struct UrlCase {
    QString built;
    const char* expected;
};

void expectUrls(const std::vector<UrlCase>& cases)
{
    for (const UrlCase& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
}

TEST(LibraryRequestsTest, AddressesOnBuiltInDefaults)
{
    ScriptedConfig config;
    // The ranking list address carries the channel code, which appears as 1002 below once this has
    // run.
    StatisticInfo::initChannelCode();
    const QString lib = "http://svc/new/app/i/quku.php";
    const QString list = "http://svc/new/app/i/vivir.php";
    // Arguments come as page, page size, id, while the query puts the id first: (2, 30, 17)
    // becomes tagid=17&page=2&pagesize=30. The class list takes a page and size too but leaves
    // them out, so (3, 40) gives just cmd=100.
    expectUrls({
        {NetListClassProtocol::requestURL(3, 40), "http://svc/new/app/i/quku.php?cmd=100"},
        {NetListClassSongsProtocol::requestURL(2, 30, 17),
         "http://svc/new/app/i/quku.php?cmd=101&tagid=17&page=2&pagesize=30"},
        {NetListClassAlbumProtocol::requestURL(2, 30, 17),
         "http://svc/new/app/i/quku.php?cmd=102&tagid=17&page=2&pagesize=30"},
        {NetListClassGreatestProtocol::requestURL(2, 30, 17),
         "http://svc/new/app/i/quku.php?cmd=103&tagid=17&page=2&pagesize=30"},
        {NetListClassGreatestSongProtocol::requestURL(2, 30, 17),
         "http://svc/new/app/i/quku.php?cmd=105&cid=17&page=2&pagesize=30"},
        {NetListAlbumSongsProtocol::requestURL(2, 30, 17),
         "http://svc/new/app/i/quku.php?cmd=104&albumid=17&page=2&pagesize=30"},
        {NetListSongsProtocol::requestURL(1, 50, 8, 2),
         "http://svc/new/app/i/quku.php?cmd=107&cid=8&ctype=2&page=1&pagesize=50"},
        {NetListRecommendProtocol::requestURL(1, 12), "http://svc/new/app/i/quku.php?cmd=106&page=1&pagesize=12"},
        {RankingSongsProtocol::requestURL(2, 30, 5), "http://svc/new/app/i/vivir.php?cmd=101&cid=5&page=2&pagesize=30"},
        {NetListNewSongsProtocol::requestURL(2, 30), "http://svc/new/app/i/vivir.php?cmd=106&page=2&pagesize=30"},
        {RankingListProtocol::requestURL(1, 20),
         "http://svc/new/app/i/vivir.php?cmd=100&cid=21&channel=1002&page=1&pagesize=20"},
    });
    // Undoes the initialisation, because the channel code outlives this test; the next test
    // expects an empty "channel=".
    StatisticInfo::resetChannelCode();
}

TEST(LibraryRequestsTest, CdnAndOriginBasesFromConfiguration)
{
    ScriptedConfig config;
    config.load({{"musiclib", {"http://cdn/lib", "", "http://src/lib"}},
                 {"songlist", {"http://cdn/songs", "", "http://src/songs"}},
                 {"billlist", {"http://cdn/bill", "", ""}}});
    expectUrls({
        {NetListClassSongsProtocol::requestURL(2, 30, 17), "http://cdn/lib?cmd=101&tagid=17&page=2&pagesize=30"},
        {NetListClassSongsProtocol::requestURLWithoutCDN(2, 30, 17),
         "http://src/lib?cmd=101&tagid=17&page=2&pagesize=30"},
        {NetListClassProtocol::requestURLWithoutCDN(1, 1), "http://src/lib?cmd=100"},
        {NetListSongsProtocol::requestURLWithoutCDN(1, 50, 8, 2),
         "http://src/lib?cmd=107&cid=8&ctype=2&page=1&pagesize=50"},
        {NetListNewSongsProtocol::requestURL(1, 10), "http://cdn/songs?cmd=106&page=1&pagesize=10"},
        {RankingSongsProtocol::requestURLWithoutCDN(1, 10, 4), "http://src/songs?cmd=101&cid=4&page=1&pagesize=10"},
        {RankingListProtocol::requestURL(1, 20), "http://cdn/bill?cmd=100&cid=21&channel=&page=1&pagesize=20"},
        {RankingListProtocol::requestURLWithoutCDN(1, 20),
         "http://svc/new/app/i/vivir.php?cmd=100&cid=21&channel=&page=1&pagesize=20"},
    });
}

// Reduces items to their names in list order, so both content and order can be compared in one
// expectation.
QStringList names(const QList<std::shared_ptr<ClassItem>>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i->name;
    return out;
}

TEST(LibraryRequestsTest, ClassList)
{
    // The %1 is filled in with the status, so the same data can be parsed once as a success and
    // once as a failure.
    const char* body = R"({"status": %1, "data": [
        {"tagid": 1, "tagname": "A", "subtag": [{"tagid": 11, "tagname": "a1", "imgurl": "i1"},
                                                {"tagid": "12", "tagname": "a2"}]},
        {"tagid": 2, "tagname": "B"}]})";
    auto ok = NetListClassProtocol::TokenData(QString::fromUtf8(body).arg(1).toUtf8());
    ASSERT_TRUE(ok);
    // On status 1 the extra "全部" name goes in front of the top-level names. It is added to the
    // name list alone; classContent still holds just A and B, and allClassContent holds the
    // subtags of the classes in one flat list.
    EXPECT_EQ(ok->allClassItemNames, QStringList({"全部", "A", "B"}));
    EXPECT_EQ(names(ok->classContent), QStringList({"A", "B"}));
    EXPECT_EQ(names(ok->allClassContent), QStringList({"a1", "a2"}));
    EXPECT_EQ(ok->allClassContent[0]->classImageUrl, "i1");
    // This tagid was sent as the text "12" and is read as a number.
    EXPECT_EQ(ok->allClassContent[1]->tagID, 12);
    // B has no subtags and therefore gets no key, while "全部" gathers the subtags found across the
    // classes.
    EXPECT_EQ(ok->classItemsDict.keys(), QStringList({"A", "全部"}));
    EXPECT_EQ(names(ok->classItemsDict["A"]), QStringList({"a1", "a2"}));
    EXPECT_EQ(names(ok->classItemsDict["全部"]), QStringList({"a1", "a2"}));
    // Compares shared pointers, so the nested item and the flat list's item must be one object,
    // not two equal copies.
    EXPECT_EQ(ok->classContent[0]->subClassItem[0], ok->allClassContent[0]);

    // A failed status loses the "全部" name from the name list, yet the data is still parsed and the
    // dictionary keeps its "全部" key.
    auto failed = NetListClassProtocol::TokenData(QString::fromUtf8(body).arg(0).toUtf8());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->allClassItemNames, QStringList({"A", "B"}));
    EXPECT_TRUE(failed->classItemsDict.contains("全部"));

    // Without a single subtag the dictionary stays empty, so even on status 1 a caller cannot
    // count on the "全部" key being there.
    auto flat = NetListClassProtocol::TokenData(R"({"status": 1, "data": [{"tagname": "C"}]})");
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->classItemsDict.isEmpty());

    EXPECT_FALSE(NetListClassProtocol::TokenData(""));
    EXPECT_FALSE(NetListClassProtocol::TokenData("[]"));
}

TEST(LibraryRequestsTest, RankingLists)
{
    // Covers a full entry, one with just an image address and an empty one; the last two must
    // still produce items.
    auto r = RankingListProtocol::TokenData(R"({"status": 1, "showtype": "2", "data": [
        {"cid": 3, "sign": 1, "cnum": "40", "singer": "S", "cname": "Top", "mtime": "m",
         "imgurl": "http://i/{size}/x_{SIZE}.jpg", "description": "d"},
        {"imgurl": "http://i/plain.jpg"}, {}]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->showtype, 2);
    ASSERT_EQ(r->rankingItems.size(), 3);
    const RankingItem& top = *r->rankingItems[0];
    EXPECT_EQ(top.cid, 3);
    EXPECT_EQ(top.cnum, 40);
    EXPECT_EQ(top.cname, "Top");
    // Both spellings of the placeholder, {size} and {SIZE}, are replaced by 150; an address
    // without one passes through unchanged.
    EXPECT_EQ(top.imgURL, "http://i/150/x_150.jpg");
    EXPECT_EQ(r->rankingItems[1]->imgURL, "http://i/plain.jpg");
    EXPECT_TRUE(r->rankingItems[2]->imgURL.isEmpty());
}

TEST(LibraryRequestsTest, ItemListsAreReadWhateverTheStatus)
{
    // Status 0 together with data: the error text and the albums are both kept, so a caller has to
    // look at the status itself.
    auto albums = NetListClassAlbumProtocol::TokenData(R"({"status": 0, "error": "e", "data": [
        {"albumid": 9, "albumname": "One", "singer": "S", "publishtime": "2012",
         "imgurl": "u{size}", "description": "d"}, {"albumname": "Two"}]})");
    ASSERT_TRUE(albums);
    EXPECT_EQ(albums->status, 0);
    EXPECT_EQ(albums->error, "e");
    ASSERT_EQ(albums->albums.size(), 2);
    EXPECT_EQ(albums->albums[0]->albumID, 9);
    // Unlike the ranking list, the album parser leaves the {size} placeholder in the address for
    // its user to fill in.
    EXPECT_EQ(albums->albums[0]->albumImgURL, "u{size}");
    EXPECT_EQ(albums->albums[1]->albumName, "Two");

    auto collections = NetListClassGreatestProtocol::TokenData(
        R"({"status": 1, "data": [{"cid": "4", "cname": "Best", "imgurl": "g"}]})");
    ASSERT_TRUE(collections);
    ASSERT_EQ(collections->greatestItems.size(), 1);
    EXPECT_EQ(collections->greatestItems[0]->greatestID, 4);
    EXPECT_EQ(collections->greatestItems[0]->name, "Best");

    auto recommended = NetListRecommendProtocol::TokenData(
        R"({"status": 1, "data": [{"cid": 5, "ctype": 2, "cname": "Mix", "singer": "V"}]})");
    ASSERT_TRUE(recommended);
    ASSERT_EQ(recommended->unitInfos.size(), 1);
    EXPECT_EQ(recommended->unitInfos[0]->ctype, 2);
    EXPECT_EQ(recommended->unitInfos[0]->cname, "Mix");

    // Empty song objects are not skipped: two in the reply give two songs.
    auto songs = NetListClassSongsProtocol::TokenData(R"({"status": 1, "data": [{}, {}]})");
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->songs.size(), 2);

    // A body cut off before its closing brace and a null body give no result at all, which sets
    // them apart from a reply with a failed status.
    EXPECT_FALSE(NetListRecommendProtocol::TokenData("{\"status\": 1"));
    EXPECT_FALSE(NetListClassGreatestProtocol::TokenData(QByteArray()));
}

} // namespace
