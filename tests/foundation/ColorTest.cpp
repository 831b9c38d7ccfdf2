/*
 * Pins down the colour and font helpers: reading colours from hex and brace texts, printing them
 * back, converting between RGB and HSL, tinting a colour, and choosing the application font.
 * Malformed texts are expected to give an invalid QColor or 0, and numbers out of range to be
 * clamped. Packed colours come in two byte orders, so a value from RGBWithString() is not the same
 * number as its hex text. Expected values are mostly known numbers; the round trips and the mixing
 * test use one helper to check another.
 */
#include "foundation/GraphicTool.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIColorColorEx.h"
#include "foundation/UIFontMXFont.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HexColorText, AcceptedSpellingsGiveTheSameColour)
{
    // Surrounding white space, either case of digits and a prefix of "#", "0x" or "0X#" are
    // accepted.
    for (const char* text : {"#0EA9E4", "0x0ea9e4", "0X#0EA9E4", " 0EA9E4\n", "\t#0ea9E4  "}) {
        SCOPED_TRACE(text);
        const QColor color = UIColorColorEx::colorWithHexString(QString::fromUtf8(text));
        ASSERT_TRUE(color.isValid());
        EXPECT_EQ(color.rgba(), qRgba(0x0E, 0xA9, 0xE4, 255));
        EXPECT_EQ(MXCommonTools::colorWithHexString(QString::fromUtf8(text)), color);
        // The first pair of digits lands in the lowest byte, so 0E A9 E4 packs to 0xE4A90E.
        EXPECT_EQ(UIColorColorEx::RGBWithString(QString::fromUtf8(text)), 0xE4A90Eu);
    }
}

