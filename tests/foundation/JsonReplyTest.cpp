#include "foundation/JsonReply.h"
#include "support/GrownReplies.h"

#include <gtest/gtest.h>

// A reply is read up to each of its bounds and refused one step past any of them, before the
// reader builds it; so are bodies that hold no object.
TEST(JsonReply, ReadsAnObjectWithinItsBoundsAndRefusesOnePastAny)
{
    const QByteArray reply = R"({"status":1,"data":{"url":"http://s/a.mp3","names":["a","b"]}})";
    for (const JsonReply::Bounds& bounds : {JsonReply::kSmall, JsonReply::kPage}) {
        for (const GrownReply& grown : grownReplies(reply, bounds)) {
            const auto read = JsonReply::readObject(grown.body, bounds, "reply");
            EXPECT_EQ(read.has_value(), grown.withinBounds) << grown.name << " of " << bounds.bytes;
            if (read) {
                EXPECT_EQ(read->value("data").toObject().value("url").toString(), QStringLiteral("http://s/a.mp3"));
            }
        }
    }
    for (const QByteArray& refused : {QByteArray(), QByteArray("[1]"), QByteArray("\"text\""), QByteArray("{\"a\":"),
                                      QByteArray("not json"), QByteArray(2000, '[')})
        EXPECT_FALSE(JsonReply::readObject(refused, JsonReply::kSmall, "reply")) << refused.left(20).toStdString();
}
