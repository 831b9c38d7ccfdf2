#pragma once

#include <atomic>

namespace platform {

// Lets the owner of work that runs on another thread give up the main-thread calls that work
// waits for. A call waited for under a Scope of a cut (performOnMain(fn, true)) that has not
// started on the main thread when the cut is made, or that is asked for after it, is dropped:
// the caller goes on and fn never runs, as at the application's end. So whoever waits for
// that work to end, the main thread included, is not waited for in turn by it.
class MainCallCut {
public:
    MainCallCut() = default;
    MainCallCut(const MainCallCut&) = delete;
    MainCallCut& operator=(const MainCallCut&) = delete;

    void cut();
    bool isCut() const { return m_cut.load(); }

    // Puts the calling thread's waited calls under the cut while it lives; scopes nest, and a
    // cut of any open one drops the call.
    class Scope {
    public:
        explicit Scope(const MainCallCut& cut);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class MainCallCut;
        const MainCallCut& m_cut;
        // The scope open on this thread when this one opened.
        const Scope* m_outer;
    };

    // Whether a cut of a scope open on the calling thread was made.
    static bool cutHere();

private:
    std::atomic<bool> m_cut{false};
};

} // namespace platform
