#pragma once

#include "share/QQAudioMessage.h"
#include "share/QQMessageResponseDelegate.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Sends messages to QQ on the desktop: the message goes to the platform's message service at
// ShareHosts::qq() ("/message/send"), and QQ's response comes back as a return address
// "qq<app id>://response_from_qq?kind=..&result=..&error_description=..", handed to the return
// handler, which passes it to handleOpenURL. Main thread.
class QQMessageInterface : public QObject {
    Q_OBJECT
public:
    // Send result codes.
    enum SendResult {
        Sent = 0,
        QQNotInstalled = 1,
        ApiNotSupported = 2,
        MessageContentInvalid = 3,
        MessageContentNull = 4,
        MessageTypeInvalid = 5,
        AppNotRegistered = 6,
        SendFailed = -1,
    };

    explicit QQMessageInterface(const QString& appId);

    // Sends the message; the code says at once whether it went out.
    int sendReq(const QQAudioMessage& message);
    // Reads a return address of QQ and tells the receiver; false when the address is not QQ's.
    bool handleOpenURL(const QUrl& url, QQMessageResponseDelegate* receiver) const;
    // Where return addresses go.
    void setReturnHandler(std::function<void(const QUrl& url)> handler) { m_returnHandler = std::move(handler); }
    QString returnScheme() const { return QStringLiteral("qq") + m_appId; }

    // Whether a QQ client of the kind is there: on the desktop the platform's web client, so
    // whenever the platform's host is an http(s) address. Tests replace the test.
    static bool isQQInstalled(int kind);
    static void setInstalledTest(std::function<bool(int kind)> test);

private:
    void returnResponse(const QString& result, const QString& errorDescription);

    QString m_appId;
    std::function<void(const QUrl& url)> m_returnHandler;
};