TEST(HexColorText, MalformedTextsGiveNoColour)
{
    // After trimming and prefixes exactly six hex digits have to remain. A sign or an inner space
    // is refused, although many number parsers would let it pass, and "#" may not come before
    // "0X".
    for (const char* text :
         {"", "#0EA9E", "#0EA9E4FF", "##0EA9E4", "#0EA9G4", "#+1A9E4", "# 1A9E4", "0EA9E4#", "#0X0EA9E4"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(UIColorColorEx::colorWithHexString(QString::fromUtf8(text)).isValid());
        EXPECT_FALSE(MXCommonTools::colorWithHexString(QString::fromUtf8(text), 0.5).isValid());
        // Black packs to 0 as well, so this result alone does not tell a bad text from "#000000".
        EXPECT_EQ(UIColorColorEx::RGBWithString(QString::fromUtf8(text)), 0u);
    }
}

TEST(HexColorText, PacksRedIntoTheLowestByte)
{
    EXPECT_EQ(UIColorColorEx::RGBWithString(QStringLiteral("#102030")), 0x00302010u);
}

TEST(HexColorText, AlphaIsClamped)
{
    const struct {
        qreal given;
        qreal expected;
    } cases[] = {{-0.5, 0.0}, {0.0, 0.0}, {0.25, 0.25}, {1.0, 1.0}, {1.5, 1.0}};
    for (const auto& c : cases) {
        const QColor color = MXCommonTools::colorWithHexString(QStringLiteral("#102030"), c.given);
        // QColor keeps its components as 16-bit integers, so 0.25 comes back only nearly equal.
        EXPECT_NEAR(color.alphaF(), c.expected, 1e-4) << c.given;
        EXPECT_EQ(color.red(), 0x10);
    }
}

TEST(HexColorText, EveryByteSurvivesParsingAndPrinting)
{
    for (int v = 0; v < 256; ++v) {
        // The channels differ, so a swapped pair shows: v = 200 gives "C83764". Red and green each
        // run through all 256 values.
        const QString hex = QString::asprintf("%02X%02X%02X", v, 255 - v, v / 2);
        EXPECT_EQ(UIColorColorEx::hexStringFromColor(UIColorColorEx::colorWithHexString(hex)), hex);
    }
}

TEST(ColorPrinting, ComponentsAreClampedAndTruncated)
{
    // Components are cut, not rounded: 0.5 * 255 = 127.5 prints as 7F, and 0.25 * 255 = 63.75 as
    // 3F.
    EXPECT_EQ(UIColorColorEx::hexStringFromColor(QColor::fromRgbF(1.0f, 0.5f, 0.0f)), QStringLiteral("FF7F00"));
    // QColor can hold components outside 0 to 1, so the clamping has to happen when the colour is
    // printed.
    EXPECT_EQ(UIColorColorEx::hexStringFromColor(QColor::fromRgbF(1.5f, -0.2f, 0.25f)), QStringLiteral("FF003F"));
    EXPECT_EQ(UIColorColorEx::stringFromColor(QColor::fromRgbF(1.0f, 0.5f, 0.0f, 0.25f)),
              QStringLiteral("{1.000, 0.500, 0.000, 0.250}"));
}

TEST(ColorTuple, ReadsFourPartsBetweenBraces)
{
    const QColor red = UIColorColorEx::colorWithString(QStringLiteral("  {1, 0, 0, 1}\n"));
    ASSERT_TRUE(red.isValid());
    EXPECT_EQ(red.rgba(), qRgba(255, 0, 0, 255));
    const QColor half = UIColorColorEx::colorWithString(QStringLiteral("{0, 0.5, 1, 0.25}"));
    EXPECT_NEAR(half.greenF(), 0.5, 1e-4);
    EXPECT_NEAR(half.alphaF(), 0.25, 1e-4);

    // The separator is a comma with a space, so "{1,0,0,1}" is refused, and so are texts with
    // three or five parts.
    for (const char* text : {"{1,0,0,1}", "1, 0, 0, 1", "{1, 0, 0}", "{1, 0, 0, 1, 1}", "{", ""}) {
        EXPECT_FALSE(UIColorColorEx::colorWithString(QString::fromUtf8(text)).isValid()) << text;
    }
}

TEST(ColorComponents, FollowTheColourSpace)
{
    const QColor rgb = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f);
    EXPECT_EQ(UIColorColorEx::colorSpaceModel(rgb), UIColorColorEx::RGB);
    EXPECT_EQ(UIColorColorEx::colorSpaceString(rgb), QStringLiteral("kCGColorSpaceModelRGB"));
    EXPECT_TRUE(UIColorColorEx::canProvideRGBComponents(rgb));
    EXPECT_NEAR(UIColorColorEx::red(rgb), 0.2, 1e-4);
    EXPECT_NEAR(UIColorColorEx::green(rgb), 0.4, 1e-4);
    EXPECT_NEAR(UIColorColorEx::blue(rgb), 0.6, 1e-4);
    EXPECT_NEAR(UIColorColorEx::alpha(rgb), 0.8, 1e-4);

    const QColor cmyk = QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
    EXPECT_EQ(UIColorColorEx::colorSpaceString(cmyk), QStringLiteral("kCGColorSpaceModelCMYK"));
    // A CMYK colour does not count as one with RGB components, yet its alpha can still be read.
    EXPECT_FALSE(UIColorColorEx::canProvideRGBComponents(cmyk));
    EXPECT_NEAR(UIColorColorEx::alpha(cmyk), 0.5, 1e-4);

    EXPECT_EQ(UIColorColorEx::colorSpaceString(QColor()), QStringLiteral("kCGColorSpaceModelUnknown"));
    EXPECT_EQ(UIColorColorEx::alpha(QColor()), 0);
}

TEST(HslConversion, KnownColours)
{
    // Hue is in degrees, saturation and lightness in percent. For 0.9, 0.8, 0.7 the lightness is
    // (0.9 + 0.7) / 2 = 80 %, the saturation 0.2 / (2 - 1.6) = 50 % and the hue 60 * (0.8 - 0.7) /
    // 0.2 = 30. Greys have no hue of their own and give 0 for hue and saturation.
    const struct {
        float r, g, b;
        float h, s, l;
    } cases[] = {
        {1, 0, 0, 0, 100, 50},      {0, 1, 0, 120, 100, 50},          {0, 0, 1, 240, 100, 50},
        {1, 0, 0.5f, 330, 100, 50}, {0.5f, 0.5f, 0.5f, 0, 0, 50},     {1, 1, 1, 0, 0, 100},
        {0, 0, 0, 0, 0, 0},         {0.75f, 0.25f, 0.25f, 0, 50, 50}, {0.9f, 0.8f, 0.7f, 30, 50, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        // No expected value is -1, so a place left unwritten shows up.
        float h = -1, s = -1, l = -1;
        GraphicTool::rgbf2HSL(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-3);
        EXPECT_NEAR(s, c.s, 1e-3);
        EXPECT_NEAR(l, c.l, 1e-3);
    }
}

TEST(HslConversion, SaturationNeedsTheLightnessPlace)
{
    float h = -1, s = -1;
    GraphicTool::rgbf2HSL(1, 0, 0, &h, &s, nullptr);
    EXPECT_EQ(h, 0);
    // Without a place for the lightness the saturation is not written either, while the hue is.
    EXPECT_EQ(s, -1);
    float l = -1;
    // Green is the middle byte, so this check does not depend on which end holds red.
    GraphicTool::rgb2HSL(0x0000FF00, nullptr, nullptr, &l); // pure green
    EXPECT_NEAR(l, 50, 1e-3);
}

TEST(HslConversion, BackToPackedColoursWithinOneStep)
{
    for (quint32 rgb : {0x0EA9E4u, 0x102030u, 0xF06EA0u, 0x808080u, 0x00FF7Fu, 0xFEFEFEu}) {
        float h = 0, s = 0, l = 0;
        GraphicTool::rgb2HSL(rgb, &h, &s, &l);
        quint32 back = 0;
        // The alpha argument becomes the top byte. The three colour bytes may each be off by one,
        // as they pass through floats and back.
        GraphicTool::hsl2RGB(h, s, l, 0x7F, &back);
        EXPECT_EQ(back >> 24, 0x7Fu);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((back >> shift) & 0xFF), int((rgb >> shift) & 0xFF), 1) << std::hex << rgb;
    }
}

