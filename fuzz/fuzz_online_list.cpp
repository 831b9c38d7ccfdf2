// The older list replies: the first byte picks the kind of list, the rest is the reply body.
// Icons are never fetched here: without an application the caller counts as the main thread,
// which never waits for the network.
#include "FuzzCheck.h"

#include "onlinelist/RazOdezoListParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    constexpr RazOdezoListParser::Kind kKinds[] = {
        RazOdezoListParser::Kind::BillList, RazOdezoListParser::Kind::SingerList,
        RazOdezoListParser::Kind::MidSingerList, RazOdezoListParser::Kind::SongList};
    const auto kind = kKinds[data[0] % 4];
    BillLists list;
    QString error;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!RazOdezoListParser::parse(kind, body, list, &error))
        FUZZ_CHECK(list.infos.isEmpty() && list.songinfos.isEmpty());
    return 0;
}
