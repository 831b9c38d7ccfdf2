#pragma once

#include "platform/SharedMemoryProbe.h"
#include "support/OwnMountNamespace.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// A tmpfs of the test's own in the folder, standing in for the web engine's /dev/shm while the
// object lives, read-only until made writable. Where this process may not mount, the test runs in a
// child of its own (see ownMountNamespace::mountTmpfs): mounted() is false and the test returns.
class StandInSharedMemory {
public:
    StandInSharedMemory(const QString& folder, const char* testName)
        : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ownMountNamespace::mountTmpfs(m_folder, testName, "size=8m");
        if (!m_mounted)
            return;
        setWritable(false);
        platform::SharedMemoryProbe::setFolder(folder);
    }
    ~StandInSharedMemory()
    {
        platform::SharedMemoryProbe::setFolder(QString());
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    StandInSharedMemory(const StandInSharedMemory&) = delete;
    StandInSharedMemory& operator=(const StandInSharedMemory&) = delete;

    bool mounted() const { return m_mounted; }
    void setWritable(bool writable)
    {
        const unsigned long flags = MS_REMOUNT | (writable ? 0 : MS_RDONLY);
        ASSERT_EQ(::mount("tmpfs", m_folder.constData(), nullptr, flags, nullptr), 0) << std::strerror(errno);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
