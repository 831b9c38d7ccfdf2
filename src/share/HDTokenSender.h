#pragma once

#include "settings/DownloadHelperDelegate.h"

#include <QString>

#include <memory>

class OperationQueue;
class httpthread;

// Reports the device's push token to the push service ("/apns/addToken"), once per token it is
// handed, and only while the device is connected; the reply and any failure are dropped. One
// sender for the process.
class HDTokenSender : public DownloadHelperDelegate, public std::enable_shared_from_this<HDTokenSender> {
public:
    static constexpr int kChannel = 1024;

    static std::shared_ptr<HDTokenSender> tokenSender();
    // Forgets the sender (tests).
    static void resetInstance();

    HDTokenSender();
    ~HDTokenSender() override;

    void sendTokenToServer(const QString& token);
    // Queues the job with the message tag, this sender hearing its answer.
    void addSendThread(const std::shared_ptr<httpthread>& job, const QString& userFlag);
    // The report's form body for a token.
    static QString reportBody(const QString& token);

    void didReceiveData(const QByteArray&, const QString&) override {}
    void netError(const QString& error, const QString& message) override;

private:
    std::unique_ptr<OperationQueue> m_threadQueue;
};
