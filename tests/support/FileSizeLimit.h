#pragma once

#include <csignal>
#include <sys/resource.h>

// A disk that fills, for this process and while the object lives: a write that would grow any
// file past the given size is cut short there by the kernel, and the next one fails (EFBIG),
// as writes on a full disk are cut and fail. The signal that would end the process on such a
// write (SIGXFSZ) is ignored meanwhile. Keep the scope to the writes under test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved {};
    void (*m_previousHandler)(int) = SIG_DFL;
};
