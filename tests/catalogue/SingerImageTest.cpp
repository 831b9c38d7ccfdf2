/*
 * Checks how addresses for singer pictures are built and how two kinds of reply are read.
 * FullImageResponseHD turns an XML list into picture addresses and a status; ImageProtocol reads
 * an older JSON reply whose addresses are encrypted. Much of the code builds lists that lie
 * exactly on a bound of the reader and then one step past it, to show that the first is read and
 * the second refused.
 */
#include "ScriptedConfig.h"

#include "catalogue/FullImageResponseHD.h"
#include "catalogue/ImageProtocol.h"
#include "foundation/MXCommonTools.h"
#include "platform/XmlMarkupBounds.h"
#include "support/TempHome.h"

#include "ProbeConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(SingerImageTest, ListAddress)
{
    ScriptedConfig config;
    // Blanks and line breaks around the name are dropped before it is encoded; the space inside
    // stays, as %20.
    EXPECT_EQ(ImageProtocol::fullSingerImageRequestURLHD("A&B C \n"),
              "http://svc/home/index/&type=softimage&singername=A%26B%20C&count=2&caller=ipad");
    EXPECT_EQ(ImageProtocol::fullSingerImageRequestURLHD(" A&B C"),
              ImageProtocol::fullSingerImageRequestURLHD("A&B C"));
    // With false as the last argument the file name is left out; with true, below, it is added as
    // filename along with verify=1.
    EXPECT_EQ(ImageProtocol::fullSingerImageRequestURL("S S", "f/1", false),
              "http://svc/new/app/i/vivir.php?cmd=105&singer=S%20S");
    config.load({{"singerimg", {"http://img/p.php", "", ""}}});
    EXPECT_EQ(ImageProtocol::fullSingerImageRequestURL("S", "f/1", true),
              "http://img/p.php?cmd=105&singer=S&filename=f%2F1&verify=1");
}

TEST(SingerImageTest, ImageLists)
{
    // A list cut off before its closing tags still gives the entries already complete. A document
    // type with a bracketed part is refused even if the brackets are empty.
    const struct {
        const char* xml;
        // 0 means the list was read, -1 that it has no FileDir or cannot be used, and -2 that
        // there is a FileDir but no ImageInfos.
        qint32 status;
        QStringList urls;
        // In the list of three the first entry's singer is kept, not "Other" or "Third".
        const char* singer;
    } cases[] = {
        {"<r><FileDir>http://i/</FileDir><ImageInfos>"
         "<ImageInfo><n>abcdefgh0123456789012345</n><s>Singer</s></ImageInfo>"
         "<ImageInfo><n>short77</n><s>Other</s></ImageInfo>"
         "<ImageInfo><n>zyxwvuts.jpg</n><s>Third</s></ImageInfo>"
         "</ImageInfos></r>",
         0,
         {"http://i/softimage/abcdefgh/abcdefgh0123456789012345", "http://i/softimage/zyxwvuts/zyxwvuts.jpg"},
         "Singer"},
        {"<r><ImageInfos><ImageInfo><n>abcdefgh0</n></ImageInfo></ImageInfos></r>", -1, {}, ""},
        {"<r><FileDir>http://i/</FileDir></r>", -2, {}, ""},
        {"<r><FileDir>d/</FileDir><ImageInfos><ImageInfo/><ImageInfo><n>abcdefgh</n></ImageInfo>"
         "</ImageInfos></r>",
         0,
         {"d/softimage/abcdefgh/abcdefgh"},
         ""},
        {"<r><FileDir>d/</FileDir><ImageInfos><ImageInfo><n>abcdefgh</n><s>歌手</s></ImageInfo>",
         0,
         {"d/softimage/abcdefgh/abcdefgh"},
         "歌手"},
        {"not xml at all", -1, {}, ""},
        {"", -1, {}, ""},
        // A document type line alone is read; one that declares anything is not.
        {"<!DOCTYPE r SYSTEM \"r.dtd\"><r><FileDir>d/</FileDir><ImageInfos><ImageInfo><n>abcdefgh</n>"
         "</ImageInfo></ImageInfos></r>",
         0,
         {"d/softimage/abcdefgh/abcdefgh"},
         ""},
        {"<!DOCTYPE r [<!ENTITY e \"abcdefgh\">]><r><FileDir>d/</FileDir><ImageInfos><ImageInfo><n>&e;</n>"
         "</ImageInfo></ImageInfos></r>",
         -1,
         {},
         ""},
        {"<!DOCTYPE r [ ]><r><FileDir>d/</FileDir><ImageInfos/></r>", -1, {}, ""},
    };
    for (const auto& c : cases) {
        const FullImageResponseHD reply(QByteArray(c.xml));
        EXPECT_EQ(reply.status, c.status) << c.xml;
        EXPECT_EQ(reply.urls, c.urls) << c.xml;
        EXPECT_EQ(reply.singer, QString::fromUtf8(c.singer)) << c.xml;
    }
}

