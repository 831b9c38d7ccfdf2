#include "platform/SoundServer.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A connection to a listening local socket is made by the kernel, without the server's answer:
// a server that stopped answering does not hold up this look.
bool socketListens(const QByteArray& path)
{
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const bool listens = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listens;
}

// One entry of PULSE_SERVER: "unix:/path", "/path", or a network address ("tcp:host", "host").
bool entryListens(QByteArray entry)
{
    if (entry.startsWith('{')) // "{machine-id}address": the address follows
        entry = entry.mid(entry.indexOf('}') + 1);
    if (entry.startsWith("unix:"))
        return socketListens(entry.mid(5));
    if (entry.startsWith('/'))
        return socketListens(entry);
    return !entry.isEmpty();
}

} // namespace

bool soundServerListens()
{
    const QByteArray named = qgetenv("PULSE_SERVER");
    if (!named.isEmpty()) {
        for (const QByteArray& entry : named.split(' '))
            if (entryListens(entry.trimmed()))
                return true;
        return false;
    }
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = "/run/user/" + QByteArray::number(::getuid());
    return socketListens(runtime + "/pulse/native");
}

} // namespace platform
