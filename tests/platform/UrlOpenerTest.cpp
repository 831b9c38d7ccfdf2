/*
 * Passes a table of addresses to UrlOpener::open with a ManualUrlOpener installed, and checks both
 * the answer for each and the list the opener recorded, so a refused address must not reach it
 * either.
 */
#include "platform/ManualUrlOpener.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlOpener, OnlyWebAddressesAreHandedOn)
{
    auto opener = std::make_shared<platform::ManualUrlOpener>();
    platform::UrlOpener::setInstance(opener);
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8090/download/app/index.php?plat=1&ver=1100", true},
        {"HTTPS://example.org/page", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/app", false},
        {"mailto:someone@example.org", false},
        {"/download/app/index.php", false},
        {"http:///no-host", false},
        {"", false},
    };
    QStringList expected;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::UrlOpener::open(QString::fromLatin1(c.address)), c.opened) << c.address;
        if (c.opened)
            expected << QUrl(QString::fromLatin1(c.address)).toString(QUrl::FullyEncoded);
    }
    EXPECT_EQ(opener->opened(), expected);
    platform::UrlOpener::setInstance(nullptr);
}

} // namespace
