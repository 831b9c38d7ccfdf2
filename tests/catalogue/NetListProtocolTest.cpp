/*
 * Follows song objects from JSON through CatalogueSong to SongInfo, along with the base addresses
 * that requests are built on and the parsing of whole song lists. Much of it pins down how odd
 * numbers behave: sizes out of range, bitrates sent as text, estimates that wrap. CatalogueSong
 * reads an object field by field and toSongInfo carries the values on, so one literal can be
 * checked at both stages. The address test depends on the configuration loaded just before each
 * group of expectations.
 */
#include "ScriptedConfig.h"

#include "catalogue/CatalogueSong.h"
#include "catalogue/NetListProtocol.h"
#include "library/SongInfo.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A literal that fails to parse becomes an empty object, not an error, so a typo in a test's JSON
// shows up as default values.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

TEST(NetListProtocolTest, BaseAddressesFromConfigurationOrDefaults)
{
    ScriptedConfig config;
    EXPECT_EQ(NetListProtocol::netListURL(), "http://svc/new/app/i/quku.php");
    EXPECT_EQ(NetListProtocol::rankingURL(), "http://svc/new/app/i/vivir.php");
    EXPECT_EQ(NetListProtocol::singerURL(), "http://svc/new/app/i/singer.php");
    // This default is host and port without a scheme, unlike the addresses above it.
    EXPECT_EQ(NetListProtocol::userRightServerIps(), "svc:9638");
    // The general protocol builds no list address of its own and returns null.
    EXPECT_TRUE(NetListProtocol::requestURL(1, 20).isNull());

    // An entry whose values are empty behaves as if it were absent, so musiclib falls back to its
    // default. The privilege servers come back as one string, with the comma still in it.
    config.load({{"musiclib", {"", "", ""}},
                 {"songlist", {"http://cdn/list.php", "", "http://origin/list.php"}},
                 {"privilegeserver", {"a:1,b:2", "", ""}}});
    EXPECT_EQ(NetListProtocol::netListURL(), "http://svc/new/app/i/quku.php");
    EXPECT_EQ(NetListProtocol::rankingURL(), "http://cdn/list.php");
    EXPECT_EQ(NetListProtocol::originBaseURL("songlist", "/x"), "http://origin/list.php");
    // Without a configured origin the given path is appended to the service host.
    EXPECT_EQ(NetListProtocol::originBaseURL("musiclib", "/x"), "http://svc/x");
    EXPECT_EQ(NetListProtocol::userRightServerIps(), "a:1,b:2");
}