// A list whose root has as many attributes as the parser takes is read; one with one more is
// refused before the parser compares them.
TEST(SingerImageTest, ListsPastTheParsersBoundsAreRefused)
{
    // Holds one good entry, so reading it gives one address and a refusal none.
    const std::string list =
        "<r><FileDir>d/</FileDir><ImageInfos><ImageInfo><n>abcdefgh</n></ImageInfo></ImageInfos></r>";
    for (const int count : {platform::XmlMarkupBounds::kMaxAttributes, platform::XmlMarkupBounds::kMaxAttributes + 1}) {
        const bool read = count <= platform::XmlMarkupBounds::kMaxAttributes;
        const FullImageResponseHD reply(
            QByteArray::fromStdString(ProbeConfig::withAttributes(list, std::size_t(count))));
        EXPECT_EQ(reply.status, read ? 0 : -1) << count;
        EXPECT_EQ(reply.urls.size(), read ? 1 : 0) << count;
    }
}

// The reader builds a tree of the whole list and an address for each entry that repeats the
// folder's text: a list of as many marks of markup, or whose addresses hold as many characters,
// as it takes is read; one more of either is refused before it is built.
TEST(SingerImageTest, ListsPastWhatTheReaderBuildsAreRefused)
{
    // One entry gives one address, so the length of the folder alone decides how many characters
    // are built.
    const QByteArray entry = "<ImageInfos><ImageInfo><n>abcdefgh</n></ImageInfo></ImageInfos>";
    // Each sibling adds exactly one "<" and, standing outside ImageInfos, no address. That lets a
    // case set the number of marks to the unit.
    const auto list = [&](const QByteArray& folder, qint64 siblings) {
        return "<r><FileDir>" + folder + "</FileDir>" + entry + QByteArray("<a/>").repeated(siblings) + "</r>";
    };
    // Closing tags count as well: the bare list has 10 marks, so kMaxNodeMarks - 10 siblings reach
    // the bound.
    const qint64 ownMarks = list("d/", 0).count('<');
    // The fixed part of the address has 27 characters, so a folder of kMaxCharacters - 27 makes
    // one that just fits.
    const qsizetype addressBeyondFolder = qsizetype(QByteArray("softimage/abcdefgh/abcdefgh").size());
    // The case with eight "=" and one "&" has 9 extra marks and leaves out 8 siblings, which puts
    // it one over the bound. In the cases with two-unit characters the leading "d" evens out the
    // odd 27, so that an even bound is met exactly. The many entries add up to 200 addresses of
    // 2027 characters, 405400 in all: the sum is bounded, not just each address. The last case has
    // no address, as "short" is too short, yet its singer's name alone exceeds the bound.
    const struct {
        const char* name;
        QByteArray xml;
        bool read;
    } cases[] = {
        {"as many marks as taken", list("d/", FullImageResponseHD::kMaxNodeMarks - ownMarks), true},
        {"one mark more", list("d/", FullImageResponseHD::kMaxNodeMarks - ownMarks + 1), false},
        {"attributes and references count", list("d/" + QByteArray("=").repeated(8) + "&amp;", FullImageResponseHD::kMaxNodeMarks - ownMarks - 8), false},
        {"an address as long as taken",
         list(QByteArray(FullImageResponseHD::kMaxCharacters - addressBeyondFolder, 'd'), 0), true},
        {"one character more", list(QByteArray(FullImageResponseHD::kMaxCharacters - addressBeyondFolder + 1, 'd'), 0),
         false},
        // A character outside the basic plane is two of the address's characters.
        {"an address as long as taken, of characters of two units",
         list("d" + QByteArray("\xf0\x9f\x98\x80").repeated((FullImageResponseHD::kMaxCharacters - addressBeyondFolder) / 2), 0),
         true},
        {"one such character more",
         list("d" + QByteArray("\xf0\x9f\x98\x80").repeated((FullImageResponseHD::kMaxCharacters - addressBeyondFolder) / 2 + 1), 0),
         false},
        {"a long folder for many entries",
         "<r><FileDir>" + QByteArray(2000, 'd') + "</FileDir><ImageInfos>"
             + QByteArray("<i><n>abcdefgh</n></i>").repeated(200) + "</ImageInfos></r>",
         false},
        {"a singer's name past the bound beside no address",
         "<r><FileDir>d/</FileDir><ImageInfos><i><n>short</n><s>" + QByteArray(FullImageResponseHD::kMaxCharacters + 1, 's')
             + "</s></i></ImageInfos></r>",
         false},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the lists are too long to print.
        SCOPED_TRACE(c.name);
        const FullImageResponseHD reply(c.xml);
        EXPECT_EQ(reply.status, c.read ? 0 : -1);
        EXPECT_EQ(reply.urls.size(), c.read ? 1 : 0);
    }
}

