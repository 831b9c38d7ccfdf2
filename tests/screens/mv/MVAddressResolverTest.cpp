/*
 * Pins down two kinds of plain text work of the MV player: the title made from singer and file
 * name, and the cleaning of hashes and times into fixed forms. Nothing here needs a window or a
 * service.
 */
#include "screens/mv/MVAddressResolver.h"

#include <gtest/gtest.h>

TEST(MVAddressResolverTest, TitleKeepsAFileNameThatAlreadyNamesItsSinger)
{
    // The second and last rows fix the rule: a singer followed by " -" counts as already named,
    // even with no space after the dash, while "Trio Song" has no dash and becomes "Trio - Trio
    // Song".
    const struct {
        const char* singer;
        const char* filename;
        const char* title;
    } cases[] = {
        {"Trio", "Trio - Song", "Trio - Song"},
        {"Trio", "Trio -Song", "Trio -Song"},
        {"Trio", "Song", "Trio - Song"},
        {"Trio", "Trio Song", "Trio - Trio Song"},
    };
    for (const auto& c : cases) {
        MVList item;
        item.singer = QString::fromUtf8(c.singer);
        item.filename = QString::fromUtf8(c.filename);
        EXPECT_EQ(MVAddressResolver::title(item), QString::fromUtf8(c.title)) << c.filename;
    }
}

TEST(MVAddressResolverTest, HashesBecomePlainFileNamesAndClockTextsHaveTwoDigits)
{
    EXPECT_EQ(MVAddressResolver::cleanHash(QStringLiteral("0a1B2c")), QStringLiteral("0a1B2c"));
    EXPECT_EQ(MVAddressResolver::cleanHash(QStringLiteral("../../etc/passwd")), QStringLiteral("etcpasswd"));
    EXPECT_EQ(MVAddressResolver::cleanHash(QStringLiteral("/..")), QString());
    EXPECT_EQ(MVAddressResolver::clockText(1, 5), QStringLiteral("01:05"));
    EXPECT_EQ(MVAddressResolver::clockText(10, 0), QStringLiteral("10:00"));
    EXPECT_EQ(MVAddressResolver::clockText(59, 59), QStringLiteral("59:59"));
}
