/*
 * Checks the text helpers of Str: numbers, dates, escapes, code pages, phone numbers and sizes,
 * mostly by tables whose input is printed when a row fails. Locale and time zone belong to the
 * whole process, so tests that depend on them change them through scope objects that put the old
 * value back at the end of the block. The property test reads the meta-objects of two small
 * QObject classes, whose moc output is included at the end.
 */
#include "foundation/Str.h"
#include "TextCase.h"
#include "foundation/CodePage.h"

#include <QLocale>
#include <QObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// Swaps the default locale for one test.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale is a copy of the default locale, and members are initialized
    // before the constructor's body, so this holds the locale from before the swap.
    QLocale m_saved;
};

// Puts the process in a fixed time zone (UTC+8, no daylight saving) for one test.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* tz)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_saved(qgetenv("TZ"))
    {
        // The old value is already saved by the member initializers. The C library takes up a
        // changed TZ for certain only at tzset, hence the call after each change.
        qputenv("TZ", tz);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // qgetenv gives an empty array both for an unset and for an empty variable; this flag tells
    // them apart, so that an unset TZ is unset again.
    bool m_had;
    QByteArray m_saved;
};

} // namespace

class PropertyBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(int inherited MEMBER m_inherited)
    int m_inherited = 0;
};

// Declares zeta before alpha so that a sorted list would fail the test, and inherits a property
// that must not appear in its own list.
class PropertyRecord : public PropertyBase {
    Q_OBJECT
    Q_PROPERTY(QString zeta MEMBER m_zeta)
    Q_PROPERTY(int alpha MEMBER m_alpha)
    QString m_zeta;
    int m_alpha = 0;
};

TEST(StrTest, NumberFromTextInTheCurrentLocale)
{
    // Null and empty text count as zero, while text that is not wholly a number gives an invalid
    // variant.
    EXPECT_EQ(Str::stringToNumber(QString()), QVariant(qlonglong(0)));
    EXPECT_EQ(Str::stringToNumber(u("")), QVariant(qlonglong(0)));
    EXPECT_FALSE(Str::stringToNumber(u("abc")).isValid());
    EXPECT_FALSE(Str::stringToNumber(u("12abc")).isValid());
    EXPECT_EQ(Str::stringToNumber(u("-42")), QVariant(qlonglong(-42)));
    // This is 2^53 + 1, which a double cannot hold: a whole number read by way of double would
    // come out as 9007199254740992.
    EXPECT_EQ(Str::stringToNumber(u("9007199254740993")).toLongLong(), 9007199254740993LL);

    {
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_DOUBLE_EQ(Str::stringToNumber(u("1,5")).toDouble(), 1.5);
    }
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(Str::stringToNumber(u("1.5")).toDouble(), 1.5);
    EXPECT_FALSE(Str::stringToNumber(u("inf")).isValid());
}

TEST(StrTest, PropertiesOfTheClassItselfInDeclarationOrder)
{
    EXPECT_EQ(Str::getPropertyListFromClass(PropertyRecord::staticMetaObject), QStringList({u("zeta"), u("alpha")}));
    EXPECT_EQ(Str::getPropertyListFromClass(PropertyBase::staticMetaObject), QStringList({u("inherited")}));
}

TEST(StrTest, DatesUseTheLocalTimeZone)
{
    // POSIX counts the offset westward, so "CST-8" means eight hours ahead of UTC, and the epoch
    // reads 08:00.
    TimeZoneScope beijing("CST-8");
    const QString format = u("yyyy-MM-dd HH:mm:ss");
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());

    EXPECT_EQ(Str::dateToString(epoch, format), u("1970-01-01 08:00:00"));
    EXPECT_EQ(Str::stringToDate(u("1970-01-01 08:00:01"), format).toSecsSinceEpoch(), 1);
    EXPECT_TRUE(Str::dateToString(QDateTime(), format).isNull());
    EXPECT_FALSE(Str::stringToDate(u("yesterday"), format).isValid());
}

TEST(StrTest, BeijingTimestampCutsTowardZeroAndHoldsTo32Bits)
{
    // Eight hours in seconds. The milliseconds are cut to seconds first: -1900 gives -1 and so
    // 28799, where rounding down would give 28798. Seconds are then held to 32 bits, and the
    // offset is added after that in 64 bits, so the year 2100 gives 2147483647 + 28800 =
    // 2147512447.
    constexpr qint64 kOffset = 28800;
    const struct {
        qint64 ms;
        qint64 expected;
    } cases[] = {
        {0, kOffset},
        {1900, kOffset + 1},
        {-1900, kOffset - 1},
        {4102444800000LL, std::numeric_limits<qint32>::max() + kOffset}, // the year 2100
        {-4102444800000LL, std::numeric_limits<qint32>::min() + kOffset},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str::dateToBeijingTimestamp(QDateTime::fromMSecsSinceEpoch(c.ms, QTimeZone::utc())), c.expected)
            << c.ms;
    // An invalid date counts as the epoch, leaving the offset alone.
    EXPECT_EQ(Str::dateToBeijingTimestamp(QDateTime()), kOffset);
}

