/*
 * Checks the conversion between text and the bytes of a numbered code page, in both directions,
 * against tables of known results. A conversion gives an optional: a value when the whole input
 * converts, and nothing when a part of it does not or the code page is unknown. Each table row is
 * run through encode() or decode(), first comparing whether there is a result and only then the
 * result itself.
 */
#include "foundation/CodePage.h"

#include <gtest/gtest.h>

namespace {

// The first half of a surrogate pair followed by a letter where the second half belongs: a QString
// can hold it, but it stands for no character.
const QString kLoneSurrogate = QString(QChar(0xD800)) + QStringLiteral("a");

struct EncodeCase {
    const char* name;
    QString text;
    quint32 codePage;
    // No value means that the conversion has to be refused.
    std::optional<QByteArray> bytes;
};

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    quint32 codePage;
    std::optional<QString> text;
};

} // namespace

TEST(CodePage, EncodesTextOrRefusesWhatCannotConvert)
{
    // The emoji is U+1F600, in UTF-16 the units D83D and DE00; with the low byte first they become
    // 3d d8 00 de.
    const EncodeCase cases[] = {
        {"utf16 little-endian, no mark", "AB", CodePage::kUtf16, QByteArray::fromHex("41004200")},
        {"utf16 surrogate pair", QString::fromUtf8("😀"), CodePage::kUtf16, QByteArray::fromHex("3dd800de")},
        {"gb18030 two-byte", QString::fromUtf8("中文€"), CodePage::kGb18030, QByteArray::fromHex("d6d0cec4a2e3")},
        {"gb18030 four-byte", QString::fromUtf8("😀"), CodePage::kGb18030, QByteArray::fromHex("9439fc36")},
        {"utf8", QString::fromUtf8("é"), CodePage::kUtf8, QByteArray::fromHex("c3a9")},
        {"empty", QString(), CodePage::kGb18030, QByteArray()},
        {"lone surrogate utf8", kLoneSurrogate, CodePage::kUtf8, std::nullopt},
        {"lone surrogate gb18030", kLoneSurrogate, CodePage::kGb18030, std::nullopt},
        {"lone surrogate utf16", kLoneSurrogate, CodePage::kUtf16, std::nullopt},
        {"unknown code page", "A", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = CodePage::encode(c.text, c.codePage);
        // Stops the test on a mismatch, as the comparison below reads both optionals.
        ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.name;
        if (got) {
            // Compared as hex so that a failure prints readable bytes; a null and an empty array
            // count as equal here.
            EXPECT_EQ(got->toHex(), c.bytes->toHex()) << c.name;
        }
    }
}

TEST(CodePage, DecodesBytesOrRefusesWhatDoesNotDecode)
{
    // UTF-16 without a mark is read low byte first. A mark at the start chooses the order and is
    // left out of the text. Input that stops inside a character is refused as a whole, not decoded
    // up to the cut.
    const DecodeCase cases[] = {
        {"gb18030", QByteArray::fromHex("d6d0cec4a2e39439fc36"), CodePage::kGb18030, QString::fromUtf8("中文€😀")},
        {"gb18030 cut short", QByteArray::fromHex("d6d0ce"), CodePage::kGb18030, std::nullopt},
        {"gb18030 four-byte cut short", QByteArray::fromHex("8130"), CodePage::kGb18030, std::nullopt},
        {"utf16 little-endian", QByteArray::fromHex("41004200"), CodePage::kUtf16, QStringLiteral("AB")},
        {"utf16 little-endian mark", QByteArray::fromHex("fffe4100"), CodePage::kUtf16, QStringLiteral("A")},
        {"utf16 big-endian mark", QByteArray::fromHex("feff0041"), CodePage::kUtf16, QStringLiteral("A")},
        {"utf16 odd length", QByteArray::fromHex("410042"), CodePage::kUtf16, std::nullopt},
        {"utf16 lone surrogate", QByteArray::fromHex("00d84100"), CodePage::kUtf16, std::nullopt},
        {"utf8", QByteArray::fromHex("c3a9"), CodePage::kUtf8, QString::fromUtf8("é")},
        {"utf8 invalid byte", QByteArray::fromHex("41ff"), CodePage::kUtf8, std::nullopt},
        {"utf8 cut short", QByteArray::fromHex("41c3"), CodePage::kUtf8, std::nullopt},
        {"unknown code page", "A", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = CodePage::decode(c.bytes, c.codePage);
        ASSERT_EQ(got.has_value(), c.text.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.text) << c.name;
        }
    }
}

TEST(CodePage, EmptyBytesDecodeToAnEmptyNonNullText)
{
    for (quint32 codePage : {CodePage::kUtf16, CodePage::kGb18030, CodePage::kUtf8}) {
        const auto text = CodePage::decode(QByteArray(), codePage);
        ASSERT_TRUE(text.has_value()) << codePage;
        EXPECT_TRUE(text->isEmpty());
        // An empty QString equals a null one, so the difference has to be asked for directly.
        EXPECT_FALSE(text->isNull());
    }
}
