#pragma once

#include "LoopbackSocket.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A loopback HTTP server that answers every connection with a header announcing announced body
// bytes, sends only body (fewer of them), and ends the connection: a stream cut short.
//
// The cut is a clean end, a FIN after the last byte: each request is read whole before the
// answer, the connection is shut for sending once the answer is out, and whatever the client
// sends after it is read until the client closes. A socket closed with bytes unread is reset
// instead, and the reset throws away what of the body the kernel has not yet handed over: the
// client then gets fewer bytes than were sent. Each connection is served on a thread of its own
// (a client that keeps its connection open holds up no other), and the server's end ends them.
class CutServer {
public:
    CutServer(size_t announced, const std::string& body)
        : m_reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + body)
    {
        m_fd = bindLoopback(SOCK_STREAM, m_port);
        listen(m_fd, 8);
        m_thread = std::thread([this] {
            while (readable(m_fd)) {
                const int c = accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    continue;
                m_connections.emplace_back([this, c] {
                    answer(c);
                    close(c);
                });
            }
        });
    }
    ~CutServer()
    {
        m_stop = true;
        m_thread.join();
        for (std::thread& connection : m_connections)
            connection.join();
        close(m_fd);
    }
    CutServer(const CutServer&) = delete;
    CutServer& operator=(const CutServer&) = delete;

    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    // Waits until the socket can be read; false once the server ends.
    bool readable(int fd) const
    {
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) == 1)
                return true;
        }
        return false;
    }
    void answer(int c) const
    {
        std::string request;
        char piece[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = readable(c) ? recv(c, piece, sizeof piece, 0) : -1;
            if (n <= 0)
                return;
            request.append(piece, static_cast<size_t>(n));
        }
        for (size_t sent = 0; sent < m_reply.size();) {
            const ssize_t n = send(c, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
        shutdown(c, SHUT_WR);
        while (readable(c) && recv(c, piece, sizeof piece, 0) > 0) {
        }
    }

    const std::string m_reply;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_connections; // the accepting thread's, until it has ended
    std::thread m_thread;
};
