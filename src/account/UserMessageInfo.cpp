/*
 * Clears, copies and classifies the account-management fields added to the base user record. The
 * copy goes field by field, so a newly added field is not carried over until it is listed there.
 */
#include "account/UserMessageInfo.h"

void UserMessageInfo::reSetUserMessageInfo()
{
    reSet();
    userPhone = usersecureemail = userloginemail = QString();
    userPhoneVerificathionNumber = userEmailVerificathionNumber = QString();
    tempPhoneNumber = tempPassword = QString();
}

void UserMessageInfo::copyFromUserMessageInfo(const UserMessageInfo& o)
{
    userID = o.userID;
    userName = o.userName;
    grade = o.grade;
    email = o.email;
    errorCode = o.errorCode;
    headImageUrl = o.headImageUrl;
    userisVIP = o.userisVIP;
    userSign = o.userSign;
    userVIPexpireData = o.userVIPexpireData;
    userVIPType = o.userVIPType;
    vipTypeName = o.vipTypeName;
    vipbegin = o.vipbegin;
    vipexpire = o.vipexpire;
    vipcheckout = o.vipcheckout;
    nickName = o.nickName;
    userPhone = o.userPhone;
    userloginemail = o.userloginemail;
    usersecureemail = o.usersecureemail;
    userEmailVerificathionNumber = o.userEmailVerificathionNumber;
    userPhoneVerificathionNumber = o.userPhoneVerificathionNumber;
    tempPhoneNumber = QString();
}

qint32 UserMessageInfo::isVerificationEmail() const
{
    const bool secure = !usersecureemail.isEmpty();
    if (userloginemail.isEmpty())
        return secure ? 1 : 0;
    return secure && usersecureemail == userloginemail ? 2 : 1;
}
