/*
 * Feeds lyric texts to LyricModel and checks the rows, words, times and text windows it hands
 * back, then loads packed files through a TowlineLyric view. The plain tests get a fresh model
 * from parsed(), so they share no state. The view tests write a file first, name it in setLyric,
 * and hold vlrDataLock while they read the view's model.
 */
#include "LyricsFixture.h"

#include "VlrWriter.h"
#include "lyrics/LyricModel.h"
#include "lyrics/TowlineLyric.h"

namespace {

// Header lines (one looks like a row), then rows 0 to 4 with a tag line, an empty line, plain
// text, a "]" inside the words and malformed word tags between them.
const QString kText = QStringLiteral("[ti:x]\r\n[ar:]\r\n[0,100]<0,100,0>skipped\r\n[by:]\r\n[offset:0]\r\n"
                                     "[1000,2300]<0,400,0>Hel<400,300,0>lo\r\n"
                                     "[ti:tag]\r\n"
                                     "\r\n"
                                     "[3000,900]<0,300,0>one<300,300,0>two<600,300,0>three\r\n"
                                     "[5000,500]plain text\r\n"
                                     "[6000,800]<0,400,0>a]b<400,400,0>c\r\n"
                                     "[ 7000,600]<0,300>x<300,300,0><600>y\r\n");

// The result of parse is not looked at here, so a text that yields nothing shows up as an empty
// model.
LyricModel parsed(const QString& text = kText)
{
    LyricModel model;
    model.parse(text);
    return model;
}

} // namespace

TEST(LyricModel, ParsesRowsAndWordsByTheGrammar)
{
    const LyricModel model = parsed();
    // Twelve lines give five rows: the five header lines drop out, and so do the tag line and the
    // empty line after row 0.
    ASSERT_EQ(model.rowCount(), 5);
    // The last start is written with a space, "[ 7000", and still reads as 7000.
    const int starts[] = {1000, 3000, 5000, 6000, 7000};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(model.rowStartTimeByIndex(r), starts[r]);
    EXPECT_EQ(model.rowContent(0), QStringLiteral("Hello"));
    EXPECT_EQ(model.rowContent(2), QString()) << "plain text after ] gives a row without words";
    // The word "c" after "a]b" is lost too, not just the "]b".
    EXPECT_EQ(model.rowContent(3), QStringLiteral("a")) << "a ] inside the words ends them";
    EXPECT_EQ(model.rowContent(4), QStringLiteral("xy"));
    // No field in the text holds -7, so an output that was not written can be told from one that
    // was.
    int start = -7, duration = -7;
    EXPECT_TRUE(model.getWordInfo(4, 1, &start, &duration));
    EXPECT_EQ(start, 300) << "an empty word keeps its times";
    EXPECT_EQ(duration, 300);
    // Without this, duration would still hold 300 from the call before and hide that word 2 leaves
    // it alone.
    start = duration = -7;
    EXPECT_TRUE(model.getWordInfo(4, 2, &start, &duration));
    EXPECT_EQ(start, 600);
    EXPECT_EQ(duration, -7) << "no \",\" in the time field: no duration";
    EXPECT_FALSE(model.getWordInfo(9, 0, &start, &duration));
    // The 2 acts as a count from the row's start: two of row 1's three words.
    EXPECT_EQ(model.drawContent(1, 2), QStringLiteral("onetwo"));
    EXPECT_EQ(model.wordContent(4, 5), QString());
    EXPECT_EQ(model.rowStartTimeByIndex(5), -1);
}

TEST(LyricModel, TextsThatHoldNoRows)
{
    EXPECT_TRUE(parsed(QString()).isEmpty());
    EXPECT_TRUE(parsed(QStringLiteral("a\r\nb\r\nc\r\n[1000]<0,1,0>x")).isEmpty()) << "fewer than six lines";
    // The same rows with bare line feeds give nothing, so lines have to end in CR LF.
    EXPECT_TRUE(parsed(QString(kText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))).isEmpty());
    const LyricModel empty;
    int row, word;
    bool last;
    EXPECT_FALSE(empty.getPlayWordForTick(1000, &row, &word, &last));
    // isNull asks for more than isEmpty: an empty but non-null string would fail.
    EXPECT_TRUE(empty.lyricContent(1000, 1).isNull());
}

TEST(LyricModel, RowAndWordForATableOfTicks)
{
    const LyricModel model = parsed();
    struct Case {
        double tick;
        bool found;
        int row, word;
        bool last;
    };
    // The word follows from the tick less the row's start: 7650 - 7000 = 650, past the 600 where
    // "y" starts, so word 2. The last flag turns true from the next-to-last word on: row 1 has
    // three words, so word 0 gives false and word 1 already gives true.
    const Case cases[] = {
        {500, true, -1, -1, false},  // before the first row: the lead-in
        {1000, true, 0, 0, true},    // a row start; of two words both count as last
        {1399, true, 0, 0, true},
        {1400, true, 0, 1, true},
        {2999, true, 0, 1, true},    // the row stays until the next row starts
        {3000, true, 1, 0, false},
        {3300, true, 1, 1, true},
        {3899.5, true, 1, 2, true},
        {5200, true, 2, -1, true},   // a row without words: -1 is its length less one
        {6100, true, 3, 0, true},
        {7650, true, 4, 2, true},
        {99999, true, 4, 2, true},   // after the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        // No case expects index 9, so an output left unwritten fails.
        int row = 9, word = 9;
        bool last = false;
        EXPECT_EQ(model.getPlayWordForTick(c.tick, &row, &word, &last), c.found);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(last, c.last);
    }
}

