#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace platform {

// Keeps one running instance per application home: the first holds a lock file in the home for
// its whole life, a second is refused and told which process holds it. A lock left behind by a
// process that died is taken over.
class InstanceLock {
public:
    static constexpr const char* kFileName = "mubixHD.lock";

    // The lock of the given home folder (by default the application home).
    explicit InstanceLock(const QString& home = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the home. Otherwise message() says why.
    bool tryLock();
    // Why tryLock failed; empty while it has not.
    QString message() const { return m_message; }
    // Gives the home up before the process ends (the lock file goes).
    void release();

private:
    QString m_home;
    std::unique_ptr<QLockFile> m_file;
    QString m_message;
};

} // namespace platform
