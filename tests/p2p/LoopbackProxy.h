/*
 * Stands between a client and an origin server in the tests and records what the client sent. One
 * background thread takes a connection, reads the request, stores its head, then refuses, rejects
 * or forwards it, and closes the connection before it takes the next. The test's thread shares
 * little with it: the port, fixed before the thread starts, the stop flag, and the list of heads
 * under a lock.
 */
#pragma once

#include "HttpPeers.h"
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// An HTTP proxy on loopback, one connection at a time: it keeps the head of every request it
// gets, refuses one without the expected Basic authorization with 407 (when it expects one),
// and forwards a request whose target is an absolute "http://" URL of a dotted address to that
// origin in the origin's form, relaying the answer; anything else is answered 400.
class LoopbackProxy {
public:
    // An empty argument turns the authorization check off; otherwise it is the Base64 text that
    // must follow "Basic ".
    explicit LoopbackProxy(std::string expectedAuthorization = std::string())
        : expected_(std::move(expectedAuthorization))
    {
        // The socket is bound and listening before the thread exists, so the port can be read and
        // connected to as soon as the constructor returns.
        listener_ = bindLoopback(SOCK_STREAM, port);
        listen(listener_, 8);
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackProxy()
    {
        // The order matters: the thread must have ended before the listener is closed, or it could
        // poll a closed descriptor.
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    std::vector<std::string> Heads()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return heads_;
    }

    int port = 0;

private:
    void Run()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The short timeout lets an idle proxy notice the stop flag within about 20 ms;
            // without it the destructor would wait for another connection.
            if (poll(&p, 1, 20) != 1)
                continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client >= 0) {
                Serve(client);
                close(client);
            }
        }
    }

    // Reads until the head's blank line and the body its Content-Length announces.
    static bool ReadRequest(int fd, std::string& head, std::string& body)
    {
        std::string in;
        char piece[4096];
        size_t end = std::string::npos;
        size_t length = 0;
        for (;;) {
            // Runs its body once, when the blank line first shows up. Without a Content-Length
            // line the length stays 0 and the request ends with its head.
            if (end == std::string::npos && (end = in.find("\r\n\r\n")) != std::string::npos) {
                std::smatch m;
                const std::string h = in.substr(0, end);
                if (std::regex_search(h, m, std::regex("\r\nContent-Length: *(\\d+)", std::regex::icase)))
                    length = std::stoul(m[1]);
            }
            if (end != std::string::npos && in.size() >= end + 4 + length)
                break;
            if (!readableInTime(fd))
                return false;
            const ssize_t n = recv(fd, piece, sizeof piece, 0);
            if (n <= 0)
                return false;
            in.append(piece, static_cast<size_t>(n));
        }
        // The head keeps its blank line, so even the last header is followed by a line break and a
        // search for a whole line finds it.
        head = in.substr(0, end + 4);
        body = in.substr(end + 4, length);
        return true;
    }

    // Without MSG_NOSIGNAL, writing to a peer that has already closed would raise SIGPIPE and end
    // the test process.
    static void SendAll(int fd, const std::string& d) { send(fd, d.data(), d.size(), MSG_NOSIGNAL); }

    void Serve(int client)
    {
        std::string head, body;
        if (!ReadRequest(client, head, body))
            return;
        {
            // Stored before the checks, so a refused request can be inspected too.
            std::lock_guard<std::mutex> hold(lock_);
            heads_.push_back(head);
        }
        if (!expected_.empty() && head.find("\r\nProxy-Authorization: Basic " + expected_ + "\r\n") == std::string::npos) {
            SendAll(client, "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        std::smatch m;
        // Splits the line into method, address, port and path. The port must be written out, even
        // if it is 80.
        if (!std::regex_search(head, m, std::regex("^([A-Z]+) http://([0-9.]+):([0-9]+)(/[^ ]*) HTTP/1.1\r\n"))) {
            SendAll(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        const int origin = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr(m[2].str().c_str());
        to.sin_port = htons(static_cast<uint16_t>(std::stoi(m[3])));
        if (connect(origin, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            // Only the method, path and body are passed on; the client's other headers are
            // dropped. "Connection: close" makes the origin close after its answer, which is what
            // ends the relay loop below.
            SendAll(origin, m[1].str() + " " + m[4].str() + " HTTP/1.1\r\nHost: " + m[2].str() + ":" + m[3].str()
                                + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"
                                + body);
            char piece[16384];
            for (ssize_t n; (n = recv(origin, piece, sizeof piece, 0)) > 0;)
                SendAll(client, std::string(piece, static_cast<size_t>(n)));
        }
        close(origin);
    }

    const std::string expected_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> heads_;
};
