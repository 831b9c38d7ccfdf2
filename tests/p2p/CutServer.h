#pragma once

#include "LoopbackSocket.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

// A loopback HTTP server that answers every connection with a header announcing announced body
// bytes, sends only body (fewer of them), and closes: a stream cut short.
class CutServer {
public:
    CutServer(size_t announced, const std::string& body)
        : m_reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + body)
    {
        m_fd = bindLoopback(SOCK_STREAM, m_port);
        listen(m_fd, 8);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_fd, POLLIN, 0};
                if (poll(&p, 1, 20) != 1)
                    continue;
                const int c = accept(m_fd, nullptr, nullptr);
                char request[4096];
                recv(c, request, sizeof request, 0);
                send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
                close(c);
            }
        });
    }
    ~CutServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    CutServer(const CutServer&) = delete;
    CutServer& operator=(const CutServer&) = delete;

    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    const std::string m_reply;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
