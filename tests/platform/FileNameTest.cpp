/*
 * Checks two rules: one accepts the name of a single folder entry, the other a relative path that
 * does not climb out of its folder.
 */
#include "platform/FileName.h"

#include <gtest/gtest.h>

using platform::FileName;

TEST(FileNameTest, PlainNamesAreSingleEntries)
{
    for (const char* good : {"song.mp3", "up'load.mp3", "a..b.png", ".hidden", ":colon"})
        EXPECT_TRUE(FileName::isPlain(QString::fromUtf8(good))) << good;
    for (const QString& bad : {QString(), QString(""), QString("."), QString(".."), QString("a/b"), QString("/etc"),
                               QString("../x"), QString("a") + QChar(0) + QString("b")})
        EXPECT_FALSE(FileName::isPlain(bad)) << bad.toStdString();
}

TEST(FileNameTest, RelativePathsStayInsideTheirFolder)
{
    for (const char* good : {"x.png", "skin/x.png", "./x.png", "a..b/c.png"})
        EXPECT_TRUE(FileName::staysInside(QString::fromUtf8(good))) << good;
    // a/../../x goes down one folder and up two, so it ends above the start. The zero character is
    // joined in as a QChar because a C string would end at it.
    for (const QString& bad :
         {QString(), QString("/etc/passwd"), QString("../x.png"), QString("a/../../x"), QString("a//b"), QString("a/"),
          QString(":/qrc.png"), QString("a") + QChar(0) + QString("b")})
        EXPECT_FALSE(FileName::staysInside(bad)) << bad.toStdString();
}