TEST(LyricModel, WindowsOfRows)
{
    const LyricModel model = parsed();
    // A row with words adds its text and a line feed; a row without words adds nothing, not even
    // an empty line.
    EXPECT_EQ(model.lyricContent(3000, 1), QStringLiteral("onetwothree\n")) << "rows 1 and 2; 2 has no words";
    EXPECT_EQ(model.lyricContent(1000, 1), QStringLiteral("Hello\nonetwothree\n"));
    EXPECT_EQ(model.lyricContent(7000, 3), QStringLiteral("a\nxy\n")) << "rows 2 to 5";
    EXPECT_EQ(model.lyricContent(500, 7), QStringLiteral("Hello\nonetwothree\na\nxy\n"));
    EXPECT_TRUE(model.lyricContent(3000, 0).isNull());
    EXPECT_EQ(LyricModel::findNear(5, {}), -1);
    // The 9 ends the walk at index 0 and the 3 behind it is not reached, so the times must be in
    // ascending order for a right answer.
    EXPECT_EQ(LyricModel::findNear(5, {1, 9, 3}), 0) << "the walk stops at the first greater";
}

TEST(LyricModel, TimesReadTheNumberAtTheStart)
{
    EXPECT_EQ(LyricModel::timeValue(u"  1500ms"), 1500);
    EXPECT_EQ(LyricModel::timeValue(u"12.75"), 12.75);
    // Text without a number reads as 0, the same as a real zero, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(LyricModel::timeValue(u"abc"), 0);
    EXPECT_EQ(LyricModel::timeValue(u""), 0);
}

TEST(LyricModel, HugeTimesAreHeldWithinTheBound)
{
    constexpr int bound = LyricModel::kMaxTime;
    // This number does not fit a 32-bit int; it is held at the bound instead of wrapping round.
    EXPECT_EQ(LyricModel::timeValue(u"11111111000"), bound);
    EXPECT_EQ(LyricModel::timeValue(u"-11111111000"), -bound);
    EXPECT_EQ(LyricModel::timeValue(u"1e999"), bound);

    // A word-timed row whose first word starts past any song, a word of endless length, and a
    // row that starts past any song.
    const LyricModel model = parsed(QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\n"
                                                   "[0,100]11111111000>far<0,11111111000>long\r\n"
                                                   "[11111111000,100]<0,100,0>late\r\n"));
    // The five filler lines take the place of the header, so both bracketed lines count as rows.
    ASSERT_EQ(model.rowCount(), 2);
    int start = 0, duration = 0;
    EXPECT_TRUE(model.getWordInfo(0, 0, &start, &duration));
    EXPECT_EQ(start, bound);
    EXPECT_EQ(duration, bound);
    EXPECT_EQ(model.rowStartTimeByIndex(1), bound);
    int row = 0, word = 0;
    bool last = false;
    // The tick is a double and may lie beyond the int range; it still finds the last row.
    EXPECT_TRUE(model.getPlayWordForTick(2e10, &row, &word, &last));
    EXPECT_EQ(row, 1);
}

using LyricViewModel = LyricsTest;

// The demo service's lyric, made by the writer, parsed as the views parse it.
TEST_F(LyricViewModel, TheDemoLyricRoundTripsThroughTheView)
{
    const DemoSong& song = demoSong(0);
    writeLyric(QStringLiteral("demo.vlr"), bytes(DemoLyrics::file(song)));
    TowlineLyric view(QRectF(0, 0, 600, 100));
    view.setLyric(QStringLiteral("demo.vlr"));
    const auto rows = DemoLyrics::rows(song);
    std::lock_guard lock(view.vlrDataLock());
    ASSERT_EQ(view.model().rowCount(), int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        EXPECT_EQ(view.model().rowStartTimeByIndex(r), rows[size_t(r)].startMs);
        // Row content is the words' texts run together with nothing added, so any spaces must come
        // from the words themselves.
        QString joined;
        for (const auto& w : rows[size_t(r)].words)
            joined += QString::fromStdString(w.text);
        EXPECT_EQ(view.model().rowContent(r), joined);
    }
    EXPECT_EQ(view.curLyricFileName(), QStringLiteral("demo.vlr"));
}

TEST_F(LyricViewModel, LoadingReplacesTheRowsAndNothingLeavesNone)
{
    writeLyric(QStringLiteral("one.vlr"), bytes(VlrWriter::pack(kText.toStdString())));
    writeLyric(QStringLiteral("two.vlr"),
               bytes(VlrWriter::pack(VlrWriter::text({{0, 100, {{0, 100, "solo"}}}}))));
    TowlineLyric view(QRectF(0, 0, 600, 100));
    view.setLyric(QStringLiteral("one.vlr"));
    view.setLyric(QStringLiteral("two.vlr"));
    {
        std::lock_guard lock(view.vlrDataLock());
        // One row, not six: the five rows of one.vlr are gone, not added to.
        EXPECT_EQ(view.model().rowCount(), 1);
    }
    view.setLyric(QStringLiteral("broken-name-that-is-missing.vlr"));
    {
        std::lock_guard lock(view.vlrDataLock());
        // A file that cannot be found also clears the rows of the file before it.
        EXPECT_TRUE(view.model().isEmpty());
    }
    view.setLyric(QString());
    EXPECT_TRUE(view.curLyricFileName().isNull());
}
