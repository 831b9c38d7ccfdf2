/*
 * One thread serves a command socket and one UDP socket per peer. run() polls them all, unpacks
 * each packet and hands its body to answerServer or answerPeer, which look the file up by hash id
 * and reply to the sender under the request's serial. Other threads may add peers and files or
 * read counts meanwhile: m_lock guards both lists and the flood records, while flags and counters
 * are atomic. The lock is not recursive, so fileFor, otherUserId and flood must be called without
 * it.
 */
#include "DemoP2PNetwork.h"

#include "p2p/common/Encrypt.h"
#include "p2p/communicate/service/TInAddr.h"
#include "p2p/communicate/udp/UdpClient.h"
#include "p2p/download/PeerCommand.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using mubix_p2p::detail::PeerCommand;

namespace {

// Returns the socket, or -1 with nothing left open. For port 0 the system picks a free port, which
// getsockname reads back into bound.
int bindUdp(int port, int& bound)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(port));
    // The system may grant less than these 4 MiB; the socket works all the same, so the results
    // are not looked at.
    int size = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    bound = ntohs(at.sin_port);
    return fd;
}

// A version-3 packet: its serial and body, or false when the check fails.
bool decodeV3(std::vector<unsigned char>& packet, int64_t& serial, std::vector<unsigned char>& body)
{
    // A marker byte, a 4-byte checksum and the 8-byte serial take 13 bytes, so 14 is the smallest
    // packet with any body.
    if (packet.size() < 14 || packet[0] != 0x65)
        return false;
    uint32_t crc = 0;
    std::memcpy(&crc, packet.data() + 1, 4);
    // Must run before the serial and body are copied out, as it works on the very bytes they are
    // taken from.
    if (!common::Encrypt::Decode3(packet.data() + 5, static_cast<int>(packet.size()) - 5, crc))
        return false;
    std::memcpy(&serial, packet.data() + 5, 8);
    body.assign(packet.begin() + 13, packet.end());
    return true;
}

} // namespace

DemoP2PNetwork::DemoP2PNetwork() = default;

DemoP2PNetwork::~DemoP2PNetwork() { stop(); }

bool DemoP2PNetwork::start(int port)
{
    // Bound before the thread starts, so commandPort() and serverList() are right as soon as this
    // returns true.
    m_commandFd = bindUdp(port, m_commandPort);
    if (m_commandFd < 0)
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void DemoP2PNetwork::stop()
{
    // The thread is joined before any socket is closed, because it uses the descriptors without
    // the lock. The -1 left behind lets a second call, such as the destructor's, skip them.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_commandFd >= 0)
        close(m_commandFd);
    m_commandFd = -1;
    for (auto& p : m_peers)
        if (p->fd >= 0) {
            close(p->fd);
            p->fd = -1;
        }
}

int DemoP2PNetwork::addPeer(int32_t userId, Behaviour behaviour)
{
    auto peer = std::make_unique<Peer>();
    peer->fd = bindUdp(0, peer->port);
    peer->userId = userId;
    peer->behaviour = behaviour;
    std::lock_guard<std::mutex> hold(m_lock);
    m_flooding = m_flooding || behaviour == Behaviour::Flood;
    // Peers are never removed and each has its own allocation, so the index stays valid and the
    // raw pointers run() holds survive a growth of the vector.
    m_peers.push_back(std::move(peer));
    return static_cast<int>(m_peers.size()) - 1;
}

void DemoP2PNetwork::setBehaviour(int peer, Behaviour behaviour)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_peers.at(static_cast<size_t>(peer))->behaviour = behaviour;
    // Worked out over all peers, since another may still be flooding when this one stops.
    m_flooding = std::any_of(m_peers.begin(), m_peers.end(),
                             [](const auto& p) { return p->behaviour == Behaviour::Flood; });
}

void DemoP2PNetwork::addFile(const std::string& hashId16, std::shared_ptr<const std::string> bytes)
{
    addFile(hashId16, [bytes = std::move(bytes)] { return bytes; });
}

void DemoP2PNetwork::addFile(const std::string& hashId16, FileSource source)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_files[hashId16] = std::move(source);
}

std::string DemoP2PNetwork::serverList() const { return ";18:127.0.0.1:" + std::to_string(m_commandPort); }

