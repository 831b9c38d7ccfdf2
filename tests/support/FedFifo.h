#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO at a kept file's path, held open by a writer that has fed it a few bytes and never ends
// them: a reader that opens it is not held at the open, but its read waits for the rest. The
// writer lets go with the object (or end()), which ends any read still waiting; the FIFO goes too.
class FedFifo {
public:
    FedFifo(const QString& path, const QByteArray& fed)
        : m_name(QFile::encodeName(path))
    {
        if (::mkfifo(m_name.constData(), 0600) == 0)
            m_writer = ::open(m_name.constData(), O_RDWR | O_NONBLOCK);
        if (m_writer >= 0 && ::write(m_writer, fed.constData(), size_t(fed.size())) != fed.size())
            end();
    }
    ~FedFifo()
    {
        end();
        ::unlink(m_name.constData());
    }
    FedFifo(const FedFifo&) = delete;
    FedFifo& operator=(const FedFifo&) = delete;

    bool made() const { return m_writer >= 0; }
    void end()
    {
        if (m_writer >= 0)
            ::close(m_writer);
        m_writer = -1;
    }

    // Runs read on a thread of its own: whether it ended within the bound. The writer lets go
    // after the bound, so a read that waits on the FIFO ends and the thread with it.
    template <typename Read> bool endsWithoutIt(Read read, std::chrono::seconds bound = std::chrono::seconds(10))
    {
        std::future<void> done = std::async(std::launch::async, read);
        const bool ended = done.wait_for(bound) == std::future_status::ready;
        end();
        done.get();
        return ended;
    }

private:
    QByteArray m_name;
    int m_writer = -1;
};
