#pragma once

#include "platform/SharedInstance.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>

// The service-region rule: whether this device may use the service, settled once by asking the
// region service, with two accounts that may use it from anywhere.
class MXConfigure : public std::enable_shared_from_this<MXConfigure> {
public:
    enum Flag { Unknown = 0, Inside = 1, Outside = 2, Undetermined = 3 };

    // A question that found no answer is put again only after a pause, which doubles from the
    // first to the longest.
    static constexpr qint64 kFirstPauseMs = 2000;
    static constexpr qint64 kLongestPauseMs = 300000;
    // How long the checks wait for the first question's answer. A region service that answers
    // does so well within it; one that does not would otherwise hold every request for both of
    // its addresses' time-outs. Past it, the checks take the kept answer while the question goes
    // on: nothing kept, or inside, lets requests go; outside keeps them back.
    static constexpr qint64 kFirstAnswerWaitMs = 1000;

    static std::shared_ptr<MXConfigure> ShareConfigure();
    // Forgets the settled flag; for tests.
    static void reset();

    // Settles the flag by asking the region service while it is unknown and the network is
    // connected. The question for an unknown flag runs on the global queue, one at a time; a check
    // waits for its answer up to kFirstAnswerWaitMs after it went out, so it never asks on the
    // main thread. A flag still (or again) unknown once it ended is asked at the next check. While
    // the flag is undetermined, the question is put again on the global queue once its pause is
    // over. 1 and 2 are final.
    void MakeChinaUserFlag();
    // Waits for the first question's answer as long as the question may take (off the main
    // thread; the application's end cuts the wait of a thread it owns), for what needs the answer
    // rather than the kept one.
    void waitForFirstAnswer() const;
    // Whether requests that ask the rule may go out: inside the region, with an exempt account,
    // while the region service gave no answer (that does not put the device outside), or while
    // the first question is still out past its wait and the kept answer is not outside.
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
    // Puts the question for the unknown flag on the global queue unless it is out already.
    void askFirst();
    // Waits until the question for the unknown flag ends or its wait is over.
    void awaitFirstAnswer() const;
    // The token that the end of the question out stops (a stopped one when none is out).
    std::stop_token firstAnswerToken() const;

    std::atomic<int> m_chinaUserFlag{Unknown};
    std::atomic<int> m_accountType{0};
    std::mutex m_lock;
    // When an undetermined flag may be asked again (the clock's monotonic time), and the pause
    // after the next question that finds no answer. Written under m_lock.
    std::atomic<qint64> m_askAgainAtMs{0};
    qint64 m_pauseMs = kFirstPauseMs;
    std::atomic<bool> m_askingAgain{false};
    // Whether the question for the unknown flag is out, and until when the checks wait for it
    // (the clock's monotonic time). Written under m_firstMutex (never held across a wait).
    mutable std::mutex m_firstMutex;
    std::atomic<bool> m_askingFirst{false};
    std::atomic<qint64> m_firstWaitEndsMs{0};
    // Stopped when that question ends, answered or not: it wakes the checks that wait for it.
    // A new one for each question; replaced and read under m_firstMutex.
    std::stop_source m_firstAnswered;
};
