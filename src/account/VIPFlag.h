#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// The logged-in user's VIP state as the login after a registration left it. Set on reply
// threads, read elsewhere: the flags are atomic, the end time is read and written under a lock.
class VIPFlag {
public:
    static std::shared_ptr<VIPFlag> CurVIPFlag();
    // A fresh record; for tests.
    static void reset();

    bool isVip() const { return m_isVIP; }
    void setIsVip(bool on) { m_isVIP = on; }
    bool isLogin() const { return m_isLogin; }
    void setIsLogin(bool on) { m_isLogin = on; }
    QString userOutTime() const;
    void setUserOutTime(const QString& time);
    QString getUserVipOutTime() const { return userOutTime(); }
    void setUserVipOutTime(const QString& time) { setUserOutTime(time); }

private:
    mutable std::mutex m_lock;
    std::atomic<bool> m_isVIP{false};
    std::atomic<bool> m_isLogin{false};
    QString m_userOutTime;
};
