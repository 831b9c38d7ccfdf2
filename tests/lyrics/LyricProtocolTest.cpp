/*
 * Checks the request addresses LyricProtocol builds and how it reads JSON search replies. The
 * address test needs ManualAt alive, as the base address comes from CatalogueConfig; the reply
 * tests pass bytes straight to tokenLyricSearchContent, which gives no value for a reply it
 * refuses.
 */
#include "lyrics/LyricProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "support/GrownReplies.h"

#include <gtest/gtest.h>

namespace {

// Answers the key "manual" alone and resets the configuration when it goes out of scope, so the
// address does not reach later tests.
struct ManualAt {
    ManualAt()
    {
        CatalogueConfig::setServerConfig(
            {[] { return true; }, [](const QString& key) { return key == QStringLiteral("manual") ? QStringLiteral("http://lyr/s") : QString(); },
             {}, {}});
    }
    ~ManualAt() { CatalogueConfig::reset(); }
};

} // namespace

TEST(LyricProtocol, Addresses)
{
    ManualAt config;
    EXPECT_EQ(LyricProtocol::requestSearchURL(QStringLiteral("A B"), QString(), 215000),
              QStringLiteral("http://lyr/s?cmd=201&keyword=A%20B&timelength=215000&hash="));
    // Left as it is, the "&" would end the keyword and start a new parameter.
    EXPECT_EQ(LyricProtocol::requestSearchURL(QStringLiteral("a&b"), QStringLiteral("H"), 1),
              QStringLiteral("http://lyr/s?cmd=201&keyword=a%26b&timelength=1&hash=H"));
    EXPECT_EQ(LyricProtocol::requestLyricURL(0), QStringLiteral("http://lyr/s?cmd=201&kid=0"));
}

TEST(LyricProtocol, ReadsSearchReplies)
{
    const auto full = LyricProtocol::tokenLyricSearchContent(
        R"({"status":"1","recordcount":2,"default":7,"data":[
            {"kid":7,"singer":"A","song":"B","timelength":215000,"grade":12},
            "not an object",
            {"kid":"8","singer":"C","grade":"12abc"}]})");
    ASSERT_TRUE(full);
    // The count is the reply's own recordcount, not the list's length: the reply further down says
    // 3 with an empty list.
    EXPECT_EQ(full->itemCount, 2);
    EXPECT_EQ(full->defaultLyricID, 7u);
    // Three entries, two results: the one that is not an object is skipped.
    ASSERT_EQ(full->lyricSearchContent.size(), 2);
    const LyricSearchContent& first = full->lyricSearchContent[0];
    EXPECT_EQ(first.lyricID, 7u);
    EXPECT_EQ(first.singerName, QStringLiteral("A"));
    EXPECT_EQ(first.songName, QStringLiteral("B"));
    EXPECT_EQ(first.duration, 215000);
    EXPECT_EQ(first.score, 12);
    // "12abc" is not read as 12; a grade that is not wholly a number counts as 0.
    EXPECT_EQ(full->lyricSearchContent[1].score, 0);
    EXPECT_TRUE(full->lyricSearchContent[1].songName.isEmpty());

    const auto counted = LyricProtocol::tokenLyricSearchContent(R"({"status":1,"recordcount":3,"data":[]})");
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->itemCount, 3);
    EXPECT_TRUE(counted->lyricSearchContent.isEmpty());

    // The last reply is well formed, but its padding alone fills kMaxReplyBytes, so the whole is
    // over the limit.
    for (const QByteArray& refused : {QByteArray(), QByteArray("[1]"), QByteArray("{}"), QByteArray(R"({"status":0})"),
                                      QByteArray("not json"),
                                      QByteArray(R"({"status":1,"pad":")") + QByteArray(LyricProtocol::kMaxReplyBytes, 'x')
                                          + QByteArray("\"}")})
        EXPECT_FALSE(LyricProtocol::tokenLyricSearchContent(refused)) << refused.left(40).toStdString();
}

TEST(LyricProtocol, ASearchReplyIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    const QByteArray reply = R"({"status":1,"recordcount":1,"data":[{"kid":7,"singer":"A","song":"B"}]})";
    for (const GrownReply& grown : grownReplies(reply, LyricProtocol::kReplyBounds))
        EXPECT_EQ(LyricProtocol::tokenLyricSearchContent(grown.body).has_value(), grown.withinBounds) << grown.name;
}