// A size no 32-bit count holds is no size, so the download dialog offers no such quality (a -1
// cast as it came was offered as 4096.0M); every reader of a song's sizes takes it alike.
TEST(NetListProtocolTest, SizesOutsideAThirtyTwoBitCountAreNone)
{
    // The limits sit side by side: 0xffffffff is the largest size kept, and one more gives 0. A
    // plain cast would turn -4000000 into 4290967296.
    struct Case {
        qint64 given;
        quint32 kept;
    } cases[] = {{-1, 0}, {-4000000, 0}, {0, 0}, {9000000, 9000000}, {0xffffffffLL, 0xffffffffu}, {0x100000000LL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // With bitrate 0 an estimated m4a size is 0 too, so a refused m4asize cannot be covered up
        // by an estimate.
        const QJsonObject json{{"size", c.given}, {"m4asize", c.given}, {"320size", c.given}, {"bitrate", 0}};
        const CatalogueSong listed = CatalogueSong::fromListObject(json);
        EXPECT_EQ(listed.fileSize, c.kept);
        EXPECT_EQ(listed.m4aFileSize, c.kept);
        EXPECT_EQ(listed.superMp3Size, c.kept);
        // Sends the same numbers through the second reader, which takes a variant map. The sqsize
        // field is added here because it is checked on SongInfo alone.
        QVariantMap renewed = json.toVariantMap();
        renewed.insert(QStringLiteral("sqsize"), c.given);
        const SongInfoPtr song = SongInfo::songInfoWithDic_netResult1(renewed);
        EXPECT_EQ(song->fileSize(), c.kept);
        EXPECT_EQ(song->m4aFileSize(), c.kept);
        EXPECT_EQ(song->superMp3Size(), c.kept);
        EXPECT_EQ(song->sqSize(), c.kept);
    }
}

TEST(NetListProtocolTest, SongObjectFields)
{
    // The zero m4asize counts as not given, so the size is estimated from the mp3: 4000000 * 128 /
    // 1024 = 500000.
    const CatalogueSong s = CatalogueSong::fromListObject(obj(R"({
        "filename": "Singer - Title【Live】", "m4asize": 0, "size": 4000000,
        "hash": "AB12", "owner": "7", "bitrate": 128, "extname": "mp3",
        "timelength": 215, "mvhash": "MV1", "feetype": 1, "320hash": "H320",
        "320size": 9000000})"));
    // The bracketed remark is cut from fileName and musictitle, while netTitle keeps the name as
    // it was sent.
    EXPECT_EQ(s.fileName, "Singer - Title");
    EXPECT_EQ(s.musictitle, "Singer - Title");
    EXPECT_EQ(s.netTitle, "Singer - Title【Live】");
    EXPECT_EQ(s.fileSize, 4000000u);
    EXPECT_EQ(s.mp3FileSize, 4000000u);
    EXPECT_EQ(s.m4aFileSize, 500000u);
    EXPECT_EQ(s.strFileHash, "AB12");
    // Sent as the text "7" and read as a number.
    EXPECT_EQ(s.ownerCount, 7u);
    EXPECT_EQ(s.bitrate, 128);
    EXPECT_EQ(s.fileExt, "mp3");
    EXPECT_EQ(s.duration, 215.0);
    EXPECT_EQ(s.str_mvhash, "MV1");
    EXPECT_EQ(s.storeType, 1);
    EXPECT_EQ(s.chargeType, 1);
    EXPECT_EQ(s.superMp3Hash, "H320");
    EXPECT_EQ(s.superMp3Size, 9000000u);

    // The conversion must carry the fields over unchanged, estimate included; a field added to
    // CatalogueSong needs its counterpart here.
    const SongInfoPtr song = s.toSongInfo();
    EXPECT_EQ(song->fileName(), "Singer - Title");
    EXPECT_EQ(song->netTitle(), "Singer - Title【Live】");
    EXPECT_EQ(song->musictitle(), "Singer - Title");
    EXPECT_EQ(song->fileSize(), 4000000u);
    EXPECT_EQ(song->mp3FileSize(), 4000000u);
    EXPECT_EQ(song->m4aFileSize(), 500000u);
    EXPECT_EQ(song->strFileHash(), "AB12");
    EXPECT_EQ(song->ownerCount(), 7u);
    EXPECT_EQ(song->bitrate(), 128);
    EXPECT_EQ(song->fileExt(), "mp3");
    EXPECT_EQ(song->duration(), 215.0);
    EXPECT_EQ(song->str_mvhash(), "MV1");
    EXPECT_EQ(song->storeType(), 1);
    EXPECT_EQ(song->chargeType(), 1);
    EXPECT_EQ(song->superMp3Hash(), "H320");
    EXPECT_EQ(song->superMp3Size(), 9000000u);

    // An empty object is valid input: texts are empty and numbers 0, and with no size there is
    // nothing to estimate from.
    const CatalogueSong bare = CatalogueSong::fromListObject({});
    EXPECT_EQ(bare.chargeType, 0);
    EXPECT_TRUE(bare.fileName.isEmpty());
    EXPECT_EQ(bare.m4aFileSize, 0u);
}

TEST(NetListProtocolTest, NumericQuirks)
{
    // A given m4asize beats the estimate. Text numbers may have a leading space, a plus sign and
    // trailing letters, so " +128kbps" is 128, but "x12" is 0. The bitrate is kept in 16 bits:
    // 65664 is 65536 + 128 and comes out as 128. Null and arrays read as 0.
    struct Case {
        const char* json;
        quint32 m4a;
        quint16 bitrate;
    } cases[] = {
        {R"({"size": 4000000, "bitrate": 128, "m4asize": 1200000})", 1200000, 128},
        {R"({"size": 4000000, "bitrate": "128"})", 500000, 128},
        {R"({"size": 4000000, "bitrate": " +128kbps"})", 500000, 128},
        {R"({"size": 4000000, "bitrate": 65664})", 500000, 128},
        // 16 MB at 320 kbit/s: the product wraps at 2^32 before the shift.
        {R"({"size": 16000000, "bitrate": 320})", quint32(16000000u * 320u) >> 10, 320},
        {R"({"size": "x12", "bitrate": null, "m4asize": [1]})", 0, 0},
    };
    for (const Case& c : cases) {
        const CatalogueSong s = CatalogueSong::fromListObject(obj(c.json));
        EXPECT_EQ(s.m4aFileSize, c.m4a) << c.json;
        EXPECT_EQ(s.bitrate, c.bitrate) << c.json;
    }
    // The exact figure would be 5000000. The 32-bit product 5120000000 wraps to 825032704, which
    // shifted right by 10 gives 805696.
    EXPECT_LT(CatalogueSong::estimatedM4aSize(16000000, 320), quint64(16000000) * 320 / 1024);
}

TEST(NetListProtocolTest, TitleRemarks)
{
    // A remark is cut off only when a title stands before it. A name that is nothing but a remark
    // stays whole, as does one with a closing bracket and no opening one.
    struct Case {
        const char* filename;
        const char* fileName;
    } cases[] = {
        {"Title【Live】", "Title"},
        {"【Live】", "【Live】"},
        {"Title Live】", "Title Live】"},
        {"Title", "Title"},
    };
    for (const Case& c : cases) {
        QJsonObject o;
        o["filename"] = QString::fromUtf8(c.filename);
        const CatalogueSong s = CatalogueSong::fromListObject(o);
        EXPECT_EQ(s.fileName, QString::fromUtf8(c.fileName));
        EXPECT_EQ(s.musictitle, QString::fromUtf8(c.fileName));
        EXPECT_EQ(s.netTitle, QString::fromUtf8(c.filename));
    }
}

TEST(NetListProtocolTest, SongListReplies)
{
    // The record count is taken from the reply, here as text, and is independent of the number of
    // songs in it: 42 against two.
    auto ok = NetListProtocol::TokenData(R"({"status": 1, "error": "", "recordcount": "42",
        "data": [{"filename": "A - One", "bitrate": 128}, {"filename": "B - Two"}]})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 1);
    EXPECT_EQ(ok->recordCount, 42);
    ASSERT_EQ(ok->songs.size(), 2);
    EXPECT_EQ(ok->songs[0]->musictitle(), "A - One");
    EXPECT_EQ(ok->songs[0]->bitrate(), 128);
    EXPECT_EQ(ok->songs[0]->chargeType(), 0);
    EXPECT_EQ(ok->songs[1]->musictitle(), "B - Two");

    // A failed status still gives a result, so the error text reaches the caller; the song list is
    // just empty.
    auto failed = NetListProtocol::TokenSongData(R"({"status": 0, "error": "busy"})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 0);
    EXPECT_EQ(failed->error, "busy");
    EXPECT_TRUE(failed->songs.isEmpty());

    // Valid JSON with unexpected types is not refused: a status that is an array reads as 0, and
    // data that is an object yields no songs.
    auto oddTypes = NetListProtocol::TokenSongData(R"({"status": [1], "data": {"a": 1}})");
    ASSERT_TRUE(oddTypes);
    EXPECT_EQ(oddTypes->status, 0);
    EXPECT_TRUE(oddTypes->songs.isEmpty());

    // These bodies give no result at all. The run of spaces is one byte over the size limit. The
    // failure message prints the first 20 bytes, since two of the inputs are very large.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray(""), QByteArray("[1, 2]"), QByteArray("not json"),
          QByteArray(R"({"status": 1, "da)"), QByteArray(CatalogueJson::kMaxReplyBytes + 1, ' '),
          // nested far deeper than any reply: refused, not recursed into
          "{\"data\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"})
        EXPECT_FALSE(NetListProtocol::TokenData(bad)) << bad.left(20).constData();
}

} // namespace
