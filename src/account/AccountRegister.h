#pragma once

#include "account/RegisterResponseInfo.h"

#include <QByteArray>
#include <QString>

// Request format and reply parser of the user service's registration ("userregister",
// "?cmd=401"). Name, password and e-mail are escaped in the form; the key digest is made over
// the name as typed.
class AccountRegister {
public:
    AccountRegister() = delete;

    // "<userregister>?cmd=401"; "" when no configuration is available or it names no address.
    static QString registerURL();
    static QString registerPostInfo(const QString& name, const QString& password, const QString& email);
    // The form of the version that sends the confirmation: every typed value escaped.
    static QString registerPostInfo(const QString& name, const QString& password, const QString& passwordAgain,
                                    const QString& email);
    // The form enciphered like the password login; the confirmation is not sent.
    static QByteArray registerPostData(const QString& name, const QString& password, const QString& confirmation,
                                       const QString& email);
    // The inflated reply; an undecodable one reads as a refusal with "服务繁忙，请稍候".
    static RegisterResponseInfo tokenLoginRespose(const QByteArray& inflated);
};
