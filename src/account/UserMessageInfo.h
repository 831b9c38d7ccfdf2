#pragma once

#include "account/NetUserInfo.h"

// The user record with the account-management fields of the user-information reply.
struct UserMessageInfo : NetUserInfo {
    QString userPhone;
    QString usersecureemail;
    QString userloginemail;
    QString userPhoneVerificathionNumber;
    QString userEmailVerificathionNumber;
    QString tempPhoneNumber;
    QString tempPassword;

    // reSet of the base, then the seven extra texts cleared.
    void reSetUserMessageInfo();
    // The service's fields and the verification numbers; the temporary phone number is cleared,
    // musicCage, isAutoLogin, isInitFromLocal and tempPassword stay.
    void copyFromUserMessageInfo(const UserMessageInfo& other);
    // 0 no e-mail set; 1 one set (or two that differ); 2 login and secure e-mail the same.
    qint32 isVerificationEmail() const;
};
