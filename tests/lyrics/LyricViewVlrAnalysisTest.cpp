/*
 * Turns lyric text into timed rows, first from a literal string and then from a packed file loaded
 * through the shared parser. SetVlrWithPatch reports its outcome twice: as a return value, and
 * later to the registered listeners while the test runs the event loop. A listener records the row
 * count of each report, so the length of its list tells how many reports reached it.
 */
#include "LyricsFixture.h"

#include "VlrWriter.h"
#include "lyrics/LyricViewVlrAnalysis.h"
#include "lyrics/LyricViewVlrAnalysisDelegate.h"
#include "support/ProcessEvents.h"

namespace {

using Row = LyricViewRow;
using Word = LyricViewRow::Word;

struct Listener : LyricViewVlrAnalysisDelegate {
    void LyricViewVlrAnalysisFinish(LyricViewVlrAnalysis* analysis) override { seen.append(analysis->vlrRows().size()); }
    QList<qsizetype> seen;
};

} // namespace

TEST(LyricViewVlrAnalysis, ParsesByItsOwnRules)
{
    // A line counts as a row when its row tag parses and a complete word tag follows. The word tag
    // with two numbers is not one, so "two" is dropped, while the last tag of that line has no
    // text after it and still gives a word.
    const QString text = QStringLiteral("[0,500]<0,500,0>first\r\n"   // no header lines skipped
                                         "[ti:tag]\r\n"
                                         "[1000,2300]<0,400,0>Hel<400,300,0>lo\r\n"
                                         "[2000,500]plain text\r\n"   // no word tag: no row
                                         "[3000,900]<0,300>two<300,300,0>a]b<600,1,0>\r\n"
                                         "[ 4000,100]<0,1,0>x\r\n"    // a blank in the row tag
                                         "[5000,99999999999]<0,1,0>c$d\nz\r\n");
    const QList<Row> rows = LyricViewVlrAnalysis::arrVlrWithData(text);
    // A row's text is its words joined, "Hel" and "lo" giving "Hello". The duration 99999999999
    // does not fit an int and is held at 2147483647, and the word "c$d" ends before the dollar
    // sign.
    const QList<Row> expected = {
        {0, 500, {{0, 500, QStringLiteral("first")}}, QStringLiteral("first")},
        {1000, 2300, {{0, 400, QStringLiteral("Hel")}, {400, 300, QStringLiteral("lo")}}, QStringLiteral("Hello")},
        {3000, 900, {{300, 300, QStringLiteral("a]b")}, {600, 1, QString()}}, QStringLiteral("a]b")},
        {5000, 2147483647, {{0, 1, QStringLiteral("c")}}, QStringLiteral("c")},
    };
    EXPECT_EQ(rows, expected);
}

using LyricAnalysisLoad = LyricsTest;

TEST_F(LyricAnalysisLoad, ParsesAFileOffTheMainThreadAndTellsItsListeners)
{
    const std::string file = VlrWriter::pack(VlrWriter::text({{0, 100, {{0, 100, "a"}}}, {100, 100, {{0, 100, "b"}}}}));
    const QString path = writeLyric(QStringLiteral("old.vlr"), bytes(file));
    LyricViewVlrAnalysis* analysis = LyricViewVlrAnalysis::ShareLyricAnalysis();
    Listener first, second;
    analysis->AddDelegate(&first);
    // Adding a listener again changes nothing: the count stays at 2, and the listener gets one
    // report per load, not two.
    analysis->AddDelegate(&first);
    analysis->AddDelegate(&second);
    EXPECT_EQ(analysis->delegateCount(), 2);

    EXPECT_TRUE(analysis->SetVlrWithPatch(path));
    ASSERT_TRUE(processEventsUntil([&] { return !first.seen.isEmpty(); }));
    EXPECT_EQ(first.seen, QList<qsizetype>{2});
    EXPECT_EQ(second.seen, QList<qsizetype>{2});
    EXPECT_TRUE(analysis->SetVlrWithPatch(path)) << "the same file again: the rows are already there";
    ASSERT_TRUE(processEventsUntil([&] { return first.seen.size() == 2; }));

    analysis->RemoveDelegate(&first);
    // A file that cannot be loaded answers false and is still reported, with 0 rows, so the
    // remaining listener reaches its third entry while the removed one stays at two.
    EXPECT_FALSE(analysis->SetVlrWithPatch(fileengine::lyricPath() + QStringLiteral("/missing.vlr")));
    ASSERT_TRUE(processEventsUntil([&] { return second.seen.size() == 3; }));
    EXPECT_EQ(second.seen.last(), 0);
    EXPECT_EQ(first.seen.size(), 2);
    EXPECT_TRUE(analysis->vlrPatch().isNull());
    // The second listener is still registered and lives on this stack, so the shared parser goes
    // before it does.
    LyricViewVlrAnalysis::resetShared();
}