int64_t DemoP2PNetwork::blocksServed(int peer) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_peers.at(static_cast<size_t>(peer))->served;
}

// Null for an unknown hash id, or when the source itself has no bytes. The id must point to 16
// bytes; it is taken by length, as it may contain zeros.
std::shared_ptr<const std::string> DemoP2PNetwork::fileFor(const unsigned char* hashId) const
{
    FileSource source;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_files.find(std::string(reinterpret_cast<const char*>(hashId), 16));
        if (it == m_files.end())
            return nullptr;
        source = it->second;
    }
    // Outside the lock: a file read when first asked for takes a while.
    return source();
}

void DemoP2PNetwork::send(int fd, int64_t serial, const std::vector<unsigned char>& body, const void* to,
                          unsigned toLen)
{
    unsigned char packet[2048];
    const int n = communicate::detail::UdpClient::EncodeBufferV3(serial, body.data(), static_cast<int>(body.size()),
                                                                 packet, sizeof packet);
    sendto(fd, packet, static_cast<size_t>(n), 0, static_cast<const sockaddr*>(to), toLen);
}

void DemoP2PNetwork::run()
{
    std::vector<unsigned char> packet(4096), body;
    while (!m_stop) {
        // Rebuilt each round, so a peer added while running is polled from the next one. owners
        // runs parallel to fds, with null standing for the command socket.
        std::vector<pollfd> fds{{m_commandFd, POLLIN, 0}};
        std::vector<Peer*> owners{nullptr};
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (auto& p : m_peers) {
                fds.push_back({p->fd, POLLIN, 0});
                owners.push_back(p.get());
            }
        }
        flood();
        // During a flood poll returns at once, so the repeats go on without a pause. Otherwise it
        // waits up to 20 ms, which is also how long an idle thread may take to notice stop().
        if (poll(fds.data(), fds.size(), m_flooding ? 0 : 20) <= 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // Back to full size, since the previous datagram shrank the buffer to its own length.
            packet.resize(4096);
            const ssize_t n = recvfrom(fds[i].fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                       &len);
            if (n <= 0)
                continue;
            packet.resize(static_cast<size_t>(n));
            int64_t serial = 0;
            // The length test also lets the answer methods read the command id from the first two
            // bytes without a check of their own.
            if (!decodeV3(packet, serial, body) || body.size() < 18)
                continue;
            if (owners[i])
                answerPeer(*owners[i], body, serial, &from, len);
            else
                answerServer(body, serial, &from, len);
        }
    }
}

void DemoP2PNetwork::answerServer(const std::vector<unsigned char>& body, int64_t serial, const void* from,
                                  unsigned fromLen)
{
    PeerCommand::Search search;
    // The command id is stored low byte first: the bytes 0x34 0x12 read as 0x1234.
    if ((body[0] | body[1] << 8) != PeerCommand::kSearch
        || !PeerCommand::ParseSearch(body.data(), static_cast<int>(body.size()), search))
        return;
    ++m_searches;
    std::vector<communicate::TPeerInfo> peers;
    // A known file lists every peer whatever its behaviour, dead ones included; an unknown file
    // gets the same kind of answer with an empty list. fileFor comes before the lock because it
    // takes the lock itself.
    if (fileFor(search.hashId)) {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto& p : m_peers)
            peers.push_back({p->userId, communicate::TInAddr::FromBytes(127, 0, 0, 1), static_cast<uint16_t>(p->port), 0});
    }
    send(m_commandFd, serial, PeerCommand::BuildSearchAnswer(search.hashId, PeerCommand::kFound, peers), from,
         fromLen);
}

