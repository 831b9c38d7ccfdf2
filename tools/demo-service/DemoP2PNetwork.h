#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A command server and peers of the peer-to-peer service on loopback UDP, speaking the engine's
// own packet and command codecs: the server answers source searches with the peers that hold a
// file, each peer answers the checksum request and serves 1024-byte blocks. Behaviours script
// the faults a peer can have. The demo service and the engine tests share it.
class DemoP2PNetwork {
public:
    enum class Behaviour {
        Serve,
        Refuse,       // answers the checksum request with "refuses"
        LieAboutSize, // reports a size one byte larger
        Stall,        // confirms the file, then sends no block
        Dead,         // answers nothing at all
        Corrupt,      // serves blocks with every byte flipped
        Cut,          // serves blocks cut off after 500 bytes, their length field still whole
        PosesAsOrigin, // serves flipped blocks under user id 2, an origin's id
        PosesAsPeer,   // serves flipped blocks under the user id of the peer added before or after it
        Flood,        // serves the asked blocks, then sends the last one over and over without pause
    };

    DemoP2PNetwork();
    ~DemoP2PNetwork();
    DemoP2PNetwork(const DemoP2PNetwork&) = delete;
    DemoP2PNetwork& operator=(const DemoP2PNetwork&) = delete;

    // Binds the command server to 127.0.0.1:port (0: a free port); false when it cannot.
    bool start(int port = 0);
    void stop();
    // A new peer on a free loopback port; the index for the calls below.
    int addPeer(int32_t userId, Behaviour behaviour = Behaviour::Serve);
    void setBehaviour(int peer, Behaviour behaviour);
    // Gives a file's bytes when a peer is first asked about it; null when there are none.
    using FileSource = std::function<std::shared_ptr<const std::string>()>;

    // Every peer holds the file, addressed by its 16-byte hash id.
    void addFile(const std::string& hashId16, std::shared_ptr<const std::string> bytes);
    void addFile(const std::string& hashId16, FileSource source);

    int commandPort() const { return m_commandPort; }
    // The server list text that points the network service at this command server.
    std::string serverList() const;
    // The blocks a peer has sent (each counted as it is sent, never after it could have arrived).
    int64_t blocksServed(int peer) const;
    // The data datagrams a peer has sent, repeats of a flood included.
    int64_t datagramsSent(int peer) const;
    int searches() const { return m_searches; }

private:
    struct Peer {
        int fd = -1;
        int port = 0;
        int32_t userId = 0;
        std::atomic<Behaviour> behaviour{Behaviour::Serve};
        std::atomic<int64_t> served{0};
        std::atomic<int64_t> datagrams{0};
        struct Repeat {
            int64_t serial = 0;
            std::vector<unsigned char> body;
            std::array<unsigned char, 128> to{};
            unsigned toLen = 0;
        } flood; // under m_lock
    };

    void run();
    void answerServer(const std::vector<unsigned char>& body, int64_t serial, const void* from, unsigned fromLen);
    void answerPeer(Peer& peer, const std::vector<unsigned char>& body, int64_t serial, const void* from,
                    unsigned fromLen);
    static void send(int fd, int64_t serial, const std::vector<unsigned char>& body, const void* to, unsigned toLen);
    std::shared_ptr<const std::string> fileFor(const unsigned char* hashId) const;
    int32_t otherUserId(const Peer& peer) const;
    void flood();

    int m_commandFd = -1;
    int m_commandPort = 0;
    std::vector<std::unique_ptr<Peer>> m_peers;
    mutable std::mutex m_lock;
    std::map<std::string, FileSource> m_files;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_flooding{false};
    std::atomic<int> m_searches{0};
    std::thread m_thread;
};
