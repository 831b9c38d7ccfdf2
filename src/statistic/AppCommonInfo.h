#pragma once

#include <atomic>
#include <memory>

// A few facts about the application: the stored version number, the time of the first start,
// whether a user logged in during this run, and whether this start counts as an installation
// over an earlier version.
class AppCommonInfo {
public:
    static std::shared_ptr<AppCommonInfo> appCommonInfo();
    static void resetInstance();

    AppCommonInfo();
    virtual ~AppCommonInfo();
    AppCommonInfo(const AppCommonInfo&) = delete;
    AppCommonInfo& operator=(const AppCommonInfo&) = delete;

    int nowVersion() const { return m_nowVersion; }
    double firstStartTime() const { return m_firstStartTime; } // seconds since 1970
    bool isUserLogin() const { return m_isUserLogin; }
    void setUserLogin(bool login) { m_isUserLogin = login; }
    // 3920 differs from the stored version number.
    bool isCoverInstall() const;

private:
    std::atomic<int> m_nowVersion{0};
    std::atomic<double> m_firstStartTime{0};
    std::atomic<bool> m_isUserLogin{false};
};
