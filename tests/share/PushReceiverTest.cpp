#include "share/PushReceiver.h"
#include "support/ProcessEvents.h"
#include "support/SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

namespace {

class PushReceiverOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(receiver.start([this](const QString& name) { return bus.connect(name); }));
    }
    // The receiver's answer, or the error's name when there is none.
    QVariant send(const QString& json)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(PushReceiver::kServiceName, PushReceiver::kObjectPath,
                                                           PushReceiver::kInterface, QStringLiteral("Push"));
        call << json;
        QDBusPendingCall pending = sender.asyncCall(call);
        processEventsUntil([&] { return pending.isFinished(); });
        const QDBusMessage reply = pending.reply();
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorName();
        return reply.arguments().value(0);
    }

    SessionBus bus;
    QStringList payloads;
    PushReceiver receiver{[this](const QVariantMap& p) { payloads << p.value("mubix").toMap().value("title").toString(); }};
    QDBusConnection sender = bus.connect(QStringLiteral("sender"));
};

} // namespace

// A message past what the receiver reads is not read at all: the connection it came on is
// dropped at its header, and the name, held by a queued connection, stays on the bus and
// answers the next message, however often it comes.
TEST_F(PushReceiverOnBus, AMessagePastTheBoundCostsOneConnectionAndTheNameStays)
{
    const QString big = QStringLiteral(R"({"mubix":{"title":"%1"}})")
                            .arg(QString(int(PushReceiver::kMaxMessageBytes), QLatin1Char('a')));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(send(big), QVariant(QStringLiteral("org.freedesktop.DBus.Error.NoReply")));
        EXPECT_TRUE(sender.interface()->isServiceRegistered(QString::fromLatin1(PushReceiver::kServiceName)));
        EXPECT_EQ(send(QStringLiteral(R"({"mubix":{"title":"t%1"}})").arg(round)), QVariant(true));
        // The new queued connection is in place before the next message past the bound.
        processEventsUntil([&] {
            return sender.interface()->call(QStringLiteral("ListQueuedOwners"), QString::fromLatin1(PushReceiver::kServiceName))
                       .arguments().value(0).toStringList().size() == 2;
        });
    }
    EXPECT_EQ(payloads, (QStringList{"t0", "t1", "t2"}));
    // A payload near the JSON bound in bytes (16,000 characters of three bytes each) still comes
    // through the bus to its reader.
    EXPECT_EQ(send(QStringLiteral(R"({"mubix":{"title":"%1"}})").arg(QString(16000, QChar(0x4E2D)))), QVariant(true));
    EXPECT_EQ(payloads.size(), 4);
}

// Leaving the bus waits for nothing of it: the bus that stopped answering (here stopped by a
// signal) held the old road's release of the name for its whole time-out of 25 s.
TEST_F(PushReceiverOnBus, StoppingWaitsForNoAnswerOfTheBus)
{
    ASSERT_EQ(::kill(pid_t(bus.daemonPid()), SIGSTOP), 0);
    auto stopped = std::async(std::launch::async, [this] { receiver.stop(); });
    const auto status = stopped.wait_for(std::chrono::seconds(10));
    ::kill(pid_t(bus.daemonPid()), SIGCONT);
    EXPECT_EQ(status, std::future_status::ready);
}
