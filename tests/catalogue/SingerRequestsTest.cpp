/*
 * Checks the singer part of the catalogue: request addresses, parsed replies and the cache of
 * singer pictures. Builders run against the scripted configuration, and parsers take literal
 * bodies. Class rows also look for their picture in the cache on disk, so those tests work in a
 * temporary home with files written beforehand. The parsers differ in what they do with status 0
 * and with a {size} mark in a picture address, and the checks pin this down for each.
 */
#include "ScriptedConfig.h"
#include "TestPicture.h"
#include "support/TempHome.h"

#include "catalogue/LocalSingerProtocol.h"
#include "catalogue/SingerAlbumProtocol.h"
#include "catalogue/SingerClassProtocol.h"
#include "catalogue/SingerImageProtocol.h"
#include "catalogue/SingerItemInfoProtocol.h"
#include "catalogue/SingerListProtocol.h"
#include "catalogue/SingerMVProtocol.h"
#include "catalogue/SingerSearchProtocol.h"
#include "catalogue/SingerSongsProtocol.h"
#include "catalogue/SingerWeiboProtocol.h"
#include "catalogue/VivirPicDataRead.h"
#include "foundation/fileengine.h"

#include <gtest/gtest.h>

namespace {

TEST(SingerRequestsTest, Addresses)
{
    ScriptedConfig config;
    // Paged builders take the page, the page size and then the id. Not every argument reaches the
    // address: the class list ignores both of its numbers, the singer's details use only the id,
    // and the singer search asks for page 1 of 20 although 3 and 50 are passed. The picture size
    // is fixed too: 400 for a head picture and 72 for a shared one.
    const struct {
        QString built;
        const char* expected;
    } cases[] = {
        {SingerClassProtocol::requestURL(4, 9), "http://svc/new/app/i/singer.php?cmd=100&ver=2"},
        {SingerListProtocol::requestURL(1, 30, 5),
         "http://svc/new/app/i/singer.php?cmd=101&classid=5&size=150&page=1&pagesize=30"},
        {SingerItemInfoProtocol::requestURL(3, 3, 77), "http://svc/new/app/i/singer.php?cmd=102&singerid=77"},
        {SingerSongsProtocol::requestURL(2, 20, 77),
         "http://svc/new/app/i/singer.php?cmd=103&singerid=77&page=2&pagesize=20"},
        {SingerAlbumProtocol::requestURL(2, 20, 77),
         "http://svc/new/app/i/singer.php?cmd=104&singerid=77&page=2&pagesize=20"},
        {SingerMVProtocol::requestURL(1, 20, 77, "A&B"),
         "http://svc/new/app/i/mv.php?cmd=103&singerid=77&singer=A%26B&page=1&pagesize=20"},
        {SingerWeiboProtocol::requestURL("张 三", 5),
         "http://svc/new/app/i/singer.php?cmd=105&singer=%E5%BC%A0%20%E4%B8%89&count=5"},
        {SingerSearchProtocol::requestURL(3, 50, "a b&c"),
         "http://svc/new/app/i/singer.php?cmd=106&keyword=a%20b%26c&size=72&page=1&pagesize=20"},
        {LocalSingerProtocol::requestURL(12), "http://svc/new/app/i/singer.php?cmd=107&libver=12"},
        {SingerImageProtocol::requestURL("S #1", "a/b.mp3"),
         "http://svc/new/app/i/vivir.php?cmd=104&singer=S%20%231&type=softhead&size=400&verify=1"
         "&filename=a%2Fb.mp3"},
        {SingerImageProtocol::requestShareURL("S", "S"),
         "http://svc/new/app/i/vivir.php?cmd=104&singer=S&type=softhead&size=72&verify=1&filename=S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));

    // One entry serves all the singer.php commands: value for the plain builders, src for the
    // WithoutCDN ones.
    config.load({{"singerlib", {"http://cdn/s", "", "http://src/s"}}, {"singerimg", {"/bare", "", ""}}});
    EXPECT_EQ(SingerClassProtocol::requestURLWithoutCDN(1, 1), "http://src/s?cmd=100&ver=2");
    EXPECT_EQ(SingerSongsProtocol::requestURLWithoutCDN(1, 2, 3), "http://src/s?cmd=103&singerid=3&page=1&pagesize=2");
    EXPECT_EQ(SingerAlbumProtocol::requestURL(1, 2, 3), "http://cdn/s?cmd=104&singerid=3&page=1&pagesize=2");
    // The entry's "/bare" is no full address and its CDN field is empty, so the default on the
    // service host is used.
    EXPECT_EQ(SingerImageProtocol::headImageURL(), "http://svc/new/app/i/vivir.php");
    // Loading replaces the whole set of entries, so "singerlib" is gone after this and the last
    // check gets the default address again.
    config.load({{"singerimg", {"http://img/h.php", "", ""}}});
    EXPECT_EQ(SingerImageProtocol::headImageURL(), "http://img/h.php");
    EXPECT_EQ(SingerAlbumProtocol::requestURLWithoutCDN(1, 2, 3),
              "http://svc/new/app/i/singer.php?cmd=104&singerid=3&page=1&pagesize=2");
}

TEST(SingerRequestsTest, ClassesTakeCachedPictures)
{
    TempHome home;
    fileengine::InitPath();
    fileengine::writeFileToImagePath(pngBytes(), "http:img150a.png");
    auto r = SingerClassProtocol::TokenData(R"({"status": 1, "data": [
        {"classid": "3", "classname": "Pop", "imgurl": "http://img/{SIZE}/a.png"},
        {"classid": 4, "imgurl": "http://img/{size}/none.png"}]})");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->classItems.size(), 2);
    EXPECT_EQ(r->classItems[0]->classID, 3);
    // Here the upper-case {SIZE} is replaced as well, unlike in the MV search.
    EXPECT_EQ(r->classItems[0]->imgURL, "http://img/150/a.png");
    EXPECT_EQ(r->classItems[0]->image.size(), QSize(4, 4));
    // A picture that is not in the cache leaves a null image; the row itself is kept.
    EXPECT_TRUE(r->classItems[1]->image.isNull());
}

TEST(SingerRequestsTest, CachedImageReader)
{
    TempHome home;
    fileengine::InitPath();
    // The slashes are simply removed, so "a/b/c.png" and "ab/c.png" share the cache file
    // "abc.png".
    EXPECT_EQ(VivirPicDataRead::cacheFileName("a/b/c.png"), "abc.png");
    EXPECT_EQ(VivirPicDataRead::cacheFileName("ab/c.png"), "abc.png");
    EXPECT_EQ(VivirPicDataRead::cacheFileName("plain.png"), "plain.png");
    fileengine::writeFileToImagePath(pngBytes(), "abc.png");
    // An error page stored under a picture's name: the file exists but does not decode.
    fileengine::writeFileToImagePath("<html>error</html>", "err.png");
    fileengine::writeFileToImagePath(deepIcoBytes(), "deep.ico");
    EXPECT_FALSE(VivirPicDataRead::readImageDataFromCachFileWithPicPath("a/b/c.png").isNull());
    // Letter case in the path does not matter, either for reading or for the check that a file
    // exists.
    EXPECT_FALSE(VivirPicDataRead::readImageDataFromCachFileWithPicPath("A/B/C.PNG").isNull());
    EXPECT_TRUE(VivirPicDataRead::isImageFileExist("ab/C.png"));
    // A kept file whose picture is refused is removed as it is read.
    for (const char* refused : {"e/rr.png", "de/ep.ico"}) {
        SCOPED_TRACE(refused);
        // This check looks only at the file and not at its content, so it must come before the
        // read, which removes the file.
        EXPECT_TRUE(VivirPicDataRead::isImageFileExist(refused));
        EXPECT_TRUE(VivirPicDataRead::readImageDataFromCachFileWithPicPath(refused).isNull());
        EXPECT_FALSE(VivirPicDataRead::isImageFileExist(refused));
    }
    // A missing file gives a null image just as a refused one does, and reading it creates
    // nothing.
    EXPECT_TRUE(VivirPicDataRead::readImageDataFromCachFileWithPicPath("x/y.png").isNull());
    EXPECT_FALSE(VivirPicDataRead::isImageFileExist("x/y.png"));
    // Without its slashes this path is "..", which names a folder and not a picture.
    EXPECT_TRUE(VivirPicDataRead::readImageDataFromCachFileWithPicPath("/../").isNull());
}

TEST(SingerRequestsTest, Replies)
{
    auto list = SingerListProtocol::TokenData(R"({"status": 1, "data": [{"singerid": 8, "singer": "S",
        "imgurl": "u/{size}", "songcount": 10, "albumcount": "2", "mvcount": 1}]})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->singerInfos.size(), 1);
    const SingerInfo& s = *list->singerInfos[0];
    EXPECT_EQ(s.singerID, 8);
    // The size mark is left in place here, so whoever loads the picture has to fill it in. The
    // class list above replaces it while parsing.
    EXPECT_EQ(s.imgURL, "u/{size}");
    EXPECT_EQ(s.musicCount, 10);
    EXPECT_EQ(s.ablumsCount, 2);
    EXPECT_EQ(s.mvCount, 1);

    auto intro = SingerItemInfoProtocol::TokenData(R"({"status": 1, "description": "bio"})");
    ASSERT_TRUE(intro);
    // The reply is a single flat object and becomes a list of one item; the singer's name stays
    // empty as the reply has none.
    ASSERT_EQ(intro->singerItemInfos.size(), 1);
    EXPECT_TRUE(intro->singerItemInfos[0]->singerName.isEmpty());
    EXPECT_EQ(intro->singerItemInfos[0]->description, "bio");

    // Status 0 does not keep the albums from being read.
    auto albums = SingerAlbumProtocol::TokenData(R"({"status": 0, "data": [{"albumid": 1}]})");
    ASSERT_TRUE(albums);
    EXPECT_EQ(albums->albums.size(), 1);

    auto weibo = SingerWeiboProtocol::TokenData(R"({"status": 1, "from": 2,
        "data": [{"publishtime": "t", "content": "c"}]})");
    ASSERT_TRUE(weibo);
    EXPECT_EQ(weibo->from, 2);
    ASSERT_EQ(weibo->weiboItems.size(), 1);
    EXPECT_EQ(weibo->weiboItems[0]->content, "c");

    auto found = SingerSearchProtocol::TokenData(R"({"status": 1, "data": [{"singerid": 3,
        "singer": "X", "songcount": 9, "imgurl": "i/{size}"}]})");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->singerSearchItems[0]->songCount, 9);
    EXPECT_EQ(found->singerSearchItems[0]->imgURL, "i/{size}");

    auto songs = SingerSongsProtocol::TokenData(R"({"status": 1, "recordcount": 3, "data": [{}]})");
    ASSERT_TRUE(songs);
    // The count is the one the reply states, not the number of rows, which is 1 here.
    EXPECT_EQ(songs->recordCount, 3);

    // One body for two statuses: %1 is filled with 0 and then with 1, so the status alone decides
    // the outcome.
    const char* mvs = R"({"status": %1, "data": [{"singer": "S", "filename": "S - T", "hash": "h",
        "imgurl": "i", "publishtime": "p"}]})";
    // Unlike the album list, the MV list gives no result for status 0, even though its rows are
    // complete.
    EXPECT_FALSE(SingerMVProtocol::TokenData(QString(mvs).arg(0).toUtf8()));
    auto mv = SingerMVProtocol::TokenData(QString(mvs).arg(1).toUtf8());
    ASSERT_TRUE(mv);
    ASSERT_EQ(mv->mvs.size(), 1);
    EXPECT_EQ(mv->mvs[0]->hash, "h");
    EXPECT_EQ(mv->mvs[0]->filename, "S - T");
    // The row has a publishtime, but the parser does not take it over.
    EXPECT_TRUE(mv->mvs[0]->publishtime.isEmpty());

    // A null body, an array instead of an object and JSON cut off after a key: none may give a
    // half-filled result.
    for (const QByteArray& bad : {QByteArray(), QByteArray("[]"), QByteArray("{\"status\":")}) {
        EXPECT_FALSE(SingerListProtocol::TokenData(bad));
        EXPECT_FALSE(SingerItemInfoProtocol::TokenData(bad));
        EXPECT_FALSE(SingerWeiboProtocol::TokenData(bad));
        EXPECT_FALSE(SingerClassProtocol::TokenData(bad));
    }
}

TEST(SingerRequestsTest, NameList)
{
    // This reply is plain text with one name to a line, not JSON. The line break at the end yields
    // a last, empty name, so two names give three entries.
    auto names = LocalSingerProtocol::TokenData("a\nb\n");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->singers, QStringList({"a", "b", ""}));
    // The three bytes are the UTF-8 form of one character; a single line needs no line break.
    EXPECT_EQ(LocalSingerProtocol::TokenData("\xe5\xbc\xa0")->singers, QStringList({"张"}));
    EXPECT_FALSE(LocalSingerProtocol::TokenData(""));
    // The byte 0xFF never occurs in UTF-8, and one such line refuses the whole list, including the
    // good "a" before it.
    EXPECT_FALSE(LocalSingerProtocol::TokenData("a\n\xff\n"));
}

} // namespace
