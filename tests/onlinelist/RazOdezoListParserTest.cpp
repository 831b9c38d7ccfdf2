#include "onlinelist/RazOdezoListParser.h"

#include <gtest/gtest.h>

// A singer class entry is opened by its negated "type"; numbers at the ends of the 64-bit range
// must not overflow on the way.
TEST(RazOdezoListParser, SingerClassNumbersStayInRange)
{
    const struct {
        const char* type;
        const char* cid;
    } cases[] = {
        {"3", "-3"},
        {"-7", "7"},
        {"\"12\"", "-12"},
        {"-1e19", "9223372036854775807"},
        {"\"-9223372036854775808\"", "9223372036854775807"},
        {"1e19", "-9223372036854775807"},
    };
    for (const auto& c : cases) {
        const QByteArray body = QByteArray(R"({"status":1,"data":[{"title":"A","type":)") + c.type + "}]}";
        BillLists list;
        ASSERT_TRUE(RazOdezoListParser::parse(RazOdezoListParser::Kind::SingerList, body, list, nullptr));
        ASSERT_EQ(list.infos.size(), 1) << c.type;
        EXPECT_EQ(list.infos[0]->cid.toStdString(), c.cid) << c.type;
    }
}
