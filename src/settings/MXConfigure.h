#pragma once

#include "platform/SharedInstance.h"

#include <atomic>
#include <mutex>

// The service-region rule: whether this device may use the service, settled once by asking the
// region service, with two accounts that may use it from anywhere.
class MXConfigure {
public:
    enum Flag { Unknown = 0, Inside = 1, Outside = 2, Undetermined = 3 };

    static std::shared_ptr<MXConfigure> ShareConfigure();
    // Forgets the settled flag; for tests.
    static void reset();

    // Settles the flag by asking the region service while it is unknown or undetermined and the
    // network is connected; blocks for the question, so it never asks on the main thread.
    // 1 and 2 are final.
    void MakeChinaUserFlag();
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

    std::atomic<int> m_chinaUserFlag{Unknown};
    std::atomic<int> m_accountType{0};
    std::mutex m_lock;
};
