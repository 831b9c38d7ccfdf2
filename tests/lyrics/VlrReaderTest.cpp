/*
 * Packs lyric texts with the test writer, reads them back and checks what the reader answers and
 * hands to its delegate. A file is a header of four bytes followed by a scrambled, compressed
 * body, and the broken files damage one of these layers at a time. Two results are kept apart
 * throughout: the return value of Translate, and the text handed over, which may be missing, null,
 * empty or real. The last tests go to the exact limits of a lyric and to the scrambling itself.
 */
#include "LyricsFixture.h"

#include "lyrics/LyricModel.h"

#include "DemoLyrics.h"
#include "VlrWriter.h"

namespace {

// The second row holds two characters of three UTF-8 bytes each, so reading back also covers text
// beyond ASCII.
const std::string kVlrText = VlrWriter::text(
    {{1000, 700, {{0, 400, "Hel"}, {400, 300, "lo"}}}, {2000, 500, {{0, 500, "\xe4\xbd\xa0\xe5\xa5\xbd"}}}}, "Demo");

// A text of exactly `units` UTF-16 units: the header, then rows of one word each of `letter` (one
// unit, given in UTF-8) repeated.
std::string textOfUnits(std::size_t units, const std::string& letter)
{
    const std::string tags = "[0,1000]<0,1000,0>";
    std::string text = VlrWriter::text({});
    // Rounds up, so that a row stays near 16000 units and the limit on one row does not interfere.
    // For 40000 units after the header that makes 3 rows with 39940 letters: 13314 in the first,
    // which takes the remainder, and 13313 in the other two. The sums are unsigned, so units must
    // exceed the header and the tags.
    const std::size_t rows = (units - text.size() + 15'999) / 16'000;
    const std::size_t letters = units - text.size() - rows * (tags.size() + 2);
    for (std::size_t r = 0; r < rows; ++r) {
        text += tags;
        for (std::size_t i = 0; i < letters / rows + (r == 0 ? letters % rows : 0); ++i)
            text += letter;
        text += "\r\n";
    }
    return text;
}

} // namespace

using VlrReader = LyricsTest;

TEST_F(VlrReader, ReadsBackWhatTheWriterMade)
{
    struct Case {
        const char* name;
        std::string file;
    };
    std::string trailing = VlrWriter::pack(kVlrText);
    trailing += "trailing bytes after the stream";
    std::string zeroHeader = VlrWriter::pack(kVlrText);
    // The reader accepts any four header bytes, so a zeroed header must give the same text.
    zeroHeader.replace(0, 4, std::string(4, '\0'));
    const Case cases[] = {
        {"zlib", VlrWriter::pack(kVlrText)},
        {"gzip member", VlrWriter::pack(kVlrText, true)},
        {"zero header", zeroHeader},
        {"bytes after the stream", trailing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextCatcher catcher;
        vlr reader;
        reader.setVlrdel(&catcher);
        EXPECT_TRUE(reader.Translate(writeLyric(QStringLiteral("a.vlr"), bytes(c.file))));
        ASSERT_EQ(catcher.calls, 1);
        EXPECT_EQ(*catcher.received, QString::fromStdString(kVlrText));
    }
}

TEST_F(VlrReader, InflatesALargeTextWhoseBufferGrowsManyTimes)
{
    std::vector<VlrWriter::Row> rows;
    // The repeated words compress by more than ten to one, so the size of the file says little
    // about the size of the text and the output buffer has to grow on the way.
    for (int i = 0; i < 1900; ++i)
        rows.push_back({i * 1000,
                        900,
                        {{0, 225, "la la la "}, {225, 225, "la la la "}, {450, 225, "la la la "}, {675, 225, "la la la"}}});
    const std::string text = VlrWriter::text(rows);
    ASSERT_GT(text.size(), 150u * 1024);
    const std::string file = VlrWriter::pack(text);
    ASSERT_GT(text.size() / file.size(), 10u) << "the compression ratio the test needs";
    TextCatcher catcher;
    vlr reader;
    reader.setVlrdel(&catcher);
    EXPECT_TRUE(reader.Translate(writeLyric(QStringLiteral("big.vlr"), bytes(file))));
    // The text is plain ASCII, so its bytes and its UTF-16 units are equal in number.
    EXPECT_EQ(catcher.received->size(), qsizetype(text.size()));
}

TEST_F(VlrReader, BrokenFilesGiveTheirResultAndNeverCrash)
{
    // A plain zlib body: the reader's unscrambling makes garbage of it.
    std::string plainBody = VlrWriter::pack(kVlrText).substr(4);
    // The writer has already scrambled this body; doing it once more undoes that.
    VlrWriter::scramble(plainBody);
    const std::string unscrambled = "head" + plainBody;
    std::string truncated = VlrWriter::pack(kVlrText);
    // Half the file leaves a stream that begins well and stops before its end, which must give a
    // null text and not the part inflated so far.
    truncated.resize(truncated.size() / 2);
    std::string notUtf8 = VlrWriter::pack(std::string("\xff\xfe\xc0 not text", 12));
    std::string garbage = "vlr1";
    // A fixed formula instead of random bytes, so that every run reads the same garbage.
    for (int i = 0; i < 300; ++i)
        garbage += char((i * 131 + 7) & 0xff);
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: no file at all
        bool result;
        int calls;
        std::optional<QString> text; // the text handed over: null, empty or a text
    };
    // The return value does not tell whether there is a lyric: a missing file answers true without
    // a call, and an unreadable body answers true with a null text. False stands for a file
    // shorter than the header or larger than the limit, again without a call. A header with no
    // body is the one case that gives an empty text that is not null.
    const Case cases[] = {
        {"missing", std::nullopt, true, 0, std::nullopt},
        {"0 bytes", std::string(), false, 0, std::nullopt},
        {"1 byte", std::string("v"), false, 0, std::nullopt},
        {"3 bytes", std::string("vlr"), false, 0, std::nullopt},
        {"header only", std::string("vlr1"), true, 1, QStringLiteral("")},
        {"one body byte", std::string("vlr1x"), true, 1, QString()},
        {"body not scrambled", unscrambled, true, 1, QString()},
        {"truncated zlib", truncated, true, 1, QString()},
        {"not UTF-8", notUtf8, true, 1, QString()},
        {"garbage", garbage, true, 1, QString()},
        {"larger than a lyric", std::string(size_t(vlr::kMaxFileBytes) + 1, 'x'), false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fileengine::lyricPath() + QStringLiteral("/broken.vlr");
        // Removes what the previous case wrote, so that a case without a file really finds none.
        QFile::remove(path);
        if (c.file)
            writeLyric(QStringLiteral("broken.vlr"), bytes(*c.file));
        TextCatcher catcher;
        vlr reader;
        reader.setVlrdel(&catcher);
        EXPECT_EQ(reader.Translate(path), c.result);
        EXPECT_EQ(catcher.calls, c.calls);
        if (c.text) {
            ASSERT_TRUE(catcher.received.has_value());
            // Compared on its own because QString treats a null and an empty text as equal.
            EXPECT_EQ(catcher.received->isNull(), c.text->isNull());
            EXPECT_EQ(*catcher.received, *c.text);
        }
    }
}

// A text is a lyric up to the characters, rows and words a lyric may have, and no lyric past
// them: characters in all as UTF-16 units (a letter of three bytes in UTF-8 one of them), rows as
// the parsers split them (the header's five lines and the empty piece after the last line end
// counted), the words of one row, the words of all rows, the characters of one row (its times and
// tags counted, its line end not).
TEST_F(VlrReader, TextsPastTheCharactersRowsOrWordsOfALyricAreNone)
{
    const auto text = [](std::size_t rows, std::size_t words, std::size_t lastRowWords) {
        std::vector<VlrWriter::Row> all = DemoLyrics::wordyRows(rows, words);
        if (lastRowWords)
            all.push_back(DemoLyrics::wordyRows(1, lastRowWords)[0]);
        return VlrWriter::text(all);
    };
    const auto longRow = [](std::size_t past) {
        // The length of a row whose word is empty, without the file header and the two characters
        // of the line end. Filling up with letters from there makes the row exactly as long as the
        // limit, plus past.
        const std::size_t tags = VlrWriter::text(DemoLyrics::longWordRow(0)).size() - VlrWriter::text({}).size() - 2;
        return VlrWriter::text(DemoLyrics::longWordRow(std::size_t(vlr::kMaxRowCharacters) - tags + past));
    };
    const std::size_t rows = std::size_t(vlr::kMaxRows) - std::size_t(LyricModel::kHeaderLines) - 1;
    // The case one word past the limit needs kMaxWords to be a whole multiple of kMaxRowWords:
    // with a remainder the division would round down, and one more word would still fit.
    const std::size_t fullRows = std::size_t(vlr::kMaxWords / vlr::kMaxRowWords);
    const std::size_t characters = std::size_t(vlr::kMaxCharacters);
    const std::string han = "\xe5\xad\x97";
    const struct {
        const char* name;
        std::string text;
        bool lyric;
    } cases[] = {
        {"characters", textOfUnits(characters, "a"), true},
        {"characters, past", textOfUnits(characters + 1, "a"), false},
        {"characters of three bytes", textOfUnits(characters, han), true},
        {"characters of three bytes, past", textOfUnits(characters + 1, han), false},
        {"rows", text(rows, 1, 0), true},
        {"rows, past", text(rows + 1, 1, 0), false},
        {"words of one row", text(1, std::size_t(vlr::kMaxRowWords), 0), true},
        {"words of one row, past", text(1, std::size_t(vlr::kMaxRowWords) + 1, 0), false},
        {"words", text(fullRows, std::size_t(vlr::kMaxRowWords), 0), true},
        {"words, past", text(fullRows, std::size_t(vlr::kMaxRowWords), 1), false},
        {"characters of one row", longRow(0), true},
        {"characters of one row, past", longRow(1), false},
    };
    // textOfFile takes the packed bytes directly, and a null text is its answer for no lyric.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vlr::textOfFile(bytes(VlrWriter::pack(c.text))).isNull(), !c.lyric);
    }
}

TEST_F(VlrReader, TheTableRestartsAtTheFirstBodyByte)
{
    // The body starts after the four header bytes, so body index 16 is file offset 20. Zero bytes
    // make equal table positions give equal results, and index 15 is the last one before the
    // restart.
    QByteArray body(40, '\0');
    vlr::scramble(body);
    EXPECT_EQ(uchar(body[0]), 0x9a);
    EXPECT_EQ(uchar(body[16]), 0x9a) << "file offset 20 takes the first byte of the table again";
    EXPECT_EQ(uchar(body[15]), 0x72);
}
