#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class StatisticJobQueue;

// The user-life report: one signed GET to the lifecycle server for each milestone of a user's
// life with the application (1 install, 2 active, 3 alive), carrying the install time the server
// handed out on the first request. Until that time is known the reports wait; the time is asked
// for once per process. Any thread; the install time is taken in on the main thread.
class UserLifeStatistic : public std::enable_shared_from_this<UserLifeStatistic> {
public:
    static std::shared_ptr<UserLifeStatistic> userLifeStatistic();
    static void resetInstance();

    UserLifeStatistic();
    ~UserLifeStatistic();
    UserLifeStatistic(const UserLifeStatistic&) = delete;
    UserLifeStatistic& operator=(const UserLifeStatistic&) = delete;

    void requestIntallTime();
    void sendUerLifeInfo(int action);
    void setNoNeedSend(int action);
    // Marks the report of an action as waiting for the install time.
    void setNeedSend(int action, bool need);
    bool isNeedSend(int action) const;
    bool isAlreadyRequestInstallTime() const { return m_isAlreadyRequestInstallTime; }
    void onGotIntallTime(const QByteArray& data);

    // The report URL of an action with the install time.
    static QString reportUrl(int action, const QString& installTime);

private:
    std::unique_ptr<StatisticJobQueue> m_theadQueue;
    std::atomic<bool> m_isNeedSendInstall{false};
    std::atomic<bool> m_isNeedSendActive{false};
    std::atomic<bool> m_isNeedSendAlive{false};
    std::atomic<bool> m_isAlreadyRequestInstallTime{false};
};
