/*
 * Checks the addresses, request bodies, station lists and station songs of RadioProtocol. Address
 * tests load configuration and then compare what the static builders return. The station list test
 * also needs a temporary home, because parsing a list looks for an icon file already stored for
 * each station. Song parsing is checked twice, through a complete reply and directly on one radio
 * song object.
 */
#include "ScriptedConfig.h"
#include "TestPicture.h"
#include "support/TempHome.h"

#include "catalogue/CatalogueSong.h"
#include "catalogue/RadioProtocol.h"
#include "foundation/fileengine.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(RadioProtocolTest, AddressesWithoutConfiguration)
{
    ScriptedConfig config;
    EXPECT_EQ(RadioProtocol::RecommendRadioListRequestURL(), "http://svc/fm/app/i/index.php?cmd=8");
    EXPECT_EQ(RadioProtocol::radioListRequestSRCurl(), "http://svc/fm/app/i/?&cmd=5");
    // Without configuration the CDN address for the list is empty, while the one for songs falls
    // back to the default.
    EXPECT_EQ(RadioProtocol::radioListRequestCDNURL(), "");
    EXPECT_EQ(RadioProtocol::radioSongsURLWithoutSrc(), "http://svc/fm/app/i/?cmd=1");
    EXPECT_EQ(RadioProtocol::radioSongsCDNURL(), "http://svc/fm/app/i/?cmd=1");
}

TEST(RadioProtocolTest, AddressesFromConfiguration)
{
    ScriptedConfig config;
    // The first value serves the source addresses and the second the CDN ones, each falling back
    // separately. Once a radio entry exists, the CDN list address uses the default instead of
    // being empty.
    config.load({{"radio", {"http://v/fm", "", ""}}});
    EXPECT_EQ(RadioProtocol::radioListRequestSRCurl(), "http://v/fm?&cmd=5");
    EXPECT_EQ(RadioProtocol::radioListRequestCDNURL(), "http://svc/fm/app/i/?&cmd=5");
    EXPECT_EQ(RadioProtocol::radioSongsURLWithoutSrc(), "http://v/fm?cmd=1");
    EXPECT_EQ(RadioProtocol::radioSongsCDNURL(), "http://svc/fm/app/i/?cmd=1");
    // The reverse case: an empty first value sends the source address to the default while the CDN
    // addresses use the second value.
    config.load({{"radio", {"", "http://c/fm", ""}}});
    EXPECT_EQ(RadioProtocol::radioListRequestSRCurl(), "http://svc/fm/app/i/?&cmd=5");
    EXPECT_EQ(RadioProtocol::radioListRequestCDNURL(), "http://c/fm?&cmd=5");
    EXPECT_EQ(RadioProtocol::radioSongsCDNURL(), "http://c/fm?cmd=1");
}

TEST(RadioProtocolTest, BodiesAndIcons)
{
    ScriptedConfig config;
    // Station id and offset are passed as text, so the leading zeros of "0012" survive.
    EXPECT_EQ(RadioProtocol::radioSongsPostInfoIDStr("0012", 3, "40", 8),
              "fmcount=1&fmtype0=3&fmid0=0012&offset0=40&size=8");
    // An id with & and = in it is percent-encoded, so it stays a single value and cannot add a
    // second size field. An empty offset is still sent as an empty field.
    EXPECT_EQ(RadioProtocol::radioSongsPostInfoIDStr("1&size=999", 3, "", 8),
              "fmcount=1&fmtype0=3&fmid0=1%26size%3D999&offset0=&size=8");
    EXPECT_EQ(RadioProtocol::radioSongsPostInfo(12, 1, "0", 8), "fmcount=1&fmtype0=1&fmid0=12&offset0=0&size=8");
    // A bare file name is placed under the logo path with its slashes and question marks encoded,
    // so "../x" stays one path segment. A full address passes through untouched, and a null name
    // stays null.
    EXPECT_EQ(RadioProtocol::radioImageURL("a.png"), "http://svc/fmlogo/145/a.png");
    EXPECT_EQ(RadioProtocol::radioImageURL("../x?y"), "http://svc/fmlogo/145/..%2Fx%3Fy");
    EXPECT_EQ(RadioProtocol::radioImageURL("http://img/a.png"), "http://img/a.png");
    EXPECT_TRUE(RadioProtocol::radioImageURL(QString()).isNull());
}

