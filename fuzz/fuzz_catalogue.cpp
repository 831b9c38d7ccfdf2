// Every catalogue reply parser: the first byte picks the parser, the rest is the reply body.
#include "catalogue/AlbumRespondInfoProtocol.h"
#include "catalogue/BannerImageProtocol.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/ImageProtocol.h"
#include "catalogue/KeySearchProtocol.h"
#include "catalogue/KeySearchSingerProtocol.h"
#include "catalogue/LocalSingerProtocol.h"
#include "catalogue/MVProtocol.h"
#include "catalogue/NetListAlbumSongsProtocol.h"
#include "catalogue/NetListClassAlbumProtocol.h"
#include "catalogue/NetListClassGreatestProtocol.h"
#include "catalogue/NetListClassGreatestSongProtocol.h"
#include "catalogue/NetListClassProtocol.h"
#include "catalogue/NetListClassSongsProtocol.h"
#include "catalogue/NetListNewSongsProtocol.h"
#include "catalogue/NetListProtocol.h"
#include "catalogue/NetListRecommendProtocol.h"
#include "catalogue/NetListSongsProtocol.h"
#include "catalogue/RadioProtocol.h"
#include "catalogue/RankingListProtocol.h"
#include "catalogue/RankingSongsProtocol.h"
#include "catalogue/SearchCommend.h"
#include "catalogue/SearchPromptProtocol.h"
#include "catalogue/SingerAlbumProtocol.h"
#include "catalogue/SingerClassProtocol.h"
#include "catalogue/SingerItemInfoProtocol.h"
#include "catalogue/SingerListProtocol.h"
#include "catalogue/SingerMVProtocol.h"
#include "catalogue/SingerSearchProtocol.h"
#include "catalogue/SingerSongsProtocol.h"
#include "catalogue/SingerWeiboProtocol.h"

#include <iterator>

namespace {

using Parser = void (*)(const QByteArray&);

// The position of an entry is its selector, so inserting, removing or moving one changes which
// parser a saved input reaches; a change in the length alone also shifts the bytes that wrap
// round. With the 39 entries here, byte 1 and byte 40 both pick the second. One byte can select at
// most 256 entries. The lambdas capture nothing, so they convert to plain function pointers, and
// each drops its parser's result, which lets parsers of different return types share one
// signature. No result is checked: an entry fails only by crashing or by letting an exception
// escape.
const Parser kParsers[] = {
    [](const QByteArray& b) { AlbumRespondInfoProtocol::tokenAlbumInfoData(b); },
    [](const QByteArray& b) { BannerImageProtocol::tokenData(b); },
    [](const QByteArray& b) { ImageProtocol::createFullImageResponse(b); },
    [](const QByteArray& b) { KeySearchProtocol::TokenData(b); },
    [](const QByteArray& b) { KeySearchSingerProtocol::TokenData(b); },
    [](const QByteArray& b) { KeySearchSingerProtocol::TokenIPadData(b); },
    [](const QByteArray& b) { KeySearchSingerProtocol::TokenMVData(b); },
    [](const QByteArray& b) { KeySearchSingerProtocol::TokenAlbumData(b); },
    [](const QByteArray& b) { KeySearchSingerProtocol::TokenRecommendData(b); },
    [](const QByteArray& b) { LocalSingerProtocol::TokenData(b); },
    [](const QByteArray& b) { MVProtocol::TokenData(b); },
    [](const QByteArray& b) { MVProtocol::TockenMVData(b); },
    [](const QByteArray& b) { MVProtocol::TokenCheckData(b); },
    [](const QByteArray& b) { NetListAlbumSongsProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListClassAlbumProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListClassGreatestProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListClassGreatestSongProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListClassProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListClassSongsProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListNewSongsProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListProtocol::TokenSongData(b); },
    [](const QByteArray& b) { NetListRecommendProtocol::TokenData(b); },
    [](const QByteArray& b) { NetListSongsProtocol::TokenData(b); },
    [](const QByteArray& b) { RadioProtocol::tokenRadioList(b); },
    [](const QByteArray& b) { RadioProtocol::radioSongResponse(b); },
    [](const QByteArray& b) { RankingListProtocol::TokenData(b); },
    [](const QByteArray& b) { RankingSongsProtocol::TokenData(b); },
    [](const QByteArray& b) { SearchCommend::tokenSearchCommend(b); },
    [](const QByteArray& b) { SingerAlbumProtocol::TokenData(b); },
    [](const QByteArray& b) { SingerClassProtocol::TokenData(b); },
    [](const QByteArray& b) { SingerItemInfoProtocol::TokenData(b); },
    [](const QByteArray& b) { SingerListProtocol::TokenData(b); },
    [](const QByteArray& b) { SingerMVProtocol::TokenData(b); },
    [](const QByteArray& b) { SingerSearchProtocol::TokenData(b); },
    [](const QByteArray& b) { SingerSongsProtocol::TokenData(b); },
    [](const QByteArray& b) { SingerWeiboProtocol::TokenData(b); },
    [](const QByteArray& b) {
        // Exercises the shared value helpers directly. Bytes that do not parse as an object end
        // here without a call.
        if (const auto json = CatalogueJson::parseObject(b)) {
            for (auto it = json->begin(); it != json->end(); ++it) {
                // Both conversions run on every top-level value whatever its type, so each also
                // meets kinds it was not meant for, such as a nested array or object. The loop
                // does not descend into nested values itself.
                CatalogueJson::intValue(it.value());
                CatalogueJson::text(it.value());
            }
        }
    },
    [](const QByteArray& b) {
        // The object is a shared one, so anything it keeps from one input may still be there for
        // the next, and a failure here may need the earlier inputs to reproduce.
        const auto prompts = SearchPromptProtocol::sharedSearchPromptProtocol();
        prompts->tokenlist(b);
        // The same bytes serve a second time, now as a match result. The other argument is the
        // message prefix followed by the keyword "k", so it always starts with the prefix,
        // whatever the input.
        prompts->showKeywordMatchResult(b, QLatin1String(SearchPromptProtocol::kMessagePrefix) + QLatin1String("k"));
    },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte, so data[0] must not be read before this test.
    if (size == 0)
        return 0;
    // The remainder keeps the index inside the table, and std::size follows the table when entries
    // are added.
    const Parser parse = kParsers[data[0] % std::size(kParsers)];
    // The constructor copies the bytes, and the temporary lives until the parser returns. An input
    // of one byte gives the parser an empty body.
    parse(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    return 0;
}
