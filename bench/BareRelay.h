#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

// The address on loopback port relayPort of a URL of the origin on originPort.
inline std::string RelayUrl(const std::string& originUrl, int originPort, int relayPort)
{
    const std::string from = ":" + std::to_string(originPort) + "/";
    std::string url = originUrl;
    url.replace(url.find(from), from.size(), ":" + std::to_string(relayPort) + "/");
    return url;
}

// The least a program between a player and the origin can do: on loopback port 0, it passes
// each request to the origin and copies the answer back through one buffer, and with a cache
// file name writes the answer to it on the way (a new file for each answer). It measures what
// the extra hop, and the cache file, cost by themselves, beside the MV proxy.
class BareRelay {
public:
    explicit BareRelay(int originPort, std::string cacheFile = {})
        : originPort_(originPort)
        , cacheFile_(std::move(cacheFile))
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at = loopback(0);
        socklen_t length = sizeof at;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener_, 8) != 0
            || getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return;
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~BareRelay()
    {
        shutdown(listener_, SHUT_RDWR); // ends the blocked accept
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }
    BareRelay(const BareRelay&) = delete;
    BareRelay& operator=(const BareRelay&) = delete;

    // The relay's address of a URL of the origin.
    std::string Url(const std::string& originUrl) const { return RelayUrl(originUrl, originPort_, port_); }

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(port));
        return at;
    }
    static bool sendAll(int socket, const char* data, size_t length)
    {
        while (length > 0) {
            const ssize_t n = send(socket, data, length, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    // The request's header, read a byte at a time so nothing after it is taken.
    static std::string readHeader(int socket)
    {
        std::string header;
        char c = 0;
        while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
            if (recv(socket, &c, 1, 0) != 1)
                return {};
            header += c;
        }
        return header;
    }
    void Serve()
    {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const int player = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (player < 0)
                return;
            std::string request = readHeader(player);
            if (!request.empty())
                request.insert(request.size() - 2, "Connection: close\r\n"); // which ends the copy
            const int origin = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in at = loopback(originPort_);
            const int cache =
                cacheFile_.empty() ? -1 : open(cacheFile_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
            if (!request.empty() && connect(origin, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0
                && sendAll(origin, request.data(), request.size())) {
                ssize_t n = 0;
                while ((n = recv(origin, buffer.data(), buffer.size(), 0)) > 0)
                    if ((cache != -1 && write(cache, buffer.data(), static_cast<size_t>(n)) != n)
                        || !sendAll(player, buffer.data(), static_cast<size_t>(n)))
                        break;
            }
            if (cache != -1) {
                close(cache);
                unlink(cacheFile_.c_str());
            }
            close(origin);
            close(player);
        }
    }

    int originPort_;
    std::string cacheFile_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};
