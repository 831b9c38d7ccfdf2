/*
 * Drives the server that takes a browser login's return, over real TCP sockets and with raw bytes,
 * so that a malformed head goes out just as written. The fixture starts the server, keeps the
 * query its callback gets in `returned`, and builds requests from the server's own state and port.
 * Client and server share the test's event loop, so the waits process events, while time-outs run
 * on a manual clock. An accepted return stops the listening, so each test sends its good request
 * last.
 */
#include "share/LoopbackReturn.h"
#include "platform/ManualClock.h"
#include "support/ProcessEvents.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace Qt::StringLiterals;

class LoopbackReturnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the server listens, so that the timers of its connections are the ones
        // the test counts and advances.
        platform::Clock::setInstance(clock);
        ASSERT_TRUE(server.listen([this](const QUrlQuery& query) { returned = query; }));
        port = QUrl(server.address()).port();
    }
    void TearDown() override { platform::Clock::setInstance(nullptr); }

    // Returns once connected, perhaps with the bytes still queued: they leave as the event loop
    // runs, so the caller has to go on processing events. Empty bytes make a connection that stays
    // silent.
    std::unique_ptr<QTcpSocket> connectAndSend(const QByteArray& bytes)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(port));
        EXPECT_TRUE(processEventsUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        if (!bytes.isEmpty())
            socket->write(bytes);
        return socket;
    }
    // What the server answers before it closes the connection.
    QByteArray exchange(const QByteArray& request)
    {
        auto socket = connectAndSend(request);
        EXPECT_TRUE(processEventsUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }));
        // What was received stays in the socket's buffer after the disconnect, so the whole answer
        // can be read here.
        return socket->readAll();
    }
    // `end` closes the request line, the Host line and the empty line alike, so one argument
    // changes them all; a case that needs a single odd line end replaces it in the default head.
    QByteArray head(const QByteArray& host, const char* end = "\r\n") const
    {
        return "GET /?code=c1&state=" + server.state().toLatin1() + " HTTP/1.1" + end + "Host: " + host + end + end;
    }
    QByteArray ownHost() const { return "127.0.0.1:" + QByteArray::number(port); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    LoopbackReturn server;
    int port = 0;
    std::optional<QUrlQuery> returned;
};

} // namespace

// A request the server does not read as the browser's return, with the right state in it, is
// answered 400 and the login waits on; then the real return ends it.
TEST_F(LoopbackReturnTest, WhatItCannotReadOrIsAddressedElsewhereIsRefusedAndTheReturnStillCompletes)
{
    const QByteArray portText = QByteArray::number(port);
    // State and code are right in every case, so a refusal rests on the line ends or the Host
    // lines alone.
    const struct {
        const char* name;
        QByteArray request;
    } refused[] = {
        {"lines ended by a bare LF", head(ownHost(), "\n")},
        {"a bare LF among CR LF", head(ownHost()).replace("\r\nHost", "\nHost")},
        {"a bare CR", head(ownHost()).replace("\r\nHost", "\rHost")},
        {"lines ended by a bare CR", head(ownHost(), "\r")},
        {"another host after its own",
         head(ownHost()).replace("\r\n\r\n", "\r\nHost: rebound.example:" + portText + "\r\n\r\n")},
        {"another host after a line of spaces",
         head(ownHost()).replace("\r\nHost: " + ownHost(), "\r\n \r\nHost: rebound.example:" + portText)},
        {"its own host twice", head(ownHost()).replace("\r\n\r\n", "\r\nhost: " + ownHost() + "\r\n\r\n")},
        {"a leading zero in the port", head("127.0.0.1:0" + portText)},
        {"a NUL and more after the port", head(ownHost() + "\0evil"_ba)},
        {"a sign before the port", head("localhost:+" + portText)},
        {"another site's name", head("rebound.example:" + portText)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(exchange(c.request).startsWith("HTTP/1.1 400 "));
        EXPECT_FALSE(returned);
        EXPECT_TRUE(server.isListening());
    }
    EXPECT_TRUE(exchange(head(ownHost())).startsWith("HTTP/1.1 200 "));
    ASSERT_TRUE(returned);
    EXPECT_EQ(returned->queryItemValue(u"code"_s), u"c1"_s);
    EXPECT_FALSE(server.isListening());
}

// Connections that send nothing, or never finish their head, are closed once their time is up;
// the server answers the return that comes after them.
TEST_F(LoopbackReturnTest, ConnectionsThatNeverFinishARequestAreClosedAfterTheTimeOut)
{
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    idle.push_back(connectAndSend({}));
    idle.push_back(connectAndSend("GET /?state="));
    idle.push_back(connectAndSend("GET / HTTP/1.1\r\nHost: " + ownHost() + "\r\n"));
    // Being connected on the client's side does not show that the server has accepted. One pending
    // timer for each connection does, and makes sure that the advance below counts for all three.
    ASSERT_TRUE(processEventsUntil([&] { return clock->pendingTimers() == int(idle.size()); }))
        << "the server took every connection";
    // One millisecond short of the limit all three timers still stand; the next millisecond closes
    // the connections.
    clock->advance(LoopbackReturn::kConnectionTimeoutMs - 1);
    EXPECT_EQ(clock->pendingTimers(), int(idle.size()));
    clock->advance(1);
    for (const auto& socket : idle)
        EXPECT_TRUE(processEventsUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(exchange(head(ownHost())).startsWith("HTTP/1.1 200 "));
    EXPECT_TRUE(returned);
}

// The head is read as it comes: a return sent in pieces completes once whole, and bytes that
// reach the head's limit without ending it are refused, the login waiting on.
TEST_F(LoopbackReturnTest, TheHeadIsReadAsItComesUpToItsLimit)
{
    auto unconnected = [](const QTcpSocket& socket) { return socket.state() == QAbstractSocket::UnconnectedState; };
    // "GET /?state=" has 12 characters and "&pad=" has 5, which makes the 17 taken off with the
    // state's length; the padding then fills the head to exactly kMaxHead bytes with no line end
    // in it.
    const QByteArray endless = "GET /?state=" + server.state().toLatin1() + "&pad="
        + QByteArray(LoopbackReturn::kMaxHead, 'a').left(LoopbackReturn::kMaxHead - 17 - server.state().size());
    ASSERT_EQ(endless.size(), LoopbackReturn::kMaxHead);
    auto refused = connectAndSend(endless);
    ASSERT_TRUE(processEventsUntil([&] { return unconnected(*refused); }));
    EXPECT_TRUE(refused->readAll().startsWith("HTTP/1.1 400 "));
    EXPECT_FALSE(returned);

    const QByteArray request = head(ownHost());
    // The first 20 bytes are "GET /?code=c1&state=", so the cut falls just before the state's
    // value.
    auto pieces = connectAndSend(request.left(20));
    EXPECT_FALSE(processEventsUntil([&] { return unconnected(*pieces); }, 200)) << "answered half a head";
    pieces->write(request.mid(20));
    ASSERT_TRUE(processEventsUntil([&] { return unconnected(*pieces); }));
    EXPECT_TRUE(pieces->readAll().startsWith("HTTP/1.1 200 "));
    EXPECT_TRUE(returned);
}