TEST(SingerImageTest, DeeplyNestedListsStopAtTheParsersDepthLimit)
{
    // The tags are balanced, so the empty result is not due to broken markup. The status is left
    // unchecked.
    const QByteArray deep = "<r><FileDir>d/</FileDir><ImageInfos><ImageInfo>" + QByteArray("<n>").repeated(100000)
        + "abcdefgh" + QByteArray("</n>").repeated(100000) + "</ImageInfo></ImageInfos></r>";
    const FullImageResponseHD reply(deep);
    EXPECT_TRUE(reply.urls.isEmpty());
}

TEST(SingerImageTest, OlderFullSizeReplies)
{
    const TempHome home; // the addresses' cipher keys are settings, copied into the home on first use
    // The addresses are joined with "|" and encrypted as one text; the reader decrypts it and
    // splits it again.
    const QString cipher = MXCommonTools::fullImageURLEncrypt("http://a/1.jpg|http://a/2.jpg");
    auto ok = ImageProtocol::createFullImageResponse(
        QString(R"({"status": 1, "singer": "S", "urls": "%1", "error": "ignored"})").arg(cipher).toUtf8());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->singer, "S");
    EXPECT_EQ(ok->urls, QStringList({"http://a/1.jpg", "http://a/2.jpg"}));
    // With status 1 an error text in the reply is dropped.
    EXPECT_TRUE(ok->error.isEmpty());
    // Each address is followed by "|", the last one too.
    EXPECT_EQ(ok->debugDescription(), "status=1 error= singer=S urls=http://a/1.jpg|http://a/2.jpg|");

    auto failed = ImageProtocol::createFullImageResponse(R"({"status": 0, "error": "no", "singer": "S"})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error, "no");
    // Status 0 is the reverse of status 1: the error is kept and the singer is not.
    EXPECT_TRUE(failed->singer.isEmpty());

    auto other = ImageProtocol::createFullImageResponse(R"({"status": 2, "error": "no"})");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 2);
    // Any other status keeps its number, but the error text is not taken.
    EXPECT_TRUE(other->error.isEmpty());

    auto unreadable = ImageProtocol::createFullImageResponse("garbage");
    ASSERT_TRUE(unreadable);
    // An unreadable body still gives an object, with status 0 as in a reported failure. Only the
    // null body below gives none, so a caller has to check both the pointer and the status.
    EXPECT_EQ(unreadable->status, 0);
    EXPECT_TRUE(unreadable->urls.isEmpty());
    EXPECT_FALSE(ImageProtocol::createFullImageResponse(QByteArray()));
}

} // namespace
