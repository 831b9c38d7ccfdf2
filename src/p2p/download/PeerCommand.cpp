/*
 * Turns command structures into message bodies and back. Each Build function writes through a
 * Writer, which puts the 18-byte head (2 for the id, 16 for the hash) first and hands over the
 * trimmed buffer. Each Parse function checks the length against its smallest accepted body, reads
 * the head, then takes the fields in the order its Build counterpart wrote them. A field added,
 * resized or moved must therefore change in both directions, together with the length constants.
 * No state is kept between calls.
 */
#include "p2p/download/PeerCommand.h"

#include "p2p/common/Clock.h"
#include "p2p/common/MemoryStream.h"
#include "p2p/common/StringUtil.h"

#include <cstring>

namespace mubix_p2p::detail {

namespace {

// A body under construction: the command id and the hash id come first in every one. The room
// holds the longest body of its kind, so nothing written is cut off.
class Writer {
public:
    // The stream writes straight into the buffer's memory, so buffer_ must be declared before
    // stream_ and must not be resized before Take. The default room is ample: the longest body
    // using it, a checksum answer with a 255-byte name, takes 284 bytes.
    Writer(uint16_t id, const unsigned char hashId[16], size_t room = 2048)
        : buffer_(room)
        , stream_(buffer_.data(), static_cast<int>(buffer_.size()), 0)
    {
        stream_.WriteInteger(static_cast<unsigned short>(id));
        stream_.Write(hashId, 16);
    }
    common::MemoryStream& operator*() { return stream_; }
    PeerCommand::Bytes Take()
    {
        // Cuts the unused room off, so the body sent is just what was written. The buffer is moved
        // out, which makes this the last call on a Writer.
        buffer_.resize(static_cast<size_t>(stream_.GetSize()));
        return std::move(buffer_);
    }

private:
    PeerCommand::Bytes buffer_;
    common::MemoryStream stream_;
};

// Reads the command id (ignored: the service dispatched on it) and the hash id.
bool ReadHead(common::MemoryStream& in, unsigned char hashId[16])
{
    in.ReadUInt16();
    return in.Read(hashId, 16) == 16;
}

} // namespace

PeerCommand::Bytes PeerCommand::BuildSearch(const Search& s)
{
    Writer w(kSearch, s.hashId);
    (*w).WriteInteger(s.userId);
    (*w).WriteInteger(static_cast<unsigned char>(s.natType));
    return w.Take();
}

bool PeerCommand::ParseSearch(const unsigned char* data, int length, Search& out)
{
    common::MemoryStream in(data, length);
    // 23 is the whole body: head 18, user id 4, NAT type 1. The length is tested first, so a short
    // body leaves out untouched.
    if (length < 23 || !ReadHead(in, out.hashId))
        return false;
    out.userId = in.ReadInt32();
    out.natType = in.ReadUInt8();
    return true;
}

PeerCommand::Bytes PeerCommand::BuildSearchAnswer(const unsigned char hashId[16], uint16_t result,
                                                  const std::vector<communicate::TPeerInfo>& peers)
{
    // 20 bytes for head and result, then 11 per peer: id 4, address 4, port 2, type 1. Two peers
    // make 42 bytes.
    Writer w(kSearch, hashId, 20 + 11 * peers.size());
    (*w).WriteInteger(static_cast<unsigned short>(result));
    for (const auto& p : peers) {
        (*w).WriteInteger(p.userId);
        (*w).WriteInteger(static_cast<unsigned int>(p.address.address));
        (*w).WriteInteger(static_cast<unsigned short>(p.port));
        (*w).WriteInteger(static_cast<unsigned char>(p.type));
    }
    return w.Take();
}

bool PeerCommand::ParseSearchAnswer(const unsigned char* data, int length, TResponseSourceInfo& out)
{
    // Clears what an earlier answer left, since peers are appended below. The tick is set even
    // when parsing then fails.
    out = TResponseSourceInfo();
    out.receiveTick = GetTickCount();
    common::MemoryStream in(data, length);
    if (length < 20 || !ReadHead(in, out.hashId))
        return false;
    out.result = in.ReadUInt16();
    // Any other result returns false, but out.result keeps the code for the caller to look at.
    if (out.result != kFound)
        return false;
    // Only whole entries are read: a 45-byte body has 25 bytes after the first 20, giving two
    // peers and 3 ignored bytes. An answer with no entries still succeeds, with an empty list.
    while (length - in.GetPosition() >= 11) {
        communicate::TPeerInfo p;
        p.userId = in.ReadInt32();
        // A negative user id ends the list; the peers read before it are kept.
        if (p.userId < 0)
            break;
        unsigned int address = 0;
        in.ReadInteger(address);
        p.address = communicate::TInAddr::FromLong(address);
        p.port = in.ReadUInt16();
        p.type = in.ReadUInt8();
        out.peers.push_back(p);
    }
    out.peerCount = static_cast<int32_t>(out.peers.size());
    return true;
}

PeerCommand::Bytes PeerCommand::BuildCallMe(const unsigned char hashId[16], int32_t fileSize, int32_t ownUserId,
                                            uint32_t ownAddress, uint16_t ownPort, int32_t peerUserId)
{
    Writer w(kCallMe, hashId);
    (*w).WriteInteger(fileSize);
    (*w).WriteInteger(ownUserId);
    (*w).WriteInteger(static_cast<unsigned int>(ownAddress));
    (*w).WriteInteger(static_cast<unsigned short>(ownPort));
    (*w).WriteInteger(peerUserId);
    (*w).WriteInteger(static_cast<unsigned char>(0));
    return w.Take();
}

PeerCommand::Bytes PeerCommand::BuildCheckSum(const CheckSum& c, uint8_t natType)
{
    Writer w(kCheckSum, c.hashId);
    (*w).WriteInteger(c.fileSize);
    (*w).WriteInteger(c.userId);
    (*w).WriteInteger(static_cast<unsigned char>(0));
    (*w).WriteInteger(static_cast<unsigned char>(natType));
    return w.Take();
}

bool PeerCommand::ParseCheckSum(const unsigned char* data, int length, CheckSum& out)
{
    common::MemoryStream in(data, length);
    // 26 bytes reach the end of the user id. The two bytes BuildCheckSum writes after it are not
    // read, so a body without them is accepted too.
    if (length < 26 || !ReadHead(in, out.hashId))
        return false;
    out.fileSize = in.ReadInt32();
    out.userId = in.ReadInt32();
    return true;
}

PeerCommand::Bytes PeerCommand::BuildCheckSumAnswer(const CheckSumAnswer& a)
{
    Writer w(kCheckSumAnswer, a.hashId);
    (*w).WriteInteger(static_cast<int>(a.fileSize));
    (*w).WriteInteger(a.userId);
    (*w).WriteInteger(static_cast<unsigned char>(0));
    (*w).WriteInteger(static_cast<unsigned char>(a.result));
    // The name's length travels in one byte, so a longer name is cut to 255 bytes.
    const size_t n = a.name.size() < 255 ? a.name.size() : 255;
    (*w).WriteInteger(static_cast<unsigned char>(n));
    (*w).Write(a.name.data(), static_cast<int>(n));
    return w.Take();
}

bool PeerCommand::ParseCheckSumAnswer(const unsigned char* data, int length, CheckSumAnswer& out)
{
    common::MemoryStream in(data, length);
    if (length < 28 || !ReadHead(in, out.hashId))
        return false;
    out.fileSize = in.ReadInt32();
    out.userId = in.ReadInt32();
    // Skips the zero byte that stands between user id and result; without this read the result
    // would be taken from the wrong place.
    in.ReadUInt8();
    out.result = in.ReadUInt8();
    // A one-byte length allows at most 255 characters, which leaves room for the terminator.
    char name[256];
    in.ReadString(name, sizeof name);
    out.name = name[0] ? common::GBKToUTF8(name) : std::string();
    return true;
}

PeerCommand::Bytes PeerCommand::BuildGetData(const GetData& g)
{
    Writer w(kGetData, g.hashId);
    (*w).WriteInteger(g.userId);
    (*w).WriteInteger(static_cast<unsigned char>(0));
    // One request carries at most 16 block ids, and the count byte states the capped number. Of 20
    // ids, the last 4 are not sent, so the caller has to ask for them separately.
    const size_t n = g.blockIds.size() < 16 ? g.blockIds.size() : 16;
    (*w).WriteInteger(static_cast<unsigned char>(n));
    for (size_t i = 0; i < n; ++i)
        (*w).WriteInteger(static_cast<unsigned int>(g.blockIds[i]));
    return w.Take();
}

bool PeerCommand::ParseGetData(const unsigned char* data, int length, GetData& out)
{
    common::MemoryStream in(data, length);
    if (length < 24 || !ReadHead(in, out.hashId))
        return false;
    out.userId = in.ReadInt32();
    in.ReadUInt8();
    const int n = in.ReadUInt8();
    out.blockIds.clear();
    // Three limits apply: the declared count, 16, and the bytes really there. A 30-byte body
    // declaring 3 ids has 6 bytes left after its 24, so one id is read.
    for (int i = 0; i < n && i < 16 && length - in.GetPosition() >= 4; ++i) {
        unsigned int id = 0;
        in.ReadInteger(id);
        out.blockIds.push_back(id);
    }
    return true;
}

PeerCommand::Bytes PeerCommand::BuildData(const unsigned char hashId[16], int32_t userId, int32_t blockId,
                                          const unsigned char* bytes, uint16_t length)
{
    // 29 bytes come before the data: head 18, user id 4, a zero byte, block id 4, length 2.
    // ParseData relies on the same figure to find the data.
    Writer w(kData, hashId, 29 + size_t(length));
    (*w).WriteInteger(userId);
    (*w).WriteInteger(static_cast<unsigned char>(0));
    (*w).WriteInteger(blockId);
    (*w).WriteInteger(static_cast<unsigned short>(length));
    (*w).Write(bytes, length);
    return w.Take();
}

bool PeerCommand::ParseData(const unsigned char* data, int length, Data& out)
{
    common::MemoryStream in(data, length);
    if (length < 29 || !ReadHead(in, out.hashId))
        return false;
    out.userId = in.ReadInt32();
    in.ReadUInt8();
    out.blockId = in.ReadInt32();
    const int declared = in.ReadUInt16();
    // The length field never reaches past the datagram.
    out.length = declared <= length - 29 ? declared : length - 29;
    // Nothing is copied, so out may be used only while the caller's buffer lives.
    out.bytes = data + 29;
    return true;
}

} // namespace mubix_p2p::detail