TEST(StrTest, MobileNumbers)
{
    // Eleven digits are not enough: the prefixes 154 and 184 are refused where 155 and 188 pass.
    // The row with a line feed matters because a pattern ending in $ also matches before a final
    // line feed.
    const struct {
        const char* text;
        bool mobile;
    } cases[] = {
        {"13812345678", true},    {"15412345678", false},  {"18412345678", false},  {"15512345678", true},
        {"18812345678", true},    {"18212345678", true},   {"138123456789", false}, {"1381234567", false},
        {"13812345678\n", false}, {"x13812345678", false}, {"1381234567a", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str::isMobileWithValue(u(c.text)), c.mobile) << c.text;
    EXPECT_FALSE(Str::isMobileWithValue(QString()));
}

TEST(StrTest, EscapingForKeyValueLines)
{
    const TextCase plain[] = {
        {"a=b", "a\\=b"},
        {" a b", "\\ a b"},
        {"中", "\\u4E2D"},
        {"\\", "\\\\"},
        {"\t\n\f\r", "\\t\\n\\f\\r"},
        {"!#:=", "\\!\\#\\:\\="},
        {"\x01\x7f", "\\u0001\\u007F"},
        {"\"$%&'()*+,-./09;<>?@AZ[]^_`az{|}~", "\"$%&'()*+,-./09;<>?@AZ[]^_`az{|}~"},
    };
    for (const auto& c : plain)
        EXPECT_EQ(Str::stringToUnicode(u(c.in), false), u(c.out)) << c.in;
    EXPECT_EQ(Str::stringToUnicode(u(" a b"), true), u("\\ a\\ b"));
}

TEST(StrTest, HexDigitsAndCounts)
{
    EXPECT_EQ(Str::toHex(0), QLatin1Char('0'));
    EXPECT_EQ(Str::toHex(10), QLatin1Char('A'));
    // Only the low four bits count: 0x1F gives 15, so 'F'.
    EXPECT_EQ(Str::toHex(0x1F), QLatin1Char('F'));

    // What counts is a character of three bytes in UTF-8, Chinese or not. The euro sign counts,
    // U+0800 is the first such character and U+07FF the last of two bytes, and the emoji takes
    // four.
    const struct {
        const char* text;
        int threeByte;
    } counts[] = {{"中文abc", 2}, {"é", 0}, {"€", 1}, {"\u0800\u07ff", 1}, {"😀", 0}, {"", 0}};
    for (const auto& c : counts)
        EXPECT_EQ(Str::countChineseInString(u(c.text)), c.threeByte) << c.text;

    EXPECT_EQ(Str::stringToHexString(u("Az中")), u("417AE4B8AD"));
}

TEST(StrTest, ReplaceUnicodeReadsEscapes)
{
    // An octal escape takes three digits at most, so \1012 is 'A' followed by 2. A backslash
    // before a letter that starts no valid escape is dropped, and a doubled backslash before r and
    // n still ends as one line feed.
    const TextCase cases[] = {
        {"\\u4e2d\\u6587", "中文"}, {"\\U4E2Dx", "中x"},      {"say \"hi\"", "say \"hi\""},
        {"a\\nb", "a\nb"},          {"a\\\\r\\\\nb", "a\nb"}, {"\\101", "A"},
        {"\\1012", "A2"},           {"\\Ux\\q", "Uxq"},       {"", ""},
    };
    for (const auto& c : cases) {
        const QString out = Str::replaceUnicode(u(c.in));
        EXPECT_EQ(out, u(c.out)) << c.in;
        // Empty input must give an empty string that is not null, since null is the answer for
        // text that cannot be read.
        EXPECT_FALSE(out.isNull()) << c.in;
    }
    EXPECT_TRUE(Str::replaceUnicode(u("abc\\")).isNull());
    EXPECT_TRUE(Str::replaceUnicode(u("a\\\"b")).isNull()); // the quote ends the text early
}

TEST(StrTest, UrlEncodeInTheGivenCodePage)
{
    // The code page decides the bytes that are escaped: 中 is three bytes in UTF-8 and two in
    // GB18030. A space becomes %20, not a plus sign.
    const struct {
        const char* text;
        quint32 codePage;
        const char* escaped;
    } cases[] = {
        {"a b;中", CodePage::kUtf8, "a%20b%3B%E4%B8%AD"},
        {"a b;中", CodePage::kGb18030, "a%20b%3B%D6%D0"},
        {";/?:@&=+$,!'()*", CodePage::kUtf8, "%3B%2F%3F%3A%40%26%3D%2B%24%2C%21%27%28%29%2A"},
        {"%#[]-_.~", CodePage::kUtf8, "%25%23%5B%5D-_.~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str::URLencode(u(c.text), c.codePage), u(c.escaped)) << c.text;
    // An unusable code page and null text both give null.
    EXPECT_TRUE(Str::URLencode(u("abc"), 0).isNull());
    EXPECT_TRUE(Str::URLencode(QString(), CodePage::kUtf8).isNull());
}

TEST(StrTest, DiskSizes)
{
    // Units step by 1024 and end at T, so 2^50 bytes read 1024T. 1536 / 1024 = 1.5 is padded to
    // two digits as 1.50K; below 1024, and for negative values, no unit is added.
    const struct {
        qint64 bytes;
        int digits;
        const char* text;
    } cases[] = {
        {0, 0, "0"},          {1023, 1, "1023.0"},    {1024, 1, "1.0K"},       {1536, 2, "1.50K"},
        {5LL << 20, 0, "5M"}, {3LL << 30, 1, "3.0G"}, {1LL << 50, 0, "1024T"}, {-5000, 0, "-5000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str::numberToDiskSizeWithValue(c.bytes, c.digits), u(c.text)) << c.bytes;
}

#include "StrTest.moc"
