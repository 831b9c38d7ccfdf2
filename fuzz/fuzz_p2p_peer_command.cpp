// The command bodies of the download engine as a peer or a command server may send them: the
// first byte picks the reader, the rest is the body. Every reader stays inside the body, and what
// it read, written again, reads back the same.
#include "FuzzCheck.h"

#include "p2p/download/PeerCommand.h"

#include <cstring>

using mubix_p2p::detail::PeerCommand;
using mubix_p2p::detail::TResponseSourceInfo;

namespace {

// The array bounds in the parameters are only pointers to the compiler, so both arguments must
// really hold 16 bytes.
bool sameHash(const unsigned char a[16], const unsigned char b[16]) { return std::memcmp(a, b, 16) == 0; }

// A refused body ends the check at once; an accepted one is rebuilt from the parsed fields and
// must give the same hash and peers when parsed again.
void searchAnswer(const unsigned char* body, int length)
{
    TResponseSourceInfo info;
    if (!PeerCommand::ParseSearchAnswer(body, length, info))
        return;
    FUZZ_CHECK(info.result == PeerCommand::kFound);
    // The quotient allows 20 fixed bytes and 11 for each peer: a body of 42 bytes may announce at
    // most (42 - 20) / 11 = 2 peers, and the announced count must equal the number read.
    FUZZ_CHECK(info.peerCount == int32_t(info.peers.size()) && info.peerCount <= (length - 20) / 11);
    const PeerCommand::Bytes again = PeerCommand::BuildSearchAnswer(info.hashId, info.result, info.peers);
    TResponseSourceInfo back;
    FUZZ_CHECK(PeerCommand::ParseSearchAnswer(again.data(), int(again.size()), back));
    // The sizes are compared first, since the loop below indexes both lists by the size of one.
    FUZZ_CHECK(sameHash(back.hashId, info.hashId) && back.peers.size() == info.peers.size());
    for (size_t i = 0; i < info.peers.size(); ++i) {
        FUZZ_CHECK(info.peers[i].userId >= 0);
        FUZZ_CHECK(back.peers[i].userId == info.peers[i].userId && back.peers[i].address == info.peers[i].address);
        FUZZ_CHECK(back.peers[i].port == info.peers[i].port && back.peers[i].type == info.peers[i].type);
    }
}

// The name is checked for size before it is dropped from the round trip. The longest one, 255
// bytes, makes 127 pairs and a single byte, so 127 * 3 + 1 = 382 bytes of UTF-8, just within the
// limit of 383.
void checkSumAnswer(const unsigned char* body, int length)
{
    PeerCommand::CheckSumAnswer answer;
    if (!PeerCommand::ParseCheckSumAnswer(body, length, answer))
        return;
    // At most 255 GBK bytes, each pair at most three UTF-8 bytes.
    FUZZ_CHECK(answer.name.size() <= 255 * 3 / 2 + 1);
    FUZZ_CHECK(answer.name.find('\0') == std::string::npos);
    answer.name.clear(); // written as UTF-8 but read as GBK: only an empty name reads back
    const PeerCommand::Bytes again = PeerCommand::BuildCheckSumAnswer(answer);
    PeerCommand::CheckSumAnswer back;
    FUZZ_CHECK(PeerCommand::ParseCheckSumAnswer(again.data(), int(again.size()), back));
    FUZZ_CHECK(sameHash(back.hashId, answer.hashId) && back.fileSize == answer.fileSize);
    FUZZ_CHECK(back.userId == answer.userId && back.result == answer.result && back.name.empty());
}

void getData(const unsigned char* body, int length)
{
    PeerCommand::GetData asked;
    if (!PeerCommand::ParseGetData(body, length, asked))
        return;
    // Two limits hold together: 16 ids whatever the length, and four bytes for each id after the
    // first 24. A body of 32 bytes can give two ids, one of 200 bytes still no more than 16.
    FUZZ_CHECK(asked.blockIds.size() <= 16 && int(asked.blockIds.size()) <= (length - 24) / 4);
    const PeerCommand::Bytes again = PeerCommand::BuildGetData(asked);
    PeerCommand::GetData back;
    FUZZ_CHECK(PeerCommand::ParseGetData(again.data(), int(again.size()), back));
    FUZZ_CHECK(sameHash(back.hashId, asked.hashId) && back.userId == asked.userId && back.blockIds == asked.blockIds);
}

void data(const unsigned char* body, int length)
{
    PeerCommand::Data block;
    if (!PeerCommand::ParseData(body, length, block))
        return;
    // The block is a view into the body, not a copy, so the body must outlive it. With 29 bytes
    // ahead of the data, a body of 100 bytes leaves at most 71.
    FUZZ_CHECK(block.bytes == body + 29 && block.length >= 0 && block.length <= length - 29);
    // The cast to 16 bits loses nothing: the entry point keeps the body to 65535 bytes, so the
    // block has at most 65506.
    const PeerCommand::Bytes again =
        PeerCommand::BuildData(block.hashId, block.userId, block.blockId, block.bytes, uint16_t(block.length));
    PeerCommand::Data back;
    FUZZ_CHECK(PeerCommand::ParseData(again.data(), int(again.size()), back));
    FUZZ_CHECK(sameHash(back.hashId, block.hashId) && back.userId == block.userId && back.blockId == block.blockId);
    // Equal lengths are established first, so the comparison stays within both blocks.
    FUZZ_CHECK(back.length == block.length && std::memcmp(back.bytes, block.bytes, size_t(block.length)) == 0);
}

// The same body is offered to two readers in turn, and a refusal by the first does not keep it
// from the second.
void search(const unsigned char* body, int length)
{
    PeerCommand::Search s;
    if (PeerCommand::ParseSearch(body, length, s)) {
        const PeerCommand::Bytes again = PeerCommand::BuildSearch(s);
        PeerCommand::Search back;
        FUZZ_CHECK(PeerCommand::ParseSearch(again.data(), int(again.size()), back));
        FUZZ_CHECK(sameHash(back.hashId, s.hashId) && back.userId == s.userId && back.natType == s.natType);
    }
    PeerCommand::CheckSum c;
    if (PeerCommand::ParseCheckSum(body, length, c)) {
        const PeerCommand::Bytes again = PeerCommand::BuildCheckSum(c, 0);
        PeerCommand::CheckSum back;
        FUZZ_CHECK(PeerCommand::ParseCheckSum(again.data(), int(again.size()), back));
        FUZZ_CHECK(sameHash(back.hashId, c.hashId) && back.fileSize == c.fileSize && back.userId == c.userId);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An empty input has no byte to pick a reader with. The upper limit leaves a body of at most
    // 65535 bytes.
    if (size == 0 || size > 1 << 16)
        return 0;
    // The body is a copy of its own exact size, so a read past it is seen.
    const PeerCommand::Bytes body(bytes + 1, bytes + size);
    const int length = int(body.size());
    // The remainder spreads all byte values over the five readers: 7 gives 2 and goes to getData,
    // while 4 falls to the default.
    switch (bytes[0] % 5) {
    case 0: searchAnswer(body.data(), length); break;
    case 1: checkSumAnswer(body.data(), length); break;
    case 2: getData(body.data(), length); break;
    case 3: data(body.data(), length); break;
    default: search(body.data(), length); break;
    }
    return 0;
}