TEST(HslConversion, ChannelsAreClampedToBytes)
{
    quint32 color = 0;
    GraphicTool::hsl2RGB(0, 100, 130, 255, &color); // lightness past white
    EXPECT_EQ(color, 0xFFFFFFFFu);
    GraphicTool::hsl2RGB(0, 100, -20, 0, &color);
    // Only the colour bytes are compared; the alpha passed here is 0.
    EXPECT_EQ(color & 0xFFFFFF, 0u);
}

TEST(LightnessCurve, IsSymmetricAroundTheMiddle)
{
    EXPECT_EQ(GraphicTool::calPowl(50), 0.0f);
    // -0.0 compares equal to 0.0, so the sign bit needs a check of its own.
    EXPECT_TRUE(std::signbit(GraphicTool::calPowl(50)));
    EXPECT_NEAR(GraphicTool::calPowl(100), 31.27, 0.01);
    EXPECT_NEAR(GraphicTool::calPowl(0), -31.27, 0.01);
    // The curve is the distance from 50 raised to 0.88, with the sign of the side: 60 gives
    // 10^0.88, about 7.59, and 100 gives 50^0.88, about 31.27.
    EXPECT_NEAR(GraphicTool::calPowl(60), std::pow(10.0, 0.88), 1e-4);
}

TEST(ColourMixing, KeepsWhiteAndBlackAndMovesMidTones)
{
    // White and black come back whole, alpha included, whatever shift, hue and saturation are
    // asked for.
    EXPECT_EQ(GraphicTool::calMergeColor(0xFFFFFFFF, 10, 200, 80, 50), 0xFFFFFFFFu);
    EXPECT_EQ(GraphicTool::calMergeColor(0x80000000, 10, 200, 80, 50), 0x80000000u);

    // Grey of lightness 50 takes the selected hue and saturation, shifted by the curve value;
    // its alpha stays and the selected lightness plays no part.
    const quint32 grey = 0xC07F7F7F;
    // 0x7F is 127 of 255, a lightness of about 49.8, so the shift of 5 leads to about 54.8. The
    // lightness is measured and not written as 50, so that the expected colour matches exactly.
    float l = 0;
    GraphicTool::rgb2HSL(grey, nullptr, nullptr, &l);
    quint32 expected = 0;
    GraphicTool::hsl2RGB(200, 80, l + 5, 0xC0, &expected);
    EXPECT_EQ(GraphicTool::calMergeColor(grey, 5, 200, 80, 0), expected);
    EXPECT_EQ(GraphicTool::calMergeColor(grey, 5, 200, 80, 99), expected);
    // Makes sure that the expected colour differs from the grey; otherwise returning the input
    // unchanged would pass.
    EXPECT_NE(expected & 0xFFFFFF, grey & 0xFFFFFF);
}

TEST(ApplicationFont, IsTheCjkFaceAtTheGivenSize)
{
    const QFont font = UIFontMXFont::MXFontWithSize(17);
    // The bold variant is the same font as the regular one.
    EXPECT_EQ(font, UIFontMXFont::boldMXFontWithSize(17));
    EXPECT_NE(font, UIFontMXFont::MXFontWithSize(22));
    EXPECT_EQ(font.pixelSize(), 17);
    // QFontInfo tells the font really in use and not the one asked for, so this fails where the
    // family is not installed.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
}

} // namespace
