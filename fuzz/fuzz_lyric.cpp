// Lyric bytes from the service: inflating a body stays within its bound, any text parses into a
// model whose lookups stay within its lists, and any search reply reads without harm.
#include "FuzzCheck.h"

#include "lyrics/LyricModel.h"
#include "lyrics/LyricProtocol.h"
#include "lyrics/vlr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray body = input;
    vlr::scramble(body);
    const QByteArray text = vlr::uncompressZippedData(body);
    FUZZ_CHECK(text.size() <= std::max<qsizetype>(vlr::kMaxTextBytes, body.size()));

    LyricModel model;
    model.parse(QString::fromUtf8(input));
    for (double tick : {-1.0, 0.0, 500.0, 1e4, 1e9}) {
        int row = 0, word = 0;
        bool last = false;
        if (model.getPlayWordForTick(tick, &row, &word, &last) && row >= 0) {
            FUZZ_CHECK(row < model.rowCount());
            int start = -1, duration = -1;
            model.getWordInfo(row, word, &start, &duration);
            FUZZ_CHECK(std::abs(start) <= LyricModel::kMaxTime && std::abs(duration) <= LyricModel::kMaxTime);
            model.drawContent(row, word);
            model.wordContent(row, word);
        }
        model.lyricContent(tick, 7);
    }

    if (const auto reply = LyricProtocol::tokenLyricSearchContent(input))
        FUZZ_CHECK(reply->lyricSearchContent.size() <= LyricProtocol::kMaxCandidates);
    return 0;
}
