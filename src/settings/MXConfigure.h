#pragma once

#include "platform/SharedInstance.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

// The service-region rule: whether this device may use the service, settled once by asking the
// region service, with two accounts that may use it from anywhere.
class MXConfigure : public std::enable_shared_from_this<MXConfigure> {
public:
    enum Flag { Unknown = 0, Inside = 1, Outside = 2, Undetermined = 3 };

    // A question that found no answer is put again only after a pause, which doubles from the
    // first to the longest.
    static constexpr qint64 kFirstPauseMs = 2000;
    static constexpr qint64 kLongestPauseMs = 300000;

    static std::shared_ptr<MXConfigure> ShareConfigure();
    // Forgets the settled flag; for tests.
    static void reset();

    // Settles the flag by asking the region service while it is unknown and the network is
    // connected; blocks for the question, so it never asks on the main thread. While it is
    // undetermined, the question is put again on the global queue once its pause is over. 1 and
    // 2 are final.
    void MakeChinaUserFlag();
    // Whether requests that ask the rule may go out: inside the region, with an exempt account,
    // or while the region service gave no answer (that does not put the device outside).
    bool CanUseNet();
    // 1 when the signed-in account is exempt, else 2.
    int AccountType() const;

    // 1 for an exempt account, else the settled flag.
    int chinaUserFlag() const;
    void setChinaUserFlag(int flag) { m_chinaUserFlag = flag; }
    int accountType() const { return m_accountType; }
    void setAccountType(int type) { m_accountType = type; }

private:
    friend class platform::SharedInstance<MXConfigure, MXConfigure>;
    MXConfigure() = default;

    // Puts the question while the flag is still the given one and the network is connected; one
    // that finds no answer leaves the flag undetermined for a pause. Under m_lock.
    void askWhileStill(int flag);
    void askAgainWhenDue();

    std::atomic<int> m_chinaUserFlag{Unknown};
    std::atomic<int> m_accountType{0};
    std::mutex m_lock;
    // When an undetermined flag may be asked again (the clock's monotonic time), and the pause
    // after the next question that finds no answer. Written under m_lock.
    std::atomic<qint64> m_askAgainAtMs{0};
    qint64 m_pauseMs = kFirstPauseMs;
    std::atomic<bool> m_askingAgain{false};
};
