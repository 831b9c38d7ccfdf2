// The older lyric views' parser of word-timed rows ("[start,duration]<offset,duration,0>word..."
// lines) over any text a lyric file may hold: every row has words, its text is its words'
// texts joined, no text keeps a line break, and no number is negative.
#include "FuzzCheck.h"

#include "lyrics/LyricViewVlrAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<LyricViewRow> rows = LyricViewVlrAnalysis::arrVlrWithData(text);
    FUZZ_CHECK(rows.size() <= text.count(QLatin1Char(']')));
    for (const LyricViewRow& row : rows) {
        FUZZ_CHECK(!row.words.isEmpty() && row.start >= 0 && row.duration >= 0);
        QString joined;
        for (const LyricViewRow::Word& word : row.words) {
            FUZZ_CHECK(word.offset >= 0 && word.duration >= 0);
            FUZZ_CHECK(!word.text.contains(QLatin1Char('\n')) && !word.text.contains(QLatin1Char('\r')));
            joined += word.text;
        }
        FUZZ_CHECK(joined == row.text);
    }
    return 0;
}
