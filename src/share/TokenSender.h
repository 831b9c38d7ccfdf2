#pragma once

#include "settings/DownloadHelperDelegate.h"

#include <QString>

#include <memory>

class OperationQueue;
class httpthread;

// The older report of the push token, to the log service ("/statistics.php", command 106), signed
// with the device id; sent only while the device is connected, the reply dropped. One sender for
// the process.
class TokenSender : public DownloadHelperDelegate, public std::enable_shared_from_this<TokenSender> {
public:
    static constexpr const char* kPath = "/statistics.php";

    static std::shared_ptr<TokenSender> tokenSender();
    // Forgets the sender (tests).
    static void resetInstance();

    TokenSender();
    ~TokenSender() override;

    void sendTokenToServer(const QString& token);
    // The report's form body: "cmd=106&udid=…&token=…&key=…&chl=…", the key the MD5 of the device
    // id and the salt of the setting "tokenSenderSalt".
    static QString reportBody(const QString& token);
    // Queues the job with the message tag, this sender hearing its answer.
    void addSendThread(const std::shared_ptr<httpthread>& job, const QString& userFlag);

    void didReceiveData(const QByteArray&, const QString&) override {}
    void netError(const QString& error, const QString& message) override;

private:
    std::unique_ptr<OperationQueue> m_threadQueue;
};
