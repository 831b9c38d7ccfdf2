/*
 * Sends commands as UDP datagrams in one of several framings and turns received datagrams back
 * into commands for a single notify callback. Post picks the framing, and Send records the
 * destination as a known host; ReceiveDatagram drops whatever comes from an address and port not
 * recorded. The first byte of a datagram selects how it is decoded, and version-4 fragments are
 * gathered in packs_ before delivery. Start has to succeed first, because without socket_ nothing
 * is sent or received.
 */
#include "p2p/communicate/udp/UdpClient.h"

#include "p2p/common/Clock.h"
#include "p2p/common/Encrypt.h"

#include <cassert>
#include <cstring>

namespace communicate::detail {

namespace {

constexpr int kReceiveRoom = 2048;

uint64_t readLe(const unsigned char* p, int width)
{
    // Works from the last byte down, so the bytes 34 12 (hex) with width 2 give 0x1234.
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void writeLe(unsigned char* p, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

TReceivePackageBuffer bufferOf(const unsigned char* command, int length, int64_t serial, const TSockAddr& from,
                               uint8_t version)
{
    TReceivePackageBuffer b;
    b.TakeMemory(std::vector<unsigned char>(command, command + length));
    b.serial = serial;
    b.from = from;
    b.packageVersion = version;
    return b;
}

} // namespace

void UdpClient::SetReceiveNotify(void* context, ReceiveNotify notify)
{
    context_ = context;
    notify_ = notify;
}

bool UdpClient::Start()
{
    auto socket = std::make_unique<UdpSocket>(port_);
    if (!socket->Open())
        return false;
    // The listener thread reads socket_ as soon as it runs, so the socket is in place before it
    // starts.
    socket_ = std::move(socket);
    auto listener = std::make_unique<UdpListener>();
    listener->SetReceivePackageNotify(this, &UdpClient::ReceivePackageNotify);
    if (!listener->Start(socket_.get())) {
        // Without a listener no answer could be heard, so the socket goes too and Send returns
        // false again.
        socket_->Close();
        socket_.reset();
        return false;
    }
    listener_ = std::move(listener);
    return true;
}

void UdpClient::Stop()
{
    // The listener was given a raw pointer to the socket, so it stops before the socket is
    // destroyed.
    if (listener_)
        listener_->Stop();
    listener_.reset();
    socket_.reset();
}

void UdpClient::ReinitSocket()
{
    if (!socket_)
        return;
    // The listener's poll holds the old socket, and with it the port, until it returns: it stops
    // first, so the new socket can take the same port.
    if (listener_)
        listener_->Stop();
    socket_->ReinitSocket();
    if (listener_ && !listener_->Start(socket_.get())) {
        TraceAlways("udp listener not restarted");
        listener_.reset();
    }
}

void UdpClient::AddKnownHost(const TInAddr& address, int port)
{
    common::AutoLocker hold(knownLock_);
    // The port is part of the key: the same host answering from another port is not known.
    known_.emplace(address.address, port);
}

bool UdpClient::IsKnown(const TInAddr& address, int port)
{
    common::AutoLocker hold(knownLock_);
    return known_.count({address.address, port}) != 0;
}

bool UdpClient::Send(const TInAddr& to, int port, const void* data, int size)
{
    if (!socket_)
        return false;
    AddKnownHost(to, port); // its answers are welcome from now on
    return socket_->SendBuffer(to, port, data, size);
}

bool UdpClient::Post(CommandSendType type, const TInAddr& to, int port, int64_t serial, const unsigned char* body,
                     int length)
{
    if (type == 0)
        type = CST_CLASS_UDP | 3;
    // The low byte of the type chooses the framing; version 1 sends the body bare, without a
    // serial.
    switch (type & 0xFF) {
    case 1: return DirectPost(to, port, body, length);
    case 2: return PostV2(to, port, serial, body, length);
    case 3: return PostV3(to, port, serial, body, length);
    case 4: return SendV4(to, port, serial, body, length);
    default: assert(!"unknown udp version"); return false;
    }
}

bool UdpClient::DirectPost(const TInAddr& to, int port, const unsigned char* body, int length)
{
    assert(length <= kMaxBody);
    return Send(to, port, body, length);
}

int UdpClient::EncodeBufferV2(int64_t serial, const unsigned char* body, int length, unsigned char* out, int room)
{
    assert(length > 0 && length + 13 <= room);
    (void)room;
    out[0] = 0x64;
    writeLe(out + 3, static_cast<uint64_t>(serial), 8);
    out[11] = 1;
    out[12] = 1;
    std::memcpy(out + 13, body, static_cast<size_t>(length));
    // Computed last because it covers the serial, the two marks and the body, everything from byte
    // 3. A body of 100 bytes gives 110 covered bytes and a packet of 113.
    writeLe(out + 1, common::Encrypt::Encode2(out + 3, length + 10), 2);
    return length + 13;
}

int UdpClient::EncodeBufferV3(int64_t serial, const unsigned char* body, int length, unsigned char* out, int room)
{
    assert(length > 0 && length + 13 <= room);
    (void)room;
    out[0] = 0x65;
    writeLe(out + 5, static_cast<uint64_t>(serial), 8);
    std::memcpy(out + 13, body, static_cast<size_t>(length));
    // The check value takes four bytes here, so the serial starts at 5 and the covered part is the
    // serial and the body.
    writeLe(out + 1, common::Encrypt::Encode3(out + 5, length + 8), 4);
    return length + 13;
}

bool UdpClient::PostV2(const TInAddr& to, int port, int64_t serial, const unsigned char* body, int length)
{
    assert(length <= kMaxBody);
    unsigned char packet[2048];
    return Send(to, port, packet, EncodeBufferV2(serial, body, length, packet, sizeof packet));
}

bool UdpClient::PostV3(const TInAddr& to, int port, int64_t serial, const unsigned char* body, int length)
{
    assert(length <= kMaxBody);
    unsigned char packet[2048];
    return Send(to, port, packet, EncodeBufferV3(serial, body, length, packet, sizeof packet));
}

bool UdpClient::SendV4(const TInAddr& to, int port, int64_t serial, const unsigned char* body, int length)
{
    // Rounds up: a body of kMaxBody + 1 bytes makes two fragments, the last holding one byte. A
    // length of 0 makes none, and the call returns true with nothing sent.
    const int count = (length + kMaxBody - 1) / kMaxBody;
    assert(count <= kMaxFragments);
    // Tells the peer which fragments of its own message under this serial are still missing here;
    // 0 when none are being gathered.
    const uint32_t bitmap = packs_.GetPackageBitmap(serial);
    for (int i = 0; i < count; ++i) {
        const int size = std::min(kMaxBody, length - i * kMaxBody);
        if (!SendBufferV4(to, port, body + i * kMaxBody, size, i, count, length, TInAddr(), 0, serial, bitmap))
            return false;
    }
    return true;
}

bool UdpClient::SendBufferV4(const TInAddr& to, int port, const unsigned char* fragment, int fragmentLength, int index,
                             int count, int totalLength, const TInAddr& relay, int relayPort, int64_t serial,
                             uint32_t bitmap)
{
    assert(fragmentLength <= kMaxBody && fragmentLength <= totalLength && index < count);
    unsigned char packet[kHeaderV4 + kMaxBody];
    // The family test matters because the default TInAddr that SendV4 passes has family 0, which
    // IsEmpty does not count as empty.
    const bool viaRelay = !relay.IsEmpty() && relay.family == 2 && relayPort != 0;
    packet[0] = 0x69;
    packet[1] = viaRelay ? 3 : 0;
    // Bytes 2 to 7 name the final destination, which a relay needs in order to forward the packet.
    std::memcpy(packet + 2, &to.address, 4);
    writeLe(packet + 6, static_cast<uint16_t>(port), 2);
    writeLe(packet + 12, static_cast<uint64_t>(serial), 8);
    writeLe(packet + 20, static_cast<uint16_t>(totalLength), 2);
    packet[22] = static_cast<unsigned char>(index);
    packet[23] = static_cast<unsigned char>(count);
    writeLe(packet + 24, bitmap, 4);
    std::memcpy(packet + kHeaderV4, fragment, static_cast<size_t>(fragmentLength));
    const int size = kHeaderV4 + fragmentLength;
    // Covers only what follows byte 12, so a relay can rewrite the flags, address and port without
    // computing it again.
    writeLe(packet + 8, common::Encrypt::Encode3(packet + 12, size - 12), 4);
    return viaRelay ? Send(relay, relayPort, packet, size) : Send(to, port, packet, size);
}

void UdpClient::ReceivePackageNotify(void* context, UdpSocket*) { static_cast<UdpClient*>(context)->ReceivePackage(); }

void UdpClient::ReceivePackage()
{
    std::vector<unsigned char> datagram(kReceiveRoom);
    // Holds the room on the way in and the received length on the way out.
    int size = kReceiveRoom;
    TSockAddr from;
    if (!socket_ || !socket_->RecvBuffer(datagram.data(), size, from))
        return;
    datagram.resize(static_cast<size_t>(size));
    ReceiveDatagram(std::move(datagram), from);
}

void UdpClient::Deliver(TReceivePackageBuffer& buffer)
{
    if (notify_)
        notify_(context_, buffer);
}

void UdpClient::ReceiveDatagram(std::vector<unsigned char>&& datagram, const TSockAddr& from)
{
    const int n = static_cast<int>(datagram.size());
    if (n == 0 || !IsKnown(from.addr, from.port))
        return; // only hosts this client talks to are heard
    unsigned char* p = datagram.data();
    const uint8_t version = p[0];
    switch (version) {
    case 0x32:
    case 0x33: {
        if (n < 5 || common::Encrypt::CalcCRC32(p + 5, n - 5) != readLe(p + 1, 4))
            return;
        // These framings carry no serial, so 0 is delivered, and a two-byte prefix is put before
        // the payload: 6 0 for 0x32, 90 0 for 0x33.
        std::vector<unsigned char> command = {static_cast<unsigned char>(version == 0x32 ? 6 : 90), 0};
        command.insert(command.end(), p + 5, p + n);
        TReceivePackageBuffer b = bufferOf(command.data(), static_cast<int>(command.size()), 0, from, version);
        Deliver(b);
        return;
    }
    case 0x64:
        if (n < 13 || common::Encrypt::Decode2(p + 3, n - 3) != readLe(p + 1, 2))
            return;
        break;
    case 0x65:
        if (n < 13 || !common::Encrypt::Decode3(p + 5, n - 5, static_cast<uint32_t>(readLe(p + 1, 4))))
            return;
        break;
    case 0x67:
        if (n < 13)
            return;
        break;
    case 0x69:
        if (n < 2)
            return;
        // Bit 0 asks this client to pass the packet on instead of decoding it.
        if (p[1] & 1) {
            if (n < 8 || n > UdpSocket::kMaxDatagram)
                return;
            TInAddr to = TInAddr::FromLong(0);
            std::memcpy(&to.address, p + 2, 4);
            const int port = static_cast<int>(readLe(p + 6, 2));
            if (!IsKnown(to, port)) // never an open relay
                return;
            // Bit 1 stays set, so flags 3 leave as 2 and the receiver sees a relayed packet. The
            // destination is then overwritten with the sender's address, which tells the receiver
            // where it came from.
            p[1] &= static_cast<unsigned char>(~1u);
            std::memcpy(p + 2, &from.addr.address, 4);
            writeLe(p + 6, static_cast<uint16_t>(from.port), 2);
            if (socket_)
                socket_->SendBuffer(to, port, p, n);
            return;
        }
        DecodeV4(std::move(datagram), from);
        return;
    case 0x6E:
        // Echoes the first 21 bytes with bytes 17 to 20 zeroed; anything longer is cut off.
        if (n >= 21 && socket_) {
            std::memset(p + 17, 0, 4);
            socket_->SendBuffer(from.addr, from.port, p, 21);
        }
        return;
    default: return;
    }
    // The 0x65 and 0x67 framings share the serial at byte 5; in all three that reach this point
    // the body starts at 13.
    const int serialAt = version == 0x64 ? 3 : 5;
    TReceivePackageBuffer b = bufferOf(p + 13, n - 13, static_cast<int64_t>(readLe(p + serialAt, 8)), from, version);
    Deliver(b);
}

void UdpClient::DecodeV4(std::vector<unsigned char>&& datagram, const TSockAddr& physical)
{
    const int n = static_cast<int>(datagram.size());
    unsigned char* p = datagram.data();
    if (n < kHeaderV4 || !common::Encrypt::Decode3(p + 12, n - 12, static_cast<uint32_t>(readLe(p + 8, 4))))
        return;
    TSockAddr from = physical;
    TSockAddr second{TInAddr::FromLong(0), 0};
    const bool relayed = p[1] & 2;
    if (relayed) {
        // The socket saw only the relay, so that becomes the second address and the origin is read
        // from the header.
        second = physical;
        std::memcpy(&from.addr.address, p + 2, 4);
        from.addr.family = 2;
        from.port = static_cast<int>(readLe(p + 6, 2));
    }
    const int64_t serial = static_cast<int64_t>(readLe(p + 12, 8));
    // Only the low 15 bits count, so the total is at most 32767.
    const int total = static_cast<int>(readLe(p + 20, 2) & 0x7FFF);
    const int index = p[22], count = p[23];
    const int payload = n - kHeaderV4;
    auto finish = [&](TReceivePackageBuffer& b) {
        b.secondAddress = second;
        b.flag = relayed;
        Deliver(b);
    };
    if (payload > UdpSocket::kMaxDatagram)
        return;
    // A message in one piece skips packs_, and its length comes from the datagram, not from total.
    if (count <= 1) {
        TReceivePackageBuffer b = bufferOf(p + kHeaderV4, payload, serial, from, 0x69);
        finish(b);
        return;
    }
    // The whole datagram moves into the packer, with the payload marked by offset, so p must not
    // be used after this call.
    if (!packs_.PackPackage(serial, count, index, total, std::move(datagram), kHeaderV4, payload))
        return;
    if (!packs_.IsOK(serial))
        return;
    // VerifyLength checks the sum against the first fragment's total; comparing it with this one's
    // also catches fragments that disagree. Its -1 never matches, as total is not negative.
    if (packs_.VerifyLength(serial) == total) {
        std::vector<unsigned char> joined(static_cast<size_t>(total));
        packs_.CopyBuffer(serial, joined.data(), total);
        TReceivePackageBuffer b = bufferOf(joined.data(), total, serial, from, 0x69);
        finish(b);
    }
    // Also reached when the lengths disagree, so a message that cannot be joined does not hold its
    // place until it expires.
    packs_.Erase(serial);
}

} // namespace communicate::detail
