#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace platform {

// Keeps one running instance per application home: the first holds a lock file in the home for
// its whole life, a second is refused and told which process holds it. A lock left behind by a
// process that died is taken over. A home that cannot be written (a read-only file system, a full
// disk) holds no lock file: the lock of that home goes to the runtime folder instead, and where
// that cannot be written either the instance runs without one.
class InstanceLock {
public:
    static constexpr const char* kFileName = "mubixHD.lock";

    // The lock of the given home folder (by default the application home).
    explicit InstanceLock(const QString& home = QString());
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

    // Where the lock of a home goes when the home cannot be written: the runtime folder
    // ($XDG_RUNTIME_DIR, else the temporary folder), named after the home's path.
    static QString runtimeLockPath(const QString& home);

private:
    enum class Outcome { Locked, HeldByAnother, CannotWrite };
    Outcome lockAt(const QString& path);
    // Whether another instance holds the runtime lock of this home (it started while the home
    // could not be written).
    bool heldInRuntimeFolder();

    QString m_home;
    std::unique_ptr<QLockFile> m_file;
    QString m_message;
    bool m_inHome = false;
};

} // namespace platform
