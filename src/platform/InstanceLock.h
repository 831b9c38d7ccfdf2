#pragma once

#include <QString>

namespace platform {

// Keeps one running instance per application home: the first holds a lock file in the home for
// its whole life, a second is refused and told which process holds it. A lock left behind by a
// process that died is taken over. A home that cannot be written (a read-only file system, a full
// disk) holds no lock file: the lock of that home goes to the lock folder instead (lockFolder()),
// and where that cannot be written either the instance runs without one.
class InstanceLock {
public:
    static constexpr const char* kFileName = "mubixHD.lock";

    // The lock of the given home folder (by default the application home); a home that cannot be
    // written is locked in the given folder (by default lockFolder()).
    explicit InstanceLock(const QString& home = QString(), const QString& lockFolder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process may use the home: it holds its lock, or no lock could be written
    // anywhere. False when another instance holds it; message() then says which.
    bool tryLock();
    // Why tryLock failed; empty while it has not.
    QString message() const { return m_message; }
    // Whether the lock file lies in the home (false when the home could not be written).
    bool inHome() const { return m_inHome; }
    // The lock file this process holds; empty when it holds none.
    QString lockFile() const;
    // Gives the home up before the process ends (the lock file goes).
    void release();

    // The folder for the locks of homes that cannot be written: the user's runtime folder that
    // the system makes (/run/user/<uid>), else a folder of the user's own in /tmp. Neither comes
    // from the environment, so every start of a home finds the same lock, whatever
    // XDG_RUNTIME_DIR or TMPDIR each start was given.
    static QString lockFolder();
    // Where the lock of a home goes when the home cannot be written: the lock folder's file named
    // after the home's path.
    static QString runtimeLockPath(const QString& home, const QString& folder = lockFolder());

private:
    enum class Outcome { Locked, HeldByAnother, CannotWrite };
    Outcome lockAt(const QString& path);
    // Whether another instance holds the runtime lock of this home (it started while the home
    // could not be written).
    bool heldInRuntimeFolder();

    QString m_home;
    QString m_lockFolder;
    // The lock file held (open, with the kernel's lock on it), and its path; -1 when none.
    int m_fd = -1;
    QString m_path;
    QString m_message;
    bool m_inHome = false;
};

} // namespace platform
