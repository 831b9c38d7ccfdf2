#pragma once

#include <QString>

#include <functional>

// The logged-in user as the reports see it. The account layer installs its source; until then
// the stored user id of the settings answers, and an automatic login is the stored flag.
class StatisticUser {
public:
    QString userID;       // decimal text; null when nobody is logged in
    bool isLogin = false; // userID present and not "0"
    bool isAutoLogin = false;
    quint32 vipType = 0;

    static StatisticUser current();
    // nullptr restores the settings' answer.
    static void setSource(std::function<StatisticUser()> source);
    // The user id as a number: 0 when absent, empty or not a number.
    int userIdNumber() const;
};