TEST(RadioProtocolTest, StationList)
{
    ScriptedConfig config;
    TempHome home;
    fileengine::InitPath();
    // An icon's file name is its address with the slashes taken out. The file has to be written
    // before the list is parsed, since the icon is loaded during parsing.
    fileengine::writeFileToImagePath(pngBytes(2), "http:svcfmlogo145b.png");
    // The four entries range from complete to empty; the two incomplete ones at the end are kept
    // as stations too.
    auto r = RadioProtocol::tokenRadioList(R"({"status": 1, "recordcount": 3, "error": "x", "data": [
        {"fmid": 12, "fmname": "One", "classid": 1, "classname": "A", "fmtype": 2, "heat": 9,
         "imgurl": "b.png", "description": "d", "isnew": 1, "addtime": "t"},
        {"fmid": "0012", "classname": "B", "isnew": 2, "imgurl": "http://img/c.png"},
        {"classname": "A"}, {}]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 1);
    // The error text "x" is dropped because the status is 1; it is handed on only with a failed
    // status, as further down.
    EXPECT_TRUE(r->error.isEmpty());
    EXPECT_EQ(r->radiocount, 3);
    ASSERT_EQ(r->radios.size(), 4);
    const RadioInfo& one = *r->radios[0];
    // A numeric fmid becomes plain text, 12 to "12". An fmid sent as "0012" gives the number 12
    // but keeps its text, so the two forms of an id can differ.
    EXPECT_EQ(one.radioIDStr, "12");
    EXPECT_EQ(one.imageName, "http://svc/fmlogo/145/b.png");
    EXPECT_TRUE(one.isNew);
    EXPECT_EQ(one.radioIcon.size(), QSize(2, 2));
    EXPECT_EQ(one.debugDescription(),
              "id=12 name=One classID=1 className=A type=2 heat=9 "
              "imageName=http://svc/fmlogo/145/b.png description=d "
              "isNew=1 addTime=t songOffet=");
    EXPECT_EQ(r->radios[1]->radioID, 12);
    EXPECT_EQ(r->radios[1]->radioIDStr, "0012");
    // Only an isnew of 1 marks a station as new; 2 does not.
    EXPECT_FALSE(r->radios[1]->isNew);
    EXPECT_EQ(r->radios[1]->imageName, "http://img/c.png");
    // No icon file was stored for this address, so the icon is null and the station is still
    // listed.
    EXPECT_TRUE(r->radios[1]->radioIcon.isNull());
    EXPECT_TRUE(r->radios[3]->radioIDStr.isNull());

    // Groups by class name, not by class id, keeping the list's order within a group. The empty
    // station has no class name and is left out, so the groups hold three of the four stations.
    const auto byClass = RadioProtocol::sortRadioByClassID(r->radios);
    ASSERT_TRUE(byClass);
    EXPECT_EQ(byClass->keys(), QStringList({"A", "B"}));
    EXPECT_EQ((*byClass)["A"], QList({r->radios[0], r->radios[2]}));
    EXPECT_EQ((*byClass)["B"], QList({r->radios[1]}));
    // An empty list gives no map at all, so the result must be tested before it is used.
    EXPECT_FALSE(RadioProtocol::sortRadioByClassID({}));

    // With status 0 the data is ignored: the entry in it does not become a station, and the error
    // text is kept.
    auto failed = RadioProtocol::tokenRadioList(R"({"status": 0, "error": "e", "data": [{}]})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error, "e");
    EXPECT_TRUE(failed->radios.isEmpty());
    for (const char* bad : {"", "{}", "[1]", "{\"status\": 1,"})
        EXPECT_FALSE(RadioProtocol::tokenRadioList(bad)) << bad;
}

TEST(RadioProtocolTest, StationSongs)
{
    // The second station has an object where an array of songs is expected; it stays in the list
    // with no songs.
    auto r = RadioProtocol::radioSongResponse(R"({"status": 1, "data": [
        {"fmid": 5, "fmtype": 2, "offset": 16, "songs": [
            {"name": "S - T【Live】", "filename": "S - T【Live】.mp3", "hash": "h", "size": 4000000,
             "bitrate": 128, "ext": "mp3", "time": 180}]},
        {"fmid": 6, "songs": {"name": "x"}}]})");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->radioSongs.size(), 2);
    EXPECT_EQ(r->radioSongs[0]->radioID, 5);
    EXPECT_EQ(r->radioSongs[0]->radioType, 2);
    EXPECT_EQ(r->radioSongs[0]->songOffset.toInt(), 16);
    ASSERT_EQ(r->radioSongs[0]->songs.size(), 1);
    EXPECT_EQ(r->radioSongs[0]->songs[0]->musictitle(), "S - T");
    EXPECT_TRUE(r->radioSongs[1]->songs.isEmpty());

    // Radio songs use other field names than list songs: the title comes from name, netTitle from
    // filename, duration from time and fileExt from ext. The m4a estimate is the same, 4000000 *
    // 128 / 1024 = 500000.
    const CatalogueSong s = CatalogueSong::fromRadioObject(
        QJsonDocument::fromJson(
            R"({"name": "S - T【Live】", "filename": "f.mp3", "hash": "h", "size": 4000000,
            "bitrate": 128, "ext": "mp3", "time": 180, "m4asize": 0})")
            .object());
    EXPECT_EQ(s.fileName, "S - T");
    EXPECT_EQ(s.netTitle, "f.mp3");
    EXPECT_EQ(s.mp3FileSize, 4000000u);
    EXPECT_EQ(s.m4aFileSize, 500000u);
    EXPECT_EQ(s.duration, 180.0);
    EXPECT_EQ(s.fileExt, "mp3");
    EXPECT_EQ(s.storeType, 1);

    // A failed status gives a result with the error and no stations, while a reply without a
    // status gives none.
    auto failed = RadioProtocol::radioSongResponse(R"({"status": 0, "error": "no", "data": [{}]})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error, "no");
    EXPECT_TRUE(failed->radioSongs.isEmpty());
    EXPECT_FALSE(RadioProtocol::radioSongResponse("{}"));
}

} // namespace