void DemoP2PNetwork::answerPeer(Peer& peer, const std::vector<unsigned char>& body, int64_t serial, const void* from,
                                unsigned fromLen)
{
    // Read once, so that a setBehaviour() halfway through cannot mix two behaviours in one answer.
    const Behaviour behaviour = peer.behaviour;
    if (behaviour == Behaviour::Dead)
        return;
    const int id = body[0] | body[1] << 8;
    if (id == PeerCommand::kCheckSum) {
        PeerCommand::CheckSum c;
        if (!PeerCommand::ParseCheckSum(body.data(), static_cast<int>(body.size()), c))
            return;
        auto file = fileFor(c.hashId);
        PeerCommand::CheckSumAnswer a;
        std::memcpy(a.hashId, c.hashId, 16);
        a.userId = peer.userId;
        // A 5000-byte file is reported as 5000, or as 5001 by LieAboutSize. The result below is 1
        // without the file, even from a refusing peer, then 2 for a refusal and 0 otherwise.
        a.fileSize = file ? static_cast<int64_t>(file->size()) + (behaviour == Behaviour::LieAboutSize ? 1 : 0) : 0;
        a.result = !file ? 1 : behaviour == Behaviour::Refuse ? 2 : 0;
        a.name = "demo";
        send(peer.fd, serial, PeerCommand::BuildCheckSumAnswer(a), from, fromLen);
        return;
    }
    // Stall is dropped only here, after the checksum branch, so such a peer still confirms its
    // files.
    if (id != PeerCommand::kGetData || behaviour == Behaviour::Stall)
        return;
    PeerCommand::GetData g;
    if (!PeerCommand::ParseGetData(body.data(), static_cast<int>(body.size()), g))
        return;
    auto file = fileFor(g.hashId);
    if (!file)
        return;
    const int32_t sender = behaviour == Behaviour::PosesAsOrigin ? 2
                           : behaviour == Behaviour::PosesAsPeer ? otherUserId(peer)
                                                                 : peer.userId;
    const bool flip = behaviour == Behaviour::Corrupt || behaviour == Behaviour::PosesAsOrigin
                      || behaviour == Behaviour::PosesAsPeer;
    std::string block;
    for (uint32_t b : g.blockIds) {
        // Of a 2500-byte file, block 2 starts at 2048 and holds the last 452 bytes; block 3 would
        // start at 3072, past the end, and is skipped.
        const size_t at = static_cast<size_t>(b) * 1024;
        if (at >= file->size())
            continue;
        block = file->substr(at, 1024);
        if (flip)
            for (char& ch : block)
                ch = static_cast<char>(~ch);
        std::vector<unsigned char> data =
            PeerCommand::BuildData(g.hashId, sender, static_cast<int32_t>(b),
                                   reinterpret_cast<const unsigned char*>(block.data()),
                                   static_cast<uint16_t>(block.size()));
        // 29 bytes come ahead of the block's data, so 500 data bytes remain. A block no longer
        // than that goes out whole.
        if (behaviour == Behaviour::Cut && data.size() > 29 + 500)
            data.resize(29 + 500);
        // Counted before it leaves: whoever has received a block then finds it in the count,
        // however late this thread runs on after the send.
        ++peer.served;
        send(peer.fd, serial, data, from, fromLen);
        ++peer.datagrams;
        if (behaviour == Behaviour::Flood) {
            std::lock_guard<std::mutex> hold(m_lock);
            // Each block replaces the record, so the last one served is what flood() repeats. The
            // address is copied because from points to a local of run().
            peer.flood = {serial, data, {}, fromLen};
            std::memcpy(peer.flood.to.data(), from, std::min<size_t>(fromLen, peer.flood.to.size()));
        }
    }
}

void DemoP2PNetwork::flood()
{
    // Copied under the lock and sent after it is released, so the sends do not hold up other
    // callers. A peer that has served no block since it began to flood may have an empty record
    // and is then passed over. Repeats count as datagrams, not as served blocks.
    std::vector<std::pair<Peer*, Peer::Repeat>> floods;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto& p : m_peers)
            if (p->behaviour == Behaviour::Flood && !p->flood.body.empty())
                floods.emplace_back(p.get(), p->flood);
    }
    for (auto& [peer, r] : floods)
        for (int i = 0; i < 32; ++i) {
            send(peer->fd, r.serial, r.body, r.to.data(), r.toLen);
            ++peer->datagrams;
        }
}

int64_t DemoP2PNetwork::datagramsSent(int peer) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_peers.at(static_cast<size_t>(peer))->datagrams;
}

// The peer added before this one, or the second for the first: with ids 10, 20 and 30, the third
// gets 20 and the first 20 too. A lone peer gets its own id.
int32_t DemoP2PNetwork::otherUserId(const Peer& peer) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (size_t i = 0; i < m_peers.size(); ++i)
        if (m_peers[i].get() == &peer)
            return m_peers[i == 0 ? (m_peers.size() > 1 ? 1 : 0) : i - 1]->userId;
    return peer.userId;
}
