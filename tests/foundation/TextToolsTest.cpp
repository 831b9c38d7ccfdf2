/*
 * Checks text, number and image helpers that keep no state between calls, so the tests can run in
 * any order. Most walk a table of input and expected answer and print the input when a case fails.
 * Several also separate a null string from an empty one, because for the code page and URL
 * encoders null means that there is no answer, while empty is a valid result.
 */
#include "TextCase.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSObjectStringTool.h"
#include "foundation/NumberUtil.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StringTool.h"
#include "foundation/UIImageUtil.h"

#include <gtest/gtest.h>

#include <limits>

TEST(StringToolTest, SqlEscapingDoublesEveryQuote)
{
    // Quotes that are already doubled are doubled again, so a text must be escaped once only.
    const TextCase cases[] = {{"O'Brien's", "O''Brien''s"}, {"''", "''''"}, {"plain", "plain"}};
    for (const auto& c : cases)
        EXPECT_EQ(StringTool::ReToSQLStr(u(c.in)), u(c.out)) << c.in;

    // A null text comes back empty but not null.
    const QString fromNull = StringTool::ReToSQLStr(QString());
    EXPECT_TRUE(fromNull.isEmpty());
    EXPECT_FALSE(fromNull.isNull());
}

TEST(StringToolTest, UrlEscapingReplacesPercentFirst)
{
    // Were the percent sign replaced last, the %2B made from a plus would itself become %252B. For
    // the same reason a text that is already escaped is escaped again. Colon, semicolon and tilde
    // pass through.
    const TextCase cases[] = {
        {"a%b+c d", "a%25b%2Bc%20d"},
        {"/?#&=", "%2F%3F%23%26%3D"},
        {"%2B", "%252B"},
        {"k:v;~", "k:v;~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringTool::ReToURLStr(u(c.in)), u(c.out)) << c.in;
}

TEST(StringToolTest, EmptyMeansOnlyBlanksAndLineBreaks)
{
    EXPECT_TRUE(StringTool::isEmptyStr(QString()));
    EXPECT_TRUE(StringTool::isEmptyStr(u("")));
    // Blanks around a letter do not matter, but a text of nothing else counts as empty, as does a
    // null one.
    EXPECT_TRUE(StringTool::isEmptyStr(u(" \n\t\r  \n")));
    EXPECT_FALSE(StringTool::isEmptyStr(u("a")));
    EXPECT_FALSE(StringTool::isEmptyStr(u("\n a \n")));
}

TEST(StringToolTest, CodePageConversions)
{
    // The four characters take 1, 2, 2 and 4 bytes in GB 18030. The last lies beyond 16 bits and
    // needs a surrogate pair in UTF-16.
    const QString text = u("A中€😀");
    EXPECT_EQ(StringTool::Unicode2GBK(text), QByteArray::fromHex("41d6d0a2e39439fc36"));
    // Despite its name this answers the UTF-16 bytes, low byte first: U+4E2D gives 2d 4e. The two
    // variants that return a string give the text back unchanged.
    EXPECT_EQ(StringTool::GBK2Unicode(text), QByteArray::fromHex("41002d4eac203dd800de"));
    EXPECT_EQ(StringTool::Unicode2GBKString(text), text);
    EXPECT_EQ(StringTool::GBK2UnicodeString(text), text);

    const QString empty = u("");
    EXPECT_FALSE(StringTool::Unicode2GBK(empty).isNull());
    EXPECT_FALSE(StringTool::Unicode2GBKString(empty).isNull());
    EXPECT_FALSE(StringTool::GBK2UnicodeString(empty).isNull());
}

TEST(StringToolTest, CodePageConversionsRefuseTextsWithoutAForm)
{
    // Half a surrogate pair stands for no character, so the whole text is refused rather than
    // converted in part.
    const QString loneSurrogate = u("a") + QChar(char16_t(0xD800)) + u("b");
    for (const QString& text : {loneSurrogate, QString()}) {
        EXPECT_TRUE(StringTool::Unicode2GBK(text).isNull());
        EXPECT_TRUE(StringTool::GBK2Unicode(text).isNull());
        EXPECT_TRUE(StringTool::Unicode2GBKString(text).isNull());
        EXPECT_TRUE(StringTool::GBK2UnicodeString(text).isNull());
        EXPECT_TRUE(OAURLEncodingAdditions::gbEncoding(text).isNull());
    }
}

TEST(OAURLEncodingAdditionsTest, EscapesEveryByteButUnreservedCharacters)
{
    // Escaping works on the UTF-8 bytes, so one Chinese character becomes three escapes, with
    // upper-case digits. Unlike ReToURLStr, it also escapes colon and semicolon.
    const TextCase cases[] = {
        {"a b&c", "a%20b%26c"},
        {"中", "%E4%B8%AD"},
        {"!*'();:@&=+$,/?%#[] ", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"\n", "%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OAURLEncodingAdditions::utf8Encoding(u(c.in)), u(c.out)) << c.in;
        EXPECT_EQ(OAURLEncodingAdditions::URLEncodedString(u(c.in)), u(c.out)) << c.in;
        // Gives the same result as the other two here: a space is written as %20, not dropped.
        EXPECT_EQ(OAURLEncodingAdditions::utf8EncodingWithoutSpace(u(c.in)), u(c.out)) << c.in;
    }
    EXPECT_TRUE(OAURLEncodingAdditions::utf8Encoding(QString()).isNull());
}

TEST(OAURLEncodingAdditionsTest, GbEncodingEscapesTheGb18030Bytes)
{
    // The same rule applied to other bytes: the Chinese character takes two escapes here instead
    // of three, and plain letters stay.
    EXPECT_EQ(OAURLEncodingAdditions::gbEncoding(u("中 a&€")), u("%D6%D0%20a%26%A2%E3"));
}

TEST(OAURLEncodingAdditionsTest, FitRemovesEverySpace)
{
    // Spaces inside the text go as well as those at its ends, but a tab stays.
    EXPECT_EQ(OAURLEncodingAdditions::fitNSString(u("  a b\tc  d ")), u("ab\tcd"));
}

TEST(NSObjectStringToolTest, IntValueOfTheWholeDescription)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The whole text must be a number once outer white space is dropped, so "42abc" is 0, where
    // MXCommonTools::userID reads such a text up to its first letter. Values past either limit
    // stop at it. A double counts only when it has no fraction: 42.0 is 42, 42.5 is 0.
    const struct {
        QVariant value;
        int expected;
    } cases[] = {
        {42, 42},
        {u("42abc"), 0},
        {u("2147483648"), kMax},
        {u("99999999999999999999999"), kMax},
        {u("-2147483648"), kMin},
        {u("-2147483649"), kMin},
        {u(" \t17\n"), 17},
        {u("+5"), 5},
        {u("-"), 0},
        {u("4 2"), 0},
        {u(""), 0},
        {QVariant(), 0},
        {true, 1},
        {42.0, 42},
        {42.5, 0},
        {QByteArray("-8"), -8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSObjectStringTool::mxIntValue(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(NumberUtilTest, Widening)
{
    // 65535 must stay positive; read as a signed 16-bit value it would be -1. As a truth value,
    // any char but 0 is true, negative ones included.
    EXPECT_EQ(NumberUtil::ushortToNSUInteger(65535), 65535u);
    EXPECT_TRUE(NumberUtil::charToBOOL(-128));
    EXPECT_TRUE(NumberUtil::charToBOOL(1));
    EXPECT_FALSE(NumberUtil::charToBOOL(0));
}

TEST(MXCommonToolsHashTest, EqualIgnoringCaseOnlyWhenBothAreTexts)
{
    // Two null texts are not equal, so a missing hash never matches another missing one. Nothing
    // is converted either: the number 123 and the text "123" differ, and so do texts that differ
    // by a zero.
    const struct {
        QVariant a, b;
        bool equal;
    } cases[] = {
        {u("ABCDEF"), u("abcdef"), true}, {u("abcdef"), u("abcdef"), true},   {u("abcdef"), u("abcdee"), false},
        {u("abc"), QVariant(), false},    {QVariant(), QVariant(), false},    {QString(), QString(), false},
        {u("abc"), QString(), false},     {u("ab01cd"), u("ab1cd"), false},   {u("01ab1"), u("1ab01"), false},
        {QVariant(123), u("123"), false}, {QByteArray("ab"), u("ab"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MXCommonTools::isHashEqual(c.a, c.b), c.equal)
            << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
        // Swapping the sides must not change the answer.
        EXPECT_EQ(MXCommonTools::isHashEqual(c.b, c.a), c.equal);
    }
}

TEST(UIImageUtilTest, ResizeStretchesOverTheWholeImage)
{
    // With the proportions kept, 2 by 1 would fill just 40 by 20 of the target. Finding red at the
    // bottom left and blue at the top right shows that the image is stretched to all 30 rows.
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 0, 255));

    const QImage out = UIImageUtil::reSizeImage(source, QSize(40, 30));
    ASSERT_EQ(out.size(), QSize(40, 30));
    EXPECT_EQ(QColor(out.pixel(0, 29)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(out.pixel(39, 0)), QColor(0, 0, 255));
}

TEST(UIImageUtilTest, NullImageGivesBlankAndEmptySizeGivesNull)
{
    // A null source still gives an image of the size asked for, fully transparent, whereas a width
    // of 0 gives a null image.
    const QImage blank = UIImageUtil::reSizeImage(QImage(), QSize(3, 2));
    ASSERT_EQ(blank.size(), QSize(3, 2));
    EXPECT_EQ(qAlpha(blank.pixel(1, 1)), 0);

    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(Qt::red);
    EXPECT_TRUE(UIImageUtil::reSizeImage(source, QSize(0, 5)).isNull());
}
